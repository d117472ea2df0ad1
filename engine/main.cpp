// korvane: the engine demo. Reads the command line, opens the machine (a window, or
// headless), and runs the engine in the current directory.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bindings.h"
#include "common/config_file.h"
#include "common/safe_file.h"
#include "core/screen.h"
#include "engine.h"
#include "host/host.h"
#include "platform/platform.h"
#include "script.h"
#include "session.h"
#include "settings.h"
#include "smooth.h"

namespace {

// --help prints this ahead of HELP, and a wrong option gets one line that points to --help. The
// options from --scale to --shot-dir have no branch in main: host_window_option takes them, so
// this text has to be kept in step with the host by hand.
const char* const USAGE =
    "Usage: korvane [--headless] [--script FILE] [--frames N] [--shot N[.K]:FILE.png]...\n"
    "               [--bench] [--fps N] [--smooth N] [--record FILE] [--frame-crc FILE]\n"
    "               [--hires N] [--wide 4:3|16:10|16:9|21:9]\n"
    "               [--zone FILE] [--start X,Y[,ANGLE]] [--watch]\n"
    "               [--scale nearest|integer|sharp] [--aspect 4:3|square] [--vsync on|off]\n"
    "               [--fullscreen] [--window WxH] [--shot-scale N] [--shot-dir DIR]\n"
    "               [--no-config] [--write-config [--force]] [--help] [--version]\n";

// Follows USAGE on standard output. The defaults named here are worked out in main, some of them
// well after parsing (hires, wide, smooth), so a change there needs one here too.
const char* const HELP =
    "Runs the Korvane demo in the current directory: reads MATH.TBL, KORVANE.ZON and\n"
    "the textures and palette the zone names, then shows the zone until Escape.\n"
    "\n"
    "  --headless         no window: input comes from the script, frames from --shot\n"
    "  --script FILE      input events by frame (see docs/input-scripts.md)\n"
    "  --frames N         Escape goes down before frame N, so N frames are drawn\n"
    "  --shot N:FILE.png  save frame N as a PNG (may be given several times); N.K names\n"
    "                     picture K after frame N (with --smooth, K below its N)\n"
    "  --bench            print frames, seconds, frames per second and ns per pixel\n"
    "  --fps N            frames per second in the window (default 12; 0: unlimited)\n"
    "  --smooth N         pictures a frame: N - 1 between two frames, interpolated (window\n"
    "                     default: the display's rate; headless and scripts: 1, none)\n"
    "  --record FILE      write the input of this run as a script that replays it\n"
    "  --frame-crc FILE   write the CRC-32 of every frame's pixels, one line a frame\n"
    "  --hires N          the screen N times 320 x 200 (1 to 4): the same picture drawn\n"
    "                     with N x N pixels for each (default 1)\n"
    "  --wide SHAPE       the screen's shape: 4:3 (default), 16:10, 16:9 or 21:9, the 4:3\n"
    "                     view's height with more at the sides\n"
    "  --zone FILE        show this zone instead of KORVANE.ZON; its textures and palette\n"
    "                     are looked for beside it first, MATH.TBL also in the data files\n"
    "  --start X,Y[,ANGLE]  start on the floor under X,Y (at the zone's start height above\n"
    "                     it), facing ANGLE degrees (0 east, 90 north; default 0)\n"
    "  --watch            show every save of the zone, its textures or its palette at\n"
    "                     once, the player staying where they are (a zone that cannot\n"
    "                     be read is named on the screen, and the old one stays)\n"
    "  --no-config        read no korvane.cfg\n"
    "  --write-config     write ~/.config/korvane/korvane.cfg with every setting at its\n"
    "                     default, explained (--force: over one that is there)\n"
    "  --help, --version  this text; the version\n"
    "\n"
    "Keys: arrows walk and turn, Alt+arrows step sideways, Tab jumps, W/X tilt the view,\n"
    "A/D look left and right, S looks ahead, M switches mouse steering, keypad * and /\n"
    "change the shading distance, Escape ends. F1 at the start prompt shows them as bound.\n"
    "In the window, F12 saves a screenshot and Alt+Enter switches full screen.\n"
    "\n"
    "Settings: korvane.cfg, read from ~/.config/korvane/ (or $XDG_CONFIG_HOME/korvane/),\n"
    "then from the current directory; NAME = VALUE lines, every window option below by\n"
    "its name, fps, smooth, hires, wide, the mouse (mouse-sensitivity, mouse-invert,\n"
    "mouse-steering, mouse-turn keys|proportional) and the keys (key-forward = Up, ...).\n"
    "The command line overrides them. korvane --write-config writes one with them all.\n";

// Ends the program with status 1 and does not come back, so callers use a checked pointer or
// number right after the test without an else. main calls it before host_open, when there is no
// machine to close yet.
[[noreturn]] void usage_error(const std::string& what) {
    std::fprintf(stderr, "korvane: %s; try 'korvane --help'\n", what.c_str());
    std::exit(1);
}

// Parses the whole of text as decimal and gives back a value within low..high, both included;
// anything else ends the program through usage_error. The option's name serves the message alone.
long number_argument(const char* option, const char* text, long low, long high) {
    char* end = nullptr;
    errno = 0;
    // strtol sets errno on overflow but does not clear it on success, so an old error would
    // otherwise refuse a good number.
    long value = std::strtol(text, &end, 10);
    // Empty text needs its own test: strtol gives 0 and leaves end on the terminating zero, which
    // would pass as the number 0 wherever the range allows it. "12x" is caught because end stops
    // at the x.
    if (text[0] == 0 || errno != 0 || *end != 0 || value < low || value > high)
        usage_error(std::string(option) + " needs a whole number from " + std::to_string(low) +
                    " to " + std::to_string(high) + ", not '" + text + "'");
    return value;
}

// X,Y[,ANGLE]: whole numbers, the point in the zone's 16-bit range, the angle 0..359.
void start_argument(const char* text, EngineSetup* setup) {
    std::string value = text;
    std::vector<std::string> parts;
    size_t from = 0;
    // Cuts at every comma and keeps empty parts: "3,,90" gives "3", "" and "90", and the empty one
    // is refused by number_argument below. The last part has no comma after it, so npos goes to
    // substr as the length and takes the rest of the text.
    for (;;) {
        size_t comma = value.find(',', from);
        parts.push_back(value.substr(from, comma == std::string::npos ? comma : comma - from));
        if (comma == std::string::npos) break;
        from = comma + 1;
    }
    if (parts.size() < 2 || parts.size() > 3)
        usage_error(std::string("--start needs X,Y or X,Y,ANGLE, not '") + text + "'");
    setup->StartX =
        static_cast<int16_t>(number_argument("--start", parts[0].c_str(), -32768, 32767));
    setup->StartY =
        static_cast<int16_t>(number_argument("--start", parts[1].c_str(), -32768, 32767));
    // Without a third part the heading is 0, east. 360 is refused, not wrapped to 0.
    setup->StartAngle =
        parts.size() == 3
            ? static_cast<int16_t>(number_argument("--start", parts[2].c_str(), 0, 359))
            : 0;
    // 0,0 is a valid point, so the coordinates alone could not tell whether --start was given.
    setup->StartGiven = true;
}

// The program's own data files (MATH.TBL): build/data beside build/bin, or an installed
// share/korvane beside bin; empty when neither holds them.
std::string data_directory() {
    std::error_code error;
    // The link /proc/self/exe leads to the running program itself, whatever the current directory
    // or PATH. Taking the parent twice drops the file name and bin: /opt/k/bin/korvane gives
    // /opt/k.
    std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return "";
    std::filesystem::path prefix = program.parent_path().parent_path();
    // The first directory that holds MATH.TBL wins, data before share/korvane. With the error_code
    // form of is_regular_file a missing candidate is simply false and throws nothing.
    for (const std::filesystem::path& candidate : {prefix / "data", prefix / "share" / "korvane"})
        if (std::filesystem::is_regular_file(candidate / "MATH.TBL", error)) return candidate;
    return "";
}

// The demo installed with the program (share/korvane beside its bin/), or empty.
std::string installed_demo() {
    std::error_code error;
    std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return "";
    std::filesystem::path share = program.parent_path().parent_path() / "share" / "korvane";
    // Both files must be there, since main takes the zone and the data directory from the one path
    // returned here.
    if (std::filesystem::is_regular_file(share / "KORVANE.ZON", error) &&
        std::filesystem::is_regular_file(share / "MATH.TBL", error))
        return share;
    return "";
}

// Gives std::atexit the plain void function it needs. main registers it once host_open has
// succeeded, so earlier exits do not close a machine that was not opened.
void close_machine() {
    host_close();
}

} // namespace

// Works in a fixed order: the options are gathered, the config files loaded, and the command line
// laid over them; then the input events, the zone and the screen size are settled, and after that
// the machine opens and the engine runs. Failures before host_open print to standard error and
// return 1. Options are read left to right, so --help ends the run before later ones are looked
// at, but after an error in an earlier one.
int main(int argc, char** argv) {
    SessionConfig session;
    const char* script_file = nullptr;
    const char* frame_crc_file = nullptr;
    bool zone_given = false;
    long frames = 0;
    long smooth = 0; // 0: the default
    long hires = 0;  // 0: the default
    int32_t wide = 0;
    std::vector<ScriptEvent> shots;
    // The command line's window settings, applied over the config files'.
    std::vector<std::pair<std::string, std::string>> window_options;
    HostConfig checked; // where they are checked as they come
    bool write_config = false, force = false, no_config = false;

    for (int i = 1; i < argc; ++i) {
        std::string option = argv[i];
        // Captures i by reference and moves it on to the value, so the loop's own ++i then steps
        // past both words. Call it once for each option.
        auto value = [&]() -> const char* {
            if (i + 1 >= argc) usage_error(option + " needs a value");
            return argv[++i];
        };
        std::string window_error;
        // host_window_option moves i when the option has a value, so the option's own place is
        // kept to name it afterwards. Below 0 is an error, above 0 means the option was taken, and
        // 0 leaves it to the branches below.
        int first = i;
        int window_option = host_window_option(argc, argv, &i, &checked, &window_error);
        if (window_option < 0) usage_error(window_error);
        if (window_option > 0) {
            // Kept as text, because the config files are read later and must not override it. The
            // + 2 drops the dashes: --window 640x400 is stored as window, 640x400, and
            // --fullscreen, which leaves i where it was, as fullscreen, on.
            window_options.emplace_back(argv[first] + 2, i > first ? argv[i] : "on");
            continue;
        }
        if (option == "--headless") {
            session.Headless = true;
        } else if (option == "--script") {
            script_file = value();
        } else if (option == "--frames") {
            frames = number_argument("--frames", value(), 1, 2147483647L);
        } else if (option == "--shot") {
            const char* text = value();
            // The first colon divides the two, so the file name may hold more of them. An empty
            // frame number, as in ":a.png", passes this test and is refused by number_argument.
            const char* colon = std::strchr(text, ':');
            if (colon == nullptr || colon[1] == 0)
                usage_error(std::string("--shot needs N:FILE.png, not '") + text + "'");
            std::string pass(text, static_cast<size_t>(colon - text));
            ScriptEvent shot{};
            size_t dot = pass.find('.');
            if (dot == std::string::npos) {
                shot.Pass =
                    static_cast<int32_t>(number_argument("--shot", pass.c_str(), 1, 2147483647L));
            } else {
                // Picture K after frame N is drawn before the frame of pass N + 1.
                std::string picture = pass.substr(dot + 1);
                // Shortened after the picture's digits are copied out of it. "5.2" becomes Pass 6,
                // Picture 2; N stops one short of the 32-bit maximum so that the + 1 still fits. A
                // shot without a dot keeps Picture 0.
                pass.resize(dot);
                shot.Pass =
                    static_cast<int32_t>(number_argument("--shot", pass.c_str(), 1, 2147483646L)) +
                    1;
                shot.Picture = static_cast<int32_t>(
                    number_argument("--shot", picture.c_str(), 1, SMOOTH_MAX - 1));
            }
            shot.Kind = SCRIPT_SHOT;
            shot.File = colon + 1;
            shots.push_back(shot);
        } else if (option == "--bench") {
            session.Bench = true;
        } else if (option == "--fps") {
            const char* fps = value();
            // Called for its range check alone. The text joins the window options so that it is
            // applied over the config's fps.
            number_argument("--fps", fps, 0, 1000);
            window_options.emplace_back("fps", fps);
        } else if (option == "--write-config") {
            write_config = true;
        } else if (option == "--force") {
            force = true;
        } else if (option == "--no-config") {
            no_config = true;
        } else if (option == "--smooth") {
            smooth = number_argument("--smooth", value(), 1, SMOOTH_MAX);
        } else if (option == "--hires") {
            hires = number_argument("--hires", value(), 1, SCREEN_SCALE_MAX);
        } else if (option == "--wide") {
            const char* shape_name = value();
            const ScreenShape* shape = screen_shape_named(shape_name);
            if (shape == nullptr)
                usage_error(std::string("--wide needs ") + screen_shape_names() + ", not '" +
                            shape_name + "'");
            wide = shape->BaseWidth;
        } else if (option == "--record") {
            session.RecordFile = value();
        } else if (option == "--frame-crc") {
            frame_crc_file = value();
        } else if (option == "--zone") {
            Setup.ZoneFile = value();
            // Remembered so that a missing zone the user named is not replaced by the installed
            // demo further down.
            zone_given = true;
            if (Setup.ZoneFile[0] == 0) usage_error("--zone needs a file name");
        } else if (option == "--watch") {
            Setup.Watch = true;
        } else if (option == "--start") {
            start_argument(value(), &Setup);
        } else if (option == "--help" || option == "-h") {
            std::fputs(USAGE, stdout);
            std::fputs(HELP, stdout);
            std::fputs("\nThe window:\n", stdout);
            std::fputs(host_window_settings_help().c_str(), stdout);
            return 0;
        } else if (option == "--version") {
            std::puts("korvane " KORVANE_VERSION);
            return 0;
        } else if (option.empty() || option[0] != '-') {
            // A zone file given as zonedit takes one, say.
            usage_error("'" + option + "' is no option (a zone is named with --zone FILE)");
        } else if (size_t equals = option.find('='); equals != std::string::npos) {
            // For --fps=30 the message ends with "--fps 30", the form that works.
            usage_error("unknown option '" + option +
                        "' (an option's value follows it as a "
                        "word of its own: " +
                        option.substr(0, equals) + " " + option.substr(equals + 1) + ")");
        } else {
            usage_error("unknown option '" + option + "'");
        }
    }

    // Tested after the loop, so the two options may come in either order.
    if (force && !write_config) usage_error("--force goes with --write-config");
    if (write_config) {
        std::string path = config_user_path("korvane.cfg");
        // Set beforehand for the empty path: the || below then skips config_write_file, and this
        // text is what gets printed.
        std::string error = "no home directory to write korvane.cfg in";
        if (path.empty() || !config_write_file(path, settings_default_text(), force, &error)) {
            std::fprintf(stderr, "korvane: %s\n", error.c_str());
            return 1;
        }
        std::printf("Wrote %s\n", path.c_str());
        return 0;
    }

    // The config files, then the command line over them.
    EngineSettings settings;
    if (!no_config) {
        std::string error;
        if (!settings_load(&settings, &error)) {
            std::fprintf(stderr, "korvane: %s\n", error.c_str());
            return 1;
        }
    }
    for (const auto& [name, value] : window_options) {
        std::string error;
        settings_apply(&settings, name, value, &error); // checked above
    }
    // Copied after the command line has been applied. What is set on host from here on does not
    // change settings, which is still read below.
    HostConfig host = settings.Window;
    host.Title = "Korvane";
    host.Program = "korvane";
    Setup.MouseSteering = settings.MouseSteering;
    Setup.MouseTurnProportional = settings.MouseProportional;

    if (script_file != nullptr) {
        std::string error;
        if (!script_load(script_file, &session.Input, &error)) {
            std::fprintf(stderr, "korvane: %s\n", error.c_str());
            return 1;
        }
    }
    for (const ScriptEvent& shot : shots) {
        // smooth is still the command line's value here, 0 when not given; the config's cannot
        // serve, as a run with shots is a scripted one and does not use it. --shot 5.2 needs
        // --smooth 3 or more, and Pass - 1 gives back the 5 the user typed.
        if (shot.Picture > 0 && shot.Picture >= smooth)
            usage_error("--shot " + std::to_string(shot.Pass - 1) + "." +
                        std::to_string(shot.Picture) + " needs --smooth N with N above " +
                        std::to_string(shot.Picture));
        session.Input.Events.push_back(shot);
    }
    if (frames > 0) {
        ScriptEvent quit{};
        quit.Pass = static_cast<int32_t>(frames);
        quit.Kind = SCRIPT_QUIT;
        session.Input.Events.push_back(quit);
    }
    // The shots and the quit event were appended behind the script's own events, so sorting has to
    // wait until all are in.
    script_sort(&session.Input);
    // --frames or --shot alone counts as a script too, which turns off the window defaults for
    // size, smoothing and watching below.
    session.HaveScript = script_file != nullptr || frames > 0 || !shots.empty();

    if (session.RecordFile != nullptr) {
        // The recording is written at the end; find out now whether it can be.
        SafeFile probe;
        if (!safe_open(&probe, session.RecordFile)) {
            std::fprintf(stderr, "korvane: cannot write %s\n", session.RecordFile);
            return 1;
        }
        safe_abandon(&probe);
    }

    if (frame_crc_file != nullptr) {
        // Opened before the machine, so a path that cannot be written ends the run without a
        // window. An existing file is emptied at once.
        session.FrameCrcFile = std::fopen(frame_crc_file, "w");
        session.FrameCrcPath = frame_crc_file;
        if (session.FrameCrcFile == nullptr) {
            std::fprintf(stderr, "korvane: cannot write %s\n", frame_crc_file);
            return 1;
        }
    }

    // With a zone named on the command line, the program's own MATH.TBL serves when the
    // current directory has none. Without one, and no zone here, the installed demo.
    static std::string data, demo_zone, here;
    // A pointer from c_str() holds while its string lives unchanged. These strings are static, so
    // they outlast main's locals, and each gets its text before its pointer is taken.
    if (zone_given) {
        data = data_directory();
        if (!data.empty()) Setup.DataDirectory = data.c_str();
    } else if (std::error_code gone; !std::filesystem::exists(
                   std::filesystem::symlink_status(host_find_file(Setup.ZoneFile), gone))) {
        // Only a zone that is not there at all: one that is a directory, a broken link or
        // unreadable is named as it always was ("Cannot open zone file!").
        data = installed_demo();
        if (!data.empty()) {
            demo_zone = data + "/KORVANE.ZON";
            Setup.ZoneFile = demo_zone.c_str();
            Setup.DataDirectory = data.c_str();
            Setup.InstalledDemo = true;
        } else {
            std::error_code error;
            // On failure current_path gives an empty path, and the general wording stands in for
            // the name. ZoneFile keeps its value here.
            here = std::filesystem::current_path(error).string();
            Setup.NoZoneIn = here.empty() ? "the current directory" : here.c_str();
        }
    }

    // The screen: as asked; else in the window as the config says; headless and scripted,
    // 320 x 200 at 4:3, whatever the config says.
    const bool window_default = !session.Headless && !session.HaveScript;
    // An explicit --hires or --wide is no longer 0 and holds in every kind of run. A config with
    // hires 3 leaves a --shot run at 1.
    if (hires == 0) hires = window_default ? settings.Hires : 1;
    if (wide == 0) wide = window_default ? settings.WideWidth : SCREEN_CLASSIC_WIDTH;
    screen_setup(static_cast<int32_t>(hires), wide);
    // Read after screen_setup, which settles the size, and before host_open, which is given it.
    host.GraphicsWidth = Screen.Width;
    host.GraphicsHeight = Screen.Height;

    // --headless alone decides this: a scripted run without it still opens a window.
    host.Backend = session.Headless ? HOST_HEADLESS : HOST_WINDOW;
    host.CaptureMouse = false; // taken while mouse steering is on
    if (host_open(host) != 0) return 1;
    std::atexit(close_machine);
    host_set_mouse_device(settings.MouseSensitivity, settings.MouseInvert);
    host_set_key_map(key_bindings_map());

    // Pictures a frame: what was asked; else in the window, as many as the display shows
    // in a frame's time (60 a second when it does not say), never more, so that waiting
    // for the display does not slow the world (a rate given as 59 stands for 59.94);
    // headless and scripted, one.
    // The config's watch serves the window; headless runs and scripts watch when asked.
    if (settings.Watch && !session.Headless && !session.HaveScript) Setup.Watch = true;
    if (smooth == 0) {
        smooth = 1;
        if (!session.Headless && !session.HaveScript && settings.Smooth > 0) {
            smooth = settings.Smooth; // the config's, in the window as the default is
        } else if (!session.Headless && !session.HaveScript && host.Fps > 0) {
            // At 12 frames a second a display of 60 gives 61 / 12 = 5 pictures; one reported as 59
            // also gives 5, where without the + 1 it would be 4. At 100 frames a second the
            // division gives 0 and the clamp makes it 1. An unlimited rate, 0, does not get here,
            // so nothing divides by it.
            int rate = host_display_rate();
            if (rate <= 0) rate = 60;
            smooth = std::clamp<long>((rate + 1) / host.Fps, 1, SMOOTH_MAX);
        }
    }
    Setup.Smooth = static_cast<int32_t>(smooth);
    // The host now paces pictures instead of frames: 12 frames of 5 pictures make 60 a second. An
    // unlimited rate stays unlimited.
    if (smooth > 1 && host.Fps > 0) host_set_fps(host.Fps * static_cast<int>(smooth));

    // Can come before text_init, because text_host_message writes to standard output and does not
    // touch the text cells.
    host_set_message_hook(text_host_message);
    // Needs the open host, whose cells and pixels it takes. Text printed earlier in text mode
    // would be written through a null TextWindow.
    text_init();
    heap_init();
    session_start(session);
    engine_main();
    // Reached when engine_main returns; the run then ends with status 0.
    sys_exit(0);
}
