// The editor monkey: a seeded random stream of mouse moves, button presses and keys fed
// to the real editor, headless, through its main loop. Every time the editor waits for
// input (after it has dealt with the last event), the model must hold: counts within
// their tables, references inside them, use counts equal to the references.
//
// MONKEY_EVENTS sets the length (default 20,000; the long run is 100,000), MONKEY_SEED the
// seed (default 1). Files the editor saves and loads stay in a directory of the test's.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <random>
#include <string>

#include "gfx/gfx.h"
#include "history.h"
#include "host/host.h"
#include "input.h"
#include "main_loop.h"
#include "model.h"
#include "model_check.h"
#include "title_menu.h"

#include "support/long_run.h"

namespace fs = std::filesystem;

namespace {

std::mt19937 Random;
long Budget = 0; // events still to send
long Total = 0;  // events of the whole run
long Sent = 0;
long Checks = 0; // waits at which the model was checked
long Ending = 0; // waits since the budget ran out
int Buttons = 0;
std::string Broken; // the first broken rule, with the events before it
std::deque<std::string> Recent;
long Saves = 0, Loads = 0, MostPoints = 0, MostWalls = 0;
long ResidentEarly = 0; // kB, when a tenth of the events are sent

int pick(int n) {
    return static_cast<int>(Random() % static_cast<uint32_t>(n));
}

void note(const std::string& event) {
    Recent.push_back(event);
    if (Recent.size() > 24) Recent.pop_front();
}

// One event fed to the machine.
struct Event {
    enum Kind { MOVE, BUTTONS, KEY } What;
    int X, Y, Buttons;
    uint16_t Key;
};
std::deque<Event> Pending; // the rest of a gesture (a click is move, press, release)

// A position: mostly the map, often the panels, the mode buttons and the menus.
// On the map, points already there are hit often, so that walls and objects get made.
void random_position(int* x, int* y, bool on_a_point = false) {
    switch (on_a_point && pick(5) != 0 ? 0 : pick(12)) {
    case 0:
    case 1:
    case 2:
        if (PointCount > 0) {
            const Point& p = Points[pick(PointCount)];
            *x = 210 + (p.X - ViewX) / Zoom, *y = 245 - (p.Y - ViewY) / Zoom;
            if (*x > 11 && *x < 409 && *y > 46 && *y < 444) break;
        }
        [[fallthrough]];
    case 3:
    case 4:
    case 5:
        *x = 11 + pick(399), *y = 46 + pick(399); // the map
        break;
    case 6:
    case 7:
    case 8:
        *x = 420 + pick(220), *y = 46 + pick(400); // the panels and mode buttons
        break;
    case 9:
        *x = pick(260), *y = pick(34); // the menu bar and its menus
        break;
    default:
        *x = pick(640), *y = pick(480);
        break;
    }
}

const uint16_t NamedKeys[] = {0x1C0D, 0x011B, 0x0E08, 0x0E7F, 0x0F09, 0x3920, 0x4800,
                              0x5000, 0x4B00, 0x4D00, 0x4700, 0x4F00, 0x5200, 0x5300,
                              0x2D00, 0x2C1A, 0x1519, 0x2C1A}; // with undo (twice as often) and
                                                               // redo
const char CommandKeys[] = "123456789cCeEgGlLsSxXzZ0";
const char TextKeys[] = "0123456789-ABZaz.";

uint16_t random_key() {
    uint16_t key;
    int kind = pick(10);
    if (kind < 5) {
        key = NamedKeys[pick(sizeof NamedKeys / sizeof NamedKeys[0])];
    } else if (kind < 7) {
        key = host_char_key(static_cast<uint8_t>(CommandKeys[pick(sizeof CommandKeys - 1)]));
    } else {
        key = host_char_key(static_cast<uint8_t>(TextKeys[pick(sizeof TextKeys - 1)]));
    }
    // Alt+X ends the editor; keep it rare so the runs are long.
    if (key == 0x2D00 && pick(20) != 0) key = 0x1C0D;
    if ((key & 0xFF) == 's' || (key & 0xFF) == 'S') ++Saves;
    if ((key & 0xFF) == 'l' || (key & 0xFF) == 'L') ++Loads;
    return key;
}

// The next gesture: a click (the commonest), a drag, a move, a button alone or a key.
void random_gesture() {
    int x, y;
    int kind = pick(20);
    random_position(&x, &y);
    if (kind < 8) {
        int bit = pick(5) == 0 ? 2 : 1;
        Pending.push_back({Event::MOVE, x, y, 0, 0});
        Pending.push_back({Event::BUTTONS, 0, 0, Buttons | bit, 0});
        Pending.push_back({Event::BUTTONS, 0, 0, Buttons, 0});
    } else if (kind < 11) {
        Pending.push_back({Event::MOVE, x, y, 0, 0});
        Pending.push_back({Event::BUTTONS, 0, 0, Buttons | 1, 0});
        random_position(&x, &y);
        Pending.push_back({Event::MOVE, x, y, 0, 0});
        Pending.push_back({Event::BUTTONS, 0, 0, Buttons, 0});
    } else if (kind < 13) {
        Pending.push_back({Event::MOVE, x, y, 0, 0});
    } else if (kind < 14) {
        Pending.push_back({Event::BUTTONS, 0, 0, Buttons ^ (1 << pick(3)), 0});
    } else if (kind < 16) {
        // A mode key of a kind made on the map (points, walls, objects), then map clicks.
        const char modes[] = "357";
        Pending.push_back({Event::KEY, 0, 0, 0, host_char_key(uint8_t(modes[pick(3)]))});
        for (int i = 0; i < 3; ++i) {
            random_position(&x, &y, true);
            Pending.push_back({Event::MOVE, x, y, 0, 0});
            Pending.push_back({Event::BUTTONS, 0, 0, Buttons | 1, 0});
            Pending.push_back({Event::BUTTONS, 0, 0, Buttons, 0});
        }
    } else {
        Pending.push_back({Event::KEY, 0, 0, 0, random_key()});
    }
}

void random_event() {
    if (Pending.empty()) random_gesture();
    Event e = Pending.front();
    Pending.pop_front();
    char text[32];
    switch (e.What) {
    case Event::MOVE:
        host_feed_mouse_move(e.X, e.Y);
        std::snprintf(text, sizeof text, "move %d %d", e.X, e.Y);
        break;
    case Event::BUTTONS:
        host_feed_mouse_buttons(Buttons = e.Buttons);
        std::snprintf(text, sizeof text, "buttons %d", e.Buttons);
        break;
    case Event::KEY:
        host_feed_key(e.Key);
        std::snprintf(text, sizeof text, "key %04X", e.Key);
        break;
    }
    note(text);
}

// The machine's idle hook: the editor waits for input.
void idle() {
    ++Checks;
    if (Broken.empty()) {
        std::string rule = model_check();
        if (!rule.empty()) {
            Broken = "after event " + std::to_string(Sent) + ": " + rule + "\nthe events before:";
            for (const std::string& e : Recent) Broken += "\n  " + e;
        }
    }
    MostPoints = std::max<long>(MostPoints, PointCount);
    MostWalls = std::max<long>(MostWalls, WallCount);
    if (Budget > 0 && Broken.empty()) {
        if (Sent == Total / 10) ResidentEarly = resident_kb();
        --Budget, ++Sent;
        random_event();
        return;
    }
    // Done: let go of the buttons, leave any prompt, then Alt+X, and N when it asks
    // whether to save the changes.
    Budget = 0;
    if (++Ending > 1000) {
        std::fprintf(stderr, "monkey: the editor does not end\n");
        std::_Exit(1);
    }
    switch (Ending % 4) {
    case 1:
        host_feed_mouse_buttons(Buttons = 0);
        break;
    case 2:
        host_feed_key(0x011B);
        break;
    case 3:
        host_feed_key(0x2D00);
        break;
    default:
        host_feed_key(0x316E); // n
        break;
    }
}

class Monkey : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/zonedit_monkey.XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        Dir = pattern;
        ASSERT_EQ(chdir(Dir.c_str()), 0);
    }
    void TearDown() override {
        if (chdir("/") == 0) fs::remove_all(Dir);
    }
    fs::path Dir;
};

TEST_F(Monkey, RandomEventsKeepTheModelWhole) {
    const long events = env_number("MONKEY_EVENTS", 20000);
    const long seed = env_number("MONKEY_SEED", 1);
    Random.seed(static_cast<uint32_t>(seed));
    Budget = Total = events;

    HostConfig config;
    config.Backend = HOST_HEADLESS;
    config.Program = "zonedit";
    ASSERT_EQ(host_open(config), 0);
    host_set_mode(HOST_MODE_VGA16);
    gfx_attach(host_pixels());
    host_set_idle_hook(idle);
    int buttons = 0;
    ASSERT_TRUE(reset_mouse(&buttons));
    editor_init();
    history_reset();
    // Exit and Alt+X end the main loop; the editor starts again until the events are sent.
    long runs = 0;
    do {
        ++runs;
        QuitRequested = false;
        run_main_loop();
    } while (Budget > 0 && Broken.empty());
    if (const char* shot = std::getenv("MONKEY_SHOT")) host_save_png(shot);
    long resident_late = resident_kb();
    // Undo as far as the history goes and redo all of it: the zone comes back whole, and
    // every state on the way keeps the model's rules.
    const ZoneModel last = Zone;
    const int back = history_undo_count(), ahead = history_redo_count();
    int undone = 0, redone = 0;
    while (history_undo()) {
        ++undone;
        EXPECT_EQ(model_check(), "") << "after " << undone << " undos";
    }
    while (history_redo()) ++redone;
    EXPECT_EQ(undone, back);
    EXPECT_EQ(redone, back + ahead);
    EXPECT_GT(back, 100);
    for (int i = 0; i < ahead; ++i) history_undo();
    EXPECT_TRUE(same_zone_file(Zone, last));
    host_close();

    EXPECT_EQ(Broken, "");
    // The editor allocates nothing while editing.
    if (RESIDENT_IS_MEANINGFUL && ResidentEarly > 0) {
        EXPECT_LT(resident_late - ResidentEarly, 1024) << "resident memory grew";
    }
    EXPECT_EQ(Sent, events);
    int files = 0;
    for (const auto& e : fs::directory_iterator(Dir)) files += e.is_regular_file();
    std::printf("monkey: %ld events, seed %ld, %ld waits checked, %ld main loop runs; at most "
                "%ld points and %ld walls; %ld saves and %ld loads asked, %d files made\n",
                Sent, seed, Checks, runs, MostPoints, MostWalls, Saves, Loads, files);
    // The stream must have built something, or it proved little.
    EXPECT_GT(MostPoints, 2);
}

// The checker itself sees every kind of break.
TEST(ModelCheck, FindsEachBrokenRule) {
    editor_reset();
    int a = append_point(0, 0), b = append_point(128, 0);
    ASSERT_GE(append_wall(int16_t(a), int16_t(b)), 0);
    ASSERT_GE(append_texture(), 0);
    ASSERT_GE(append_floor(), 0);
    ASSERT_EQ(model_check(), "");
    Points[a].Uses = 0;
    EXPECT_EQ(model_check(), "point 0 Uses = 0, references 1");
    Points[a].Uses = 1;
    Walls[0].Point2 = 2;
    EXPECT_EQ(model_check(), "wall 0 Point2 = 2");
    Walls[0].Point2 = int16_t(b);
    Floors[0].Texture = 1;
    EXPECT_EQ(model_check(), "floor 0 Texture = 1");
    Floors[0].Texture = NONE;
    std::memset(Textures[0].Name, 'A', NAME_SIZE);
    EXPECT_EQ(model_check(), "texture 0 Name is not terminated");
    Textures[0].Name[NAME_SIZE - 1] = 0;
    WallCount = 51;
    EXPECT_EQ(model_check(), "walls count 51 outside 0..50");
    editor_reset();
    EXPECT_EQ(model_check(), "");
}

} // namespace
