// korvane's settings: what config lines do, what a bad line says, and key bindings that
// reach the player's control through the key codes they deliver.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <tuple>
#include <vector>

#include "bindings.h"
#include "common/config_file.h"
#include "core/fixed_math.h"
#include "host/host.h"
#include "host_internal.h"
#include "platform/platform.h"
#include "script.h"
#include "settings.h"
#include "world/control.h"
#include "world/world.h"

namespace fs = std::filesystem;

namespace {

// Gives each test a directory tree of its own: xdg/korvane for the user's config file and here as
// the current directory, the two places the settings are read from. Key bindings are shared by the
// whole program and not held in EngineSettings, so they are reset before and after each test.
class Settings : public ::testing::Test {
  protected:
    fs::path Directory, Previous;

    void SetUp() override {
        // mkdtemp replaces the X's in place, so the name has to be a writable array and not a
        // pointer to a literal.
        char name[] = "/tmp/korvane-settings-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        Directory = name;
        fs::create_directories(Directory / "xdg" / "korvane");
        fs::create_directories(Directory / "here");
        Previous = fs::current_path();
        fs::current_path(Directory / "here");
        setenv("XDG_CONFIG_HOME", (Directory / "xdg").c_str(), 1);
        key_bindings_reset();
    }
    // The old current directory is restored before remove_all, because the test is still standing
    // inside the tree being deleted.
    void TearDown() override {
        key_bindings_reset();
        fs::current_path(Previous);
        fs::remove_all(Directory);
    }
    std::string user_file() const { return (Directory / "xdg/korvane/korvane.cfg").string(); }
    void write(const std::string& path, const std::string& text) {
        // The temporary stream closes at the end of the statement, so the text is on disk before
        // anything reads it.
        std::ofstream(path, std::ios::binary) << text;
    }
    // korvane.cfg in the user's directory holding text: the error, "" when it loads.
    std::string load(const std::string& text, EngineSettings* settings) {
        // Only the user's file is replaced: a korvane.cfg that the test wrote to the current
        // directory still takes part in the load.
        write(user_file(), text);
        key_bindings_reset();
        std::string error;
        return settings_load(settings, &error) ? "" : error;
    }
};

// Values are chosen to cover the forms a line can take: words, numbers, sizes, a path with ~,
// ratios, and key lists. shot_dir is written with an underscore and shot-scale with a hyphen; both
// spellings must be accepted.
TEST_F(Settings, EachLineSetsItsSetting) {
    EngineSettings s;
    ASSERT_EQ(load("scale = integer\n"
                   "aspect = square\n"
                   "vsync = off\n"
                   "fullscreen = yes\n"
                   "window = 1280x800\n"
                   "shot-scale = 5\n"
                   "shot_dir = ~/shots\n"
                   "fps = 24\n"
                   "smooth = 3\n"
                   "hires = 3\n"
                   "wide = 21:9\n"
                   "watch = on\n"
                   "mouse-sensitivity = 0.5\n"
                   "mouse-invert = on\n"
                   "mouse-steering = off\n"
                   "mouse-turn = proportional\n"
                   "key-forward = Up, I\n"
                   "key-strafe = LShift\n"
                   "key-quit = none\n",
                   &s),
              "");
    EXPECT_EQ(s.Window.Scale, HOST_SCALE_INTEGER);
    EXPECT_EQ(s.Window.Aspect, HOST_ASPECT_SQUARE);
    EXPECT_FALSE(s.Window.Vsync);
    EXPECT_TRUE(s.Window.FullScreen);
    EXPECT_EQ(s.Window.WindowWidth, 1280);
    EXPECT_EQ(s.Window.WindowHeight, 800);
    EXPECT_EQ(s.Window.ShotScale, 5);
    EXPECT_EQ(s.Window.ShotDirectory, std::string(std::getenv("HOME")) + "/shots");
    EXPECT_EQ(s.Window.Fps, 24);
    EXPECT_EQ(s.Smooth, 3);
    EXPECT_EQ(s.Hires, 3);
    // 21:9 is worked out on a height of 240, the one that makes 320 columns 4:3: 240 * 21 / 9 =
    // 560.
    EXPECT_EQ(s.WideWidth, 560);
    EXPECT_TRUE(s.Watch);
    // 0.5 has an exact binary form, so comparing with == is sound here.
    EXPECT_EQ(s.MouseSensitivity, 0.5);
    EXPECT_TRUE(s.MouseInvert);
    EXPECT_FALSE(s.MouseSteering);
    EXPECT_TRUE(s.MouseProportional);
    EXPECT_EQ(key_binding(0), (std::vector<uint8_t>{0xC8, 0x17}));
    EXPECT_EQ(key_binding_text(4), "LShift");
    EXPECT_EQ(key_binding_text(14), "none");

    // The current directory's file comes after the user's and overrides it.
    write("korvane.cfg", "fps = 30\nkey-forward = K\n");
    EngineSettings both;
    ASSERT_EQ(load("fps = 24\nscale = nearest\nkey-forward = I\n", &both), "");
    // fps stands in both files without an error; a setting counts as given twice only within one
    // file.
    EXPECT_EQ(both.Window.Fps, 30);
    EXPECT_EQ(both.Window.Scale, HOST_SCALE_NEAREST);
    EXPECT_EQ(key_binding_text(0), "K");
}

TEST_F(Settings, ALineItCannotUseIsNamedWithItsFile) {
    const struct {
        const char* Text;
        const char* Error; // after "FILE:"
    } cases[] = {
        {"scale sharp\n", "1: expected NAME = VALUE"},
        {"# ok\nvolume = 3\n", "2: unknown setting 'volume'"},
        {"scale = big\n", "1: scale needs nearest, integer or sharp, not 'big'"},
        {"scale =\n", "1: scale needs nearest, integer or sharp, not ''"},
        {"window = 100x100\n",
         "1: window needs WxH (at least 320x200, at most 16384x16384) or auto, not '100x100'"},
        {"fps = -1\n", "1: fps needs a whole number from 0 to 1000, not '-1'"},
        {"fps = 12.5\n", "1: fps needs a whole number from 0 to 1000, not '12.5'"},
        {"smooth = 0\n", "1: smooth needs auto or a whole number from 1 to 1000, not '0'"},
        {"hires = 5\n", "1: hires needs a whole number from 1 to 4, not '5'"},
        {"hires = 2x\n", "1: hires needs a whole number from 1 to 4, not '2x'"},
        {"wide = 16:8\n", "1: wide needs 4:3, 16:10, 16:9 or 21:9, not '16:8'"},
        {"mouse-sensitivity = 0\n", "1: mouse-sensitivity needs a number from 0.05 to 20, not '0'"},
        {"mouse-sensitivity = fast\n",
         "1: mouse-sensitivity needs a number from 0.05 to 20, not 'fast'"},
        {"mouse-invert = maybe\n", "1: mouse-invert needs on or off, not 'maybe'"},
        {"watch = always\n", "1: watch needs on or off, not 'always'"},
        {"mouse-turn = smooth\n", "1: mouse-turn needs keys or proportional, not 'smooth'"},
        {"key-forward = Hyper\n", "1: key-forward needs key names as input scripts write them "
                                  "(Up, LAlt, Q, F5, Kp8, ...), not 'Hyper'"},
        {"key-forward = Up, Banana\n", "1: key-forward needs key names as input scripts write "
                                       "them (Up, LAlt, Q, F5, Kp8, ...), not 'Banana'"},
        {"key-forward =\n", "1: key-forward needs key names as input scripts write them (Up, "
                            "LAlt, Q, F5, Kp8, ...) or none"},
        {"key-forward = none Up\n", "1: key-forward needs keys or none, not both"},
        {"key-jump = F12\n", "1: key-jump needs keys other than F12 (the window's screenshot key)"},
        {"key-fly = Q\n", "1: unknown setting 'key-fly'"},
        {"key-jump = Up\n", "1: Up is bound to forward and to jump"},
        {"key-back = Q\n\nkey-forward = Q\n", "3: Q is bound to back and to forward"},
        {"fps = 1\nfps = 2\n", "2: fps is set twice (line 1 too)"},
    };
    // load() rewrites the file and resets the bindings, so a key bound by one case cannot clash
    // with a key of the next.
    for (const auto& c : cases) {
        EngineSettings s;
        EXPECT_EQ(load(c.Text, &s), user_file() + ":" + c.Error) << c.Text;
    }
    // The binding that takes a key from another action is named where it was set.
    write("korvane.cfg", "key-jump = I\n");
    EngineSettings s;
    EXPECT_EQ(load("key-forward = I\n", &s), "korvane.cfg:1: I is bound to forward and to jump");
}

// Takes the text through a full round trip: it must load without an error and give what a freshly
// constructed EngineSettings holds. A default changed in one place only shows up here.
TEST_F(Settings, TheWrittenConfigHoldsEveryDefault) {
    std::string text = settings_default_text();
    EngineSettings loaded;
    ASSERT_EQ(load(text, &loaded), "");
    EngineSettings defaults;
    EXPECT_EQ(loaded.Window.Scale, defaults.Window.Scale);
    EXPECT_EQ(loaded.Window.Aspect, defaults.Window.Aspect);
    EXPECT_EQ(loaded.Window.Vsync, defaults.Window.Vsync);
    EXPECT_EQ(loaded.Window.FullScreen, defaults.Window.FullScreen);
    EXPECT_EQ(loaded.Window.WindowWidth, defaults.Window.WindowWidth);
    EXPECT_EQ(loaded.Window.ShotScale, defaults.Window.ShotScale);
    EXPECT_EQ(loaded.Window.ShotDirectory, defaults.Window.ShotDirectory);
    EXPECT_EQ(loaded.Window.Fps, defaults.Window.Fps);
    EXPECT_EQ(loaded.Smooth, defaults.Smooth);
    EXPECT_EQ(loaded.Hires, defaults.Hires);
    EXPECT_EQ(loaded.WideWidth, defaults.WideWidth);
    EXPECT_EQ(loaded.Watch, defaults.Watch);
    EXPECT_EQ(loaded.MouseSensitivity, defaults.MouseSensitivity);
    EXPECT_EQ(loaded.MouseInvert, defaults.MouseInvert);
    EXPECT_EQ(loaded.MouseSteering, defaults.MouseSteering);
    EXPECT_EQ(loaded.MouseProportional, defaults.MouseProportional);
    EXPECT_EQ(key_bindings_map(), nullptr); // every action on its own keys
    // Every setting is in it, and every line but comments is one.
    std::vector<ConfigEntry> entries;
    int line = 0;
    std::string error;
    ASSERT_TRUE(config_parse(text, &entries, &line, &error));
    // Both calls hand back the length of their list through the pointer; only the lengths matter
    // here.
    int window = 0, actions = 0;
    host_window_settings(&window);
    key_actions(&actions);
    // The 9 stands for the settings that are neither window settings nor key actions. Adding one
    // of that kind means raising it, while the other two counts follow their lists.
    EXPECT_EQ(int(entries.size()), window + 9 + actions);
    for (size_t i = 0; i < text.size();) {
        size_t end = text.find('\n', i);
        // end - i leaves out the newline, so a line of 80 characters passes and one of 81 fails.
        EXPECT_LE(end - i, 80u) << text.substr(i, end - i);
        i = end + 1;
    }
}

// Copies the config example out of the manual and loads it, so the manual cannot drift away from
// what the parser accepts.
TEST_F(Settings, TheExampleOfTheDocsLoads) {
    std::ifstream in(KORVANE_SOURCE_DIR "/docs/engine.md");
    std::string line, example;
    bool inside = false;
    while (std::getline(in, line)) {
        // The heading line is a comment to the parser and is copied along. The closing fence is
        // tested before the copying step, so it stays out of the example.
        if (line == "# ~/.config/korvane/korvane.cfg") inside = true;
        if (inside && line == "```") break;
        if (inside) example += line + "\n";
    }
    // If the manual can't be opened or its heading line changes, nothing is copied; without this
    // check an empty config would be tested instead.
    ASSERT_FALSE(example.empty());
    EngineSettings s;
    EXPECT_EQ(load(example, &s), "");
    EXPECT_TRUE(s.MouseProportional);
    // The map is null while every action is on its own keys, so this shows that the example's key
    // lines took effect.
    EXPECT_NE(key_bindings_map(), nullptr);
}

// ---- bindings at the keyboard handler -----------------------------------------------------

// The user's keyboard: one key event, as the window delivers it.
void user_key(uint8_t code, bool down) {
    // Bit 7 of a code marks a key that sends an E0 prefix, but in the byte sent bit 7 means
    // release. Up (0xC8) therefore goes down as E0 48 and comes up as E0 C8, while I (0x17) sends
    // 17 and 97.
    if (code & 0x80) keyboard_device_scan(0xE0);
    keyboard_device_scan(uint8_t((code & 0x7F) | (down ? 0 : 0x80)));
}

// Sends raw scan bytes through the host's key map into the installed key handler, then lets
// player_control turn KeyState into movement. The tests look at both ends: the codes in KeyState
// and the resulting player.
class Bindings : public ::testing::Test {
  protected:
    Floor Ground{};
    void SetUp() override {
        HostConfig config;
        config.Backend = HOST_HEADLESS;
        ASSERT_EQ(host_open(config), 0);
        text_init();
        heap_init();
        ASSERT_EQ(load_math_table(KORVANE_MATH_TABLE), 0);
        install_key_handler();
        key_bindings_reset();
        // The same figures as the real start-up: 16 / 12 is 0x15555 and 32 / 12 is 0x2AAAA in
        // 16.16 fixed point.
        ForwardBrake = SideBrake = TurnBrake = fixed_div(16 * FIXED_ONE, 12 * FIXED_ONE);
        Gravity = fixed_div(32 * FIXED_ONE, 12 * FIXED_ONE);
        // Comes last because reset() already runs a frame of player_control, which should find the
        // table and these constants in place.
        reset();
    }
    void TearDown() override {
        host_set_key_map(nullptr);
        key_bindings_reset();
        remove_key_handler();
        host_close();
    }
    void reset() {
        for (auto& k : KeyState) k = 0;
        for (auto& k : KeyPressed) k = 0;
        // Entry 1 is Escape. It rests at 0xFF, so that a press (1) and a release (0) both differ
        // from the resting value.
        KeyState[1] = 0xFF;
        QuitFlag = 0;
        MousePresent = MouseSteering = 0;
        SteeringKeyWasDown = 0;
        ThePlayer = {};
        ThePlayer.Height = 64 * FIXED_ONE;
        ThePlayer.HorizonRow = 120; // off centre, so that look-ahead shows
        ThePlayer.LookOffset = 16;
        ThePlayer.ShadeDistance = 160 * FIXED_ONE;
        Ground.Height = 0;
        ThePlayer.FloorBelow = &Ground;
        MousePresent = 1;
        // One frame with no key held settles the control, so that the frames that follow differ
        // only by the keys under test.
        player_control();
    }
    // The player's control after two frames with these keys held from the first.
    std::tuple<Fixed, Fixed, Fixed, int, int, int, Fixed, int, int>
    frames_with(const std::vector<uint8_t>& keys) {
        // Starting afresh makes the results of separate calls comparable: the same keys must give
        // the same tuple.
        reset();
        for (uint8_t key : keys) user_key(key, true);
        player_control();
        player_control();
        // The keys come up after the second frame and no further frame runs, so the releases leave
        // no movement in the result.
        for (uint8_t key : keys) user_key(key, false);
        const Player& p = ThePlayer;
        return {p.X,          p.Y,          p.Height,        p.Heading,
                p.LookOffset, p.HorizonRow, p.ShadeDistance, MouseSteering,
                QuitFlag};
    }
};

// Compares three runs for each action: no action key, its own key without a map, and F5 bound to
// it. The bound run must match the own-key run in every value of the tuple.
TEST_F(Bindings, EveryActionReachesTheControlThroughItsOwnCode) {
    int count = 0;
    const KeyAction* actions = key_actions(&count);
    const uint8_t bound = 0x3F; // F5
    for (int a = 0; a < count; ++a) {
        SCOPED_TRACE(actions[a].Name);
        std::vector<uint8_t> with; // strafe shows with a turn key
        // Strafe only changes what turning does and would show nothing alone. Left (0xCB) is held
        // in the baseline as well, so the difference is due to strafe.
        if (std::string(actions[a].Name) == "strafe") with.push_back(0xCB);
        key_bindings_reset();
        host_set_key_map(nullptr);
        auto nothing = frames_with(with);
        std::vector<uint8_t> own = with;
        own.push_back(actions[a].Codes[0]);
        auto by_own_key = frames_with(own);
        // Without this an action with no visible effect would pass the comparisons below for
        // nothing.
        EXPECT_NE(by_own_key, nothing);

        std::string error;
        ASSERT_EQ(key_binding_setting(std::string("key-") + actions[a].Name, "F5", &error), 1);
        // A changed binding reaches the keyboard only when the new map is handed to the host.
        host_set_key_map(key_bindings_map());
        std::vector<uint8_t> by_binding_keys = with;
        by_binding_keys.push_back(bound);
        EXPECT_EQ(frames_with(by_binding_keys), by_own_key);
        // The action's own key is no longer its key: it delivers nothing.
        EXPECT_EQ(frames_with(own), nothing);
        // What the handler saw: the action's code.
        reset();
        user_key(bound, true);
        EXPECT_EQ(KeyState[actions[a].Codes[0]], 1);
        EXPECT_EQ(KeyState[bound], 0);
        user_key(bound, false);
    }
}

TEST_F(Bindings, SeveralKeysHoldTheActionUntilTheLastComesUp) {
    std::string error;
    // Spaces separate keys as well as commas do.
    ASSERT_EQ(key_binding_setting("key-forward", "Up I Kp8", &error), 1);
    host_set_key_map(key_bindings_map());
    user_key(0x17, true); // I
    EXPECT_EQ(KeyState[0xC8], 1);
    // Keypad 8 is 0x48 without a prefix, a different key from Up (0xC8), though both send the byte
    // 48.
    user_key(0x48, true); // keypad 8
    // The repeat must not count as another key held: three presses against two releases would
    // leave forward stuck down.
    user_key(0x17, true); // a repeat of I
    user_key(0x17, false);
    EXPECT_EQ(KeyState[0xC8], 1);
    user_key(0x48, false);
    EXPECT_EQ(KeyState[0xC8], 0);
    // The handler saw only the action's code, never the 0x17 or 0x48 of the keys really pressed.
    EXPECT_EQ(LastKey, 0xC8);
    user_key(0xC8, true); // Up is still one of them
    EXPECT_EQ(KeyState[0xC8], 1);
    user_key(0xC8, false);
    // A key of no action passes as it is; scripts and feeds are never mapped.
    user_key(0x10, true);
    EXPECT_EQ(KeyState[0x10], 1);
    // The same 0x17 that meant forward from the keyboard now lands in its own entry, and forward
    // stays up.
    host_feed_scan(0x17);
    EXPECT_EQ(KeyState[0x17], 1);
    EXPECT_EQ(KeyState[0xC8], 0);
}

} // namespace
