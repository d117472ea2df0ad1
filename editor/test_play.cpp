// Test play: a temporary copy of the zone, the engine started on it, the editor waiting.
#include "test_play.h"

#include <fcntl.h>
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

// What the engine said last: its first line on standard error, else the last line of
// its console (the zone reader's message follows "... " there).
std::string engine_message(const std::string& out, const std::string& err) {
    auto first_line = [](const std::string& text) {
        const size_t end = text.find('\n');
        return text.substr(0, end);
    };
    if (!err.empty()) {
        std::string line = first_line(err);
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
    if (headless) args.insert(args.end(), {"--frames", "1", "--shot", "1:TESTPLAY.PNG"});
    return args;
}

void test_play() {
    const std::string engine = find_engine();
    if (engine.empty())
        return show_message("Test play: korvane not found beside zonedit or on PATH");

    char dir_pattern[] = "/tmp/zonedit-play.XXXXXX";
    if (!::mkdtemp(dir_pattern)) return show_message("Test play: no temporary directory");
    const std::string dir = dir_pattern;
    const std::string zone = dir + "/TESTPLAY.ZON", out = dir + "/out.txt", err = dir + "/err.txt";
    auto clean_up = [&] {
        ::unlink(zone.c_str());
        ::unlink(out.c_str());
        ::unlink(err.c_str());
        ::rmdir(dir.c_str());
    };
    if (!write_zone_file(zone.c_str())) {
        clean_up();
        return show_message("Test play: the zone's copy cannot be written");
    }

    const bool on_map = strictly_inside(Regions[REGION_MAP_VIEW], PointerX, PointerY);
    const int x = on_map ? CursorX : Player.X, y = on_map ? CursorY : Player.Y;
    const bool headless = platform_headless();
    const std::vector<std::string> args =
        test_play_arguments(engine, zone, x, y, TEST_HEADING, headless);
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
        clean_up();
        return show_message("Test play: " + engine + ": " + std::strerror(failed));
    }
    // The editor waits, letting its own window live, until the engine has ended.
    int status = 0;
    for (;;) {
        const pid_t done = ::waitpid(child, &status, headless ? 0 : WNOHANG);
        if (done == child || (done < 0 && errno != EINTR)) break;
        platform_idle();
    }
    const bool ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    const std::string message = ok ? "" : engine_message(read_text(out), read_text(err));
    clean_up();
    discard_keys();
    if (!ok) show_message("Test play: " + (message.empty() ? "the engine failed" : message));
}
