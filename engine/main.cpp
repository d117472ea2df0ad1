// korvane: the engine demo. Reads the command line, opens the machine (a window, or
// headless), and runs the engine in the current directory.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine.h"
#include "host/host.h"
#include "platform/platform.h"
#include "script.h"
#include "session.h"

namespace {

const char* const USAGE =
    "Usage: korvane [--headless] [--script FILE] [--frames N] [--shot N:FILE.png]...\n"
    "               [--bench] [--fps N] [--record FILE] [--help] [--version]\n"
    "               [--scale nearest|integer|sharp] [--aspect 4:3|square] [--vsync on|off]\n"
    "               [--fullscreen] [--window WxH] [--shot-scale N]\n";

const char* const HELP =
    "Runs the Korvane demo in the current directory: reads MATH.TBL, KORVANE.ZON and\n"
    "the textures and palette the zone names, then shows the zone until Escape.\n"
    "\n"
    "  --headless         no window: input comes from the script, frames from --shot\n"
    "  --script FILE      input events by frame (see docs/input-scripts.md)\n"
    "  --frames N         Escape goes down before frame N, so N frames are drawn\n"
    "  --shot N:FILE.png  save frame N as a PNG (may be given several times)\n"
    "  --bench            print frames, seconds, frames per second and ns per pixel\n"
    "  --fps N            frames per second in the window (default 12; 0: unlimited)\n"
    "  --record FILE      write the input of this run as a script that replays it\n"
    "  --help, --version  this text; the version\n"
    "\n"
    "Keys: arrows walk and turn, Alt+arrows step sideways, Tab jumps, W/X tilt the view,\n"
    "A/D look left and right, S looks ahead, M switches mouse steering, keypad * and /\n"
    "change the shading distance, Escape ends. In the window, F12 saves a screenshot and\n"
    "Alt+Enter switches full screen.\n";

[[noreturn]] void usage_error(const std::string& what) {
    std::fprintf(stderr, "korvane: %s\n%sTry 'korvane --help'.\n", what.c_str(), USAGE);
    std::exit(1);
}

long number_argument(const char* option, const char* text, long low, long high) {
    char* end = nullptr;
    errno = 0;
    long value = std::strtol(text, &end, 10);
    if (text[0] == 0 || errno != 0 || *end != 0 || value < low || value > high)
        usage_error(std::string(option) + " needs a whole number from " + std::to_string(low) +
                    " to " + std::to_string(high) + ", not '" + text + "'");
    return value;
}

void close_machine() {
    host_close();
}

} // namespace

int main(int argc, char** argv) {
    SessionConfig session;
    HostConfig host;
    host.Title = "Korvane";
    host.Program = "korvane";
    const char* script_file = nullptr;
    long frames = 0;
    std::vector<ScriptEvent> shots;

    for (int i = 1; i < argc; ++i) {
        std::string option = argv[i];
        auto value = [&]() -> const char* {
            if (i + 1 >= argc) usage_error(option + " needs a value");
            return argv[++i];
        };
        std::string window_error;
        int window_option = host_window_option(argc, argv, &i, &host, &window_error);
        if (window_option < 0) usage_error(window_error);
        if (window_option > 0) continue;
        if (option == "--headless") {
            session.Headless = true;
        } else if (option == "--script") {
            script_file = value();
        } else if (option == "--frames") {
            frames = number_argument("--frames", value(), 1, 2147483647L);
        } else if (option == "--shot") {
            const char* text = value();
            const char* colon = std::strchr(text, ':');
            if (colon == nullptr || colon[1] == 0)
                usage_error(std::string("--shot needs N:FILE.png, not '") + text + "'");
            std::string pass(text, static_cast<size_t>(colon - text));
            ScriptEvent shot{};
            shot.Pass =
                static_cast<int32_t>(number_argument("--shot", pass.c_str(), 1, 2147483647L));
            shot.Kind = SCRIPT_SHOT;
            shot.File = colon + 1;
            shots.push_back(shot);
        } else if (option == "--bench") {
            session.Bench = true;
        } else if (option == "--fps") {
            host.Fps = static_cast<int>(number_argument("--fps", value(), 0, 1000));
        } else if (option == "--record") {
            session.RecordFile = value();
        } else if (option == "--help" || option == "-h") {
            std::fputs(USAGE, stdout);
            std::fputs(HELP, stdout);
            std::fputs("\nThe window:\n", stdout);
            std::fputs(host_window_settings_help().c_str(), stdout);
            return 0;
        } else if (option == "--version") {
            std::puts("korvane 0.45");
            return 0;
        } else {
            usage_error("unknown option '" + option + "'");
        }
    }

    if (script_file != nullptr) {
        std::string error;
        if (!script_load(script_file, &session.Input, &error)) {
            std::fprintf(stderr, "korvane: %s\n", error.c_str());
            return 1;
        }
    }
    for (const ScriptEvent& shot : shots) session.Input.Events.push_back(shot);
    if (frames > 0) {
        ScriptEvent quit{};
        quit.Pass = static_cast<int32_t>(frames);
        quit.Kind = SCRIPT_QUIT;
        session.Input.Events.push_back(quit);
    }
    script_sort(&session.Input);
    session.HaveScript = script_file != nullptr || frames > 0 || !shots.empty();

    if (session.RecordFile != nullptr) {
        // The recording is written at the end; find out now whether it can be.
        std::string temporary = std::string(session.RecordFile) + ".tmp";
        std::FILE* probe = std::fopen(temporary.c_str(), "wb");
        if (probe == nullptr) {
            std::fprintf(stderr, "korvane: cannot write %s\n", session.RecordFile);
            return 1;
        }
        std::fclose(probe);
        std::remove(temporary.c_str());
    }

    host.Backend = session.Headless ? HOST_HEADLESS : HOST_WINDOW;
    host.CaptureMouse = false; // taken while mouse steering is on
    if (host_open(host) != 0) return 1;
    std::atexit(close_machine);

    text_init();
    heap_init();
    session_start(session);
    engine_main();
    sys_exit(0);
}
