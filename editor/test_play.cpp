// Test play: a temporary copy of the zone, the engine started on it, the editor waiting.
#include "test_play.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

#include "input.h"
#include "layout.h"
#include "model.h"
#include "picking.h"
#include "platform.h"
#include "prompt.h"
#include "zone_io.h"

extern char** environ;

namespace {

bool executable(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
           ::access(path.c_str(), X_OK) == 0;
}

std::string read_text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// What the engine said last: its last line on standard error, else the last line of
// its console (the zone reader's message follows "... " there).
std::string engine_message(const std::string& out, const std::string& err) {
    auto last_line = [](std::string text) {
        while (!text.empty() && text.back() == '\n') text.pop_back();
        return text.substr(text.find_last_of('\n') + 1);
    };
    if (!err.empty()) {
        std::string line = last_line(err);
        if (line.rfind("korvane: ", 0) == 0) line = line.substr(9);
        return line;
    }
    std::string text = out;
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    std::string line = text.substr(text.find_last_of('\n') + 1);
    const size_t dots = line.rfind("... ");
    if (dots != std::string::npos) line = line.substr(dots + 4);
    return line;
}

// The engine F9 started in the window, while it runs: it watches its copy of the zone.
struct PlaySession {
    pid_t Engine = -1;
    std::string Dir, Zone, Out, Err;
};
PlaySession Open;

void clean_up(const PlaySession& play) {
    ::unlink(play.Zone.c_str());
    ::unlink(play.Out.c_str());
    ::unlink(play.Err.c_str());
    ::rmdir(play.Dir.c_str());
}

// After the engine has ended: its files go, and a failure is shown in the prompt box.
void engine_ended(const PlaySession& play, int status) {
    const bool ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    const std::string message = ok ? "" : engine_message(read_text(play.Out), read_text(play.Err));
    clean_up(play);
    if (!ok) show_message("Test play: " + (message.empty() ? "the engine failed" : message));
}

} // namespace

std::string find_engine() {
    char self[4096];
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (n > 0) {
        self[n] = 0;
        std::string dir = self;
        dir = dir.substr(0, dir.find_last_of('/') + 1);
        if (executable(dir + "korvane")) return dir + "korvane";
    }
    const char* path = std::getenv("PATH");
    std::string rest = path ? path : "";
    while (!rest.empty()) {
        const size_t colon = rest.find(':');
        std::string dir = rest.substr(0, colon);
        rest = colon == std::string::npos ? "" : rest.substr(colon + 1);
        if (dir.empty()) dir = ".";
        if (executable(dir + "/korvane")) return dir + "/korvane";
    }
    return {};
}

std::vector<std::string> test_play_arguments(const std::string& engine, const std::string& zone,
                                             int x, int y, int heading, bool headless) {
    std::vector<std::string> args{engine};
    if (headless) args.push_back("--headless");
    args.insert(args.end(),
                {"--zone", zone, "--start",
                 std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(heading)});
    if (headless)
        args.insert(args.end(), {"--frames", "1", "--shot", "1:TESTPLAY.PNG"});
    else
        args.push_back("--watch"); // F9 again writes the copy, and the open window shows it
    return args;
}

bool test_play_open() {
    if (Open.Engine <= 0) return false;
    int status = 0;
    const pid_t done = ::waitpid(Open.Engine, &status, WNOHANG);
    if (done == 0 || (done < 0 && errno == EINTR)) return true;
    const PlaySession ended = Open;
    Open = PlaySession{};
    if (done == ended.Engine) {
        hide_pointer();
        engine_ended(ended, status);
        show_pointer();
    } else {
        clean_up(ended);
    }
    return false;
}

void test_play_end() {
    if (!test_play_open()) return;
    ::kill(Open.Engine, SIGTERM);
    int status = 0;
    while (::waitpid(Open.Engine, &status, 0) < 0 && errno == EINTR) {
    }
    clean_up(Open);
    Open = PlaySession{};
}

void test_play() {
    if (test_play_open()) {
        // The engine of the last F9 is still open and watches its copy: written again, the
        // copy is what it shows next, the player staying where they are.
        if (!write_zone_file(Open.Zone.c_str()))
            show_message("Test play: the zone's copy cannot be written");
        return;
    }
    const std::string engine = find_engine();
    if (engine.empty())
        return show_message("Test play: korvane not found beside zonedit or on PATH");

    char dir_pattern[] = "/tmp/zonedit-play.XXXXXX";
    if (!::mkdtemp(dir_pattern)) return show_message("Test play: no temporary directory");
    const std::string dir = dir_pattern;
    PlaySession play{-1, dir, dir + "/TESTPLAY.ZON", dir + "/out.txt", dir + "/err.txt"};
    const std::string &zone = play.Zone, &out = play.Out, &err = play.Err;
    if (!write_zone_file(zone.c_str())) {
        clean_up(play);
        return show_message("Test play: the zone's copy cannot be written");
    }

    const bool on_map = strictly_inside(Regions[REGION_MAP_VIEW], PointerX, PointerY);
    const int x = on_map ? CursorX : Player.X, y = on_map ? CursorY : Player.Y;
    const bool headless = platform_headless();
    const std::vector<std::string> args =
        test_play_arguments(engine, zone, x, y, platform_test_heading(), headless);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&files, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&files, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t child = -1;
    const int failed = posix_spawn(&child, engine.c_str(), &files, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    if (failed != 0) {
        clean_up(play);
        return show_message("Test play: " + engine + ": " + std::strerror(failed));
    }
    if (!headless) {
        // The engine's window beside the editor's: editing goes on, and the main loop
        // notices when the engine has ended.
        play.Engine = child;
        Open = play;
        return;
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    engine_ended(play, status);
}
