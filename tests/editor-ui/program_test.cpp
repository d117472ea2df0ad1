// The zonedit program end to end: command line, exit codes, scripts, the start-up
// screen against its reviewed golden image, and the real window under Xvfb.
#include "fixture.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

// Status holds the exit code, 128 plus the signal number if a signal ended the process, or -2 if
// it ran out of time. Out and Err are what it wrote to the two output streams.
struct Outcome {
    int Status = -1;
    std::string Out, Err;
};

// A file that cannot be opened gives an empty string, which the wait for the display number relies
// on.
std::string slurp(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A fresh working directory for one test, removed afterwards unless the test failed.
struct Scratch {
    std::string Dir;
    // The process id in the name keeps test runs going on at the same time apart. Anything left
    // under the same name is cleared first, so an old output file cannot satisfy a test.
    explicit Scratch(const std::string& name)
        : Dir(std::string(::testing::TempDir()) + "zonedit_" + name + "_" +
              std::to_string(getpid())) {
        std::filesystem::remove_all(Dir);
        std::filesystem::create_directories(Dir);
    }
    ~Scratch() {
        if (!::testing::Test::HasFailure()) std::filesystem::remove_all(Dir);
    }
};

// Starts zonedit in dir with no standard input; environment changes as NAME=VALUE or
// -NAME (unset).
pid_t start(const std::string& dir, const std::vector<std::string>& args,
            const std::vector<std::string>& env) {
    // The child never returns from here: it either becomes zonedit or leaves through _exit, which
    // skips the test program's own exit handlers and buffered output.
    pid_t pid = fork();
    if (pid != 0) return pid;
    // This comes before the opens so that out.txt and err.txt land in dir. A relative ZONEDIT_PATH
    // would be looked up from dir as well.
    if (chdir(dir.c_str()) != 0) _exit(127);
    int in = open("/dev/null", O_RDONLY);
    int out = open("out.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err = open("err.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(in, 0), dup2(out, 1), dup2(err, 2);
    for (const std::string& e : env) {
        if (e[0] == '-') {
            unsetenv(e.c_str() + 1);
        } else {
            // The split is at the first '=', so a value may itself contain one.
            size_t eq = e.find('=');
            setenv(e.substr(0, eq).c_str(), e.substr(eq + 1).c_str(), 1);
        }
    }
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(ZONEDIT_PATH));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // execv returns only on failure, and the parent then sees exit code 127.
    execv(ZONEDIT_PATH, argv.data());
    _exit(127);
}

// Waits at most seconds for the process; kills it when it does not end.
int finish(pid_t pid, int seconds) {
    // Polls every 10 ms, so seconds * 100 rounds make up the limit. A process that exits with 3
    // gives 3; one ended by signal 11 gives 128 + 11 = 139.
    int status = 0;
    for (int i = 0; i < seconds * 100; i++) {
        if (waitpid(pid, &status, WNOHANG) == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(pid, SIGKILL);
    // The killed process still has to be collected, or it would stay behind as a zombie. The -2
    // cannot be confused with an exit code, which is never negative.
    waitpid(pid, &status, 0);
    return -2;
}

Outcome zonedit(const std::string& dir, const std::vector<std::string>& args,
                const std::vector<std::string>& env = {}) {
    Outcome r;
    // The output files are read only after the process has ended, so they are complete.
    r.Status = finish(start(dir, args, env), 60);
    r.Out = slurp(dir + "/out.txt");
    r.Err = slurp(dir + "/err.txt");
    return r;
}

Outcome headless(const std::string& dir, const std::string& events) {
    // The temporary stream closes at the end of this statement, so the script is on disk before
    // zonedit starts. The name passed on is relative because the child runs in dir.
    std::ofstream(dir + "/in.txt") << events;
    return zonedit(dir, {"--headless", "--script", "in.txt"});
}

// Indices holds one colour number per pixel, row after row, so pixel (x, y) is at y * Width + x.
// Palette holds three bytes per colour.
struct Picture {
    std::vector<uint8_t> Indices, Palette;
    int Width = 0, Height = 0;
};
bool load(const std::string& file, Picture* p) {
    return read_png(file, &p->Indices, &p->Width, &p->Height, &p->Palette);
}

// The 16 standard colours as 6-bit DAC values.
const uint8_t Standard[16][3] = {{0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},
                                 {42, 0, 0},   {42, 0, 42},  {42, 21, 0},  {42, 42, 42},
                                 {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
                                 {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63}};

} // namespace

TEST(Program, CommandLine) {
    Scratch dir_scratch("cmdline");
    const std::string& dir = dir_scratch.Dir;
    Outcome help = zonedit(dir, {"--help"});
    EXPECT_EQ(help.Status, 0);
    EXPECT_NE(help.Out.find("usage: zonedit [--headless] [--script FILE] [--help] [--version]"),
              std::string::npos);
    Outcome version = zonedit(dir, {"--version"});
    EXPECT_EQ(version.Status, 0);
    EXPECT_EQ(version.Out, "zonedit 2.5\n");
    Outcome bad = zonedit(dir, {"--frobnicate"});
    EXPECT_EQ(bad.Status, 1);
    EXPECT_NE(bad.Err.find("unknown argument '--frobnicate'"), std::string::npos);
    Outcome missing = zonedit(dir, {"--headless", "--script"});
    EXPECT_EQ(missing.Status, 1);
    EXPECT_NE(missing.Err.find("--script needs a file name"), std::string::npos);
    // The window's settings, shared with the engine.
    EXPECT_NE(help.Out.find("--scale nearest|integer|sharp"), std::string::npos);
    Outcome scale = zonedit(dir, {"--headless", "--aspect", "5:4"});
    EXPECT_EQ(scale.Status, 1);
    EXPECT_NE(scale.Err.find("zonedit: --aspect needs 4:3 or square, not '5:4'"),
              std::string::npos);
    Outcome nofile = zonedit(dir, {"--headless", "--script", "absent.txt"});
    EXPECT_EQ(nofile.Status, 1);
    EXPECT_EQ(nofile.Err, "zonedit: absent.txt: cannot open the script\n");
}

TEST(Program, ConfigFile) {
    Scratch dir_scratch("config");
    const std::string& dir = dir_scratch.Dir;
    std::string xdg = "XDG_CONFIG_HOME=" + dir + "/xdg";
    std::string user = dir + "/xdg/korvane/zonedit.cfg";
    // --write-config writes every window setting at its default, once.
    Outcome wrote = zonedit(dir, {"--write-config"}, {xdg});
    EXPECT_EQ(wrote.Status, 0) << wrote.Err;
    EXPECT_EQ(wrote.Out, "Wrote " + user + "\n");
    EXPECT_NE(slurp(user).find("\nscale = sharp\n"), std::string::npos);
    EXPECT_NE(slurp(user).find("\nshot-dir = .\n"), std::string::npos);
    EXPECT_NE(slurp(user).find("\ntest-heading = 90\n"), std::string::npos);
    EXPECT_NE(slurp(user).find("\nfield-names = on\n"), std::string::npos);
    Outcome again = zonedit(dir, {"--write-config"}, {xdg});
    EXPECT_EQ(again.Status, 1);
    EXPECT_EQ(again.Err, "zonedit: " + user + " exists (--force replaces it)\n");
    EXPECT_EQ(zonedit(dir, {"--write-config", "--force"}, {xdg}).Status, 0);

    // Its settings, under the command line's.
    std::ofstream(dir + "/in.txt") << "shot a.png\n";
    std::ofstream(user) << "shot-scale = 2\n";
    EXPECT_EQ(zonedit(dir, {"--headless", "--script", "in.txt"}, {xdg}).Status, 0);
    Picture a;
    ASSERT_TRUE(load(dir + "/a.png", &a));
    EXPECT_EQ(a.Width, 1280);
    EXPECT_EQ(zonedit(dir, {"--headless", "--shot-scale", "1", "--script", "in.txt"}, {xdg}).Status,
              0);
    ASSERT_TRUE(load(dir + "/a.png", &a));
    EXPECT_EQ(a.Width, 640);

    // A line it cannot use stops it, in one line.
    std::ofstream(dir + "/zonedit.cfg") << "\nscale = sharp\nvolume = 11\n";
    Outcome bad = zonedit(dir, {"--headless", "--script", "in.txt"}, {xdg});
    EXPECT_EQ(bad.Status, 1);
    EXPECT_EQ(bad.Err, "zonedit: zonedit.cfg:3: unknown setting 'volume'\n");
    std::ofstream(dir + "/zonedit.cfg") << "test-heading = 360\n";
    bad = zonedit(dir, {"--headless", "--script", "in.txt"}, {xdg});
    EXPECT_EQ(bad.Status, 1);
    EXPECT_EQ(bad.Err, "zonedit: zonedit.cfg:1: test-heading needs a whole number from 0 to 359, "
                       "not '360'\n");
    EXPECT_EQ(zonedit(dir, {"--headless", "--no-config", "--script", "in.txt"}, {xdg}).Status, 0);
}

TEST(Program, ScriptErrorsNameTheLine) {
    Scratch dir_scratch("scripterr");
    const std::string& dir = dir_scratch.Dir;
    struct Case {
        const char* Script;
        const char* Message;
    } cases[] = {
        {"move 10 10\nfly away\n", "line 2: unknown event 'fly'"},
        {"# hi\nmove 640 10\n", "line 2: move needs X (0..639) and Y (0..479)"},
        {"key Banana\n", "line 1: unknown key 'Banana'"},
        {"press up\n", "line 1: press takes left, right or middle"},
        {"move 1 1\nnomouse\n", "line 2: nomouse must be the first line"},
        {"shot\n", "line 1: shot needs one file name"},
    };
    for (const Case& c : cases) {
        Outcome r = headless(dir, c.Script);
        EXPECT_EQ(r.Status, 1) << c.Script;
        // The whole of standard error is compared, so one extra line of output fails the case.
        EXPECT_EQ(r.Err, std::string("zonedit: in.txt: ") + c.Message + "\n") << c.Script;
    }
}

// F9 headless: the engine draws one frame of the zone in memory into TESTPLAY.PNG, from
// the map position under the pointer (or the zone's start) facing north; the same as
// korvane run on that zone with --zone and --start.
TEST(Program, TestPlayRunsTheEngineOnTheZoneInMemory) {
    Scratch dir_scratch("testplay");
    const std::string& dir = dir_scratch.Dir;
    for (const char* f : {"KORVANE.ZON", "PALETTE.PAL", "MATH.TBL"})
        std::filesystem::copy_file(std::string(DEMO_DIR) + "/" + f, dir + "/" + f);
    for (const auto& e : std::filesystem::directory_iterator(DEMO_DIR))
        if (e.path().extension() == ".TEX")
            std::filesystem::copy_file(e.path(), dir + "/" + e.path().filename().string());
    const std::string zone = slurp(dir + "/KORVANE.ZON");
    const int start_x = uint8_t(zone[6]) | uint8_t(zone[7]) << 8; // after "ZC", "P" and a word
    const int start_y = uint8_t(zone[8]) | uint8_t(zone[9]) << 8;
    struct Case {
        const char* Pointer; // where the pointer stands when F9 is pressed
        int X, Y;
        int Heading; // the setting test-heading, 90 when not set
    } cases[] = {{"move 600 470", start_x, start_y, 90},
                 {"move 210 245", 4096, 4096, 90},
                 {"move 600 470", start_x, start_y, 200}};
    for (const Case& c : cases) {
        std::filesystem::remove(dir + "/TESTPLAY.PNG");
        std::filesystem::remove(dir + "/zonedit.cfg");
        if (c.Heading != 90)
            std::ofstream(dir + "/zonedit.cfg") << "test-heading = " << c.Heading << "\n";
        Outcome play = headless(dir, std::string("key l\nkey CtrlBackspace\ntype KORVANE.ZON\n"
                                                 "key Enter\n") +
                                         c.Pointer + "\nkey F9\n");
        EXPECT_EQ(play.Status, 0) << play.Err;
        const std::string start =
            std::to_string(c.X) + "," + std::to_string(c.Y) + "," + std::to_string(c.Heading);
        const std::string direct =
            "cd '" + dir + "' && '" KORVANE_PATH "' --headless --zone KORVANE.ZON --start " +
            start + " --frames 1 --shot 1:direct.png </dev/null >/dev/null 2>&1";
        ASSERT_EQ(std::system(direct.c_str()), 0) << start;
        Picture a, b;
        ASSERT_TRUE(load(dir + "/TESTPLAY.PNG", &a)) << c.Pointer;
        ASSERT_TRUE(load(dir + "/direct.png", &b));
        EXPECT_EQ(a.Indices, b.Indices) << c.Pointer;
        EXPECT_EQ(slurp(dir + "/KORVANE.ZON"), zone) << "the user's file is left alone";
    }
}

// The names beside the numbers in a scripted run's screenshot: only when asked, whatever
// the config says (scripted screens stay as they were); a missing record reads "none".
// A recovery copy restored at the start (Y) is shown at once: the screen is the one that
// opening the same zone gives, apart from the title's unsaved mark.
TEST(Program, ARestoredCopyIsShownAtOnce) {
    Scratch scratch("restore");
    const std::string& dir = scratch.Dir;
    ASSERT_EQ(headless(dir, "key 3\nclick 210 245\nclick 242 245\nkey 5\nclick 210 245\n"
                            "click 242 245\nkey s\nkey CtrlBackspace\ntype room\nkey Enter")
                  .Status,
              0);
    std::filesystem::copy_file(dir + "/ROOM.ZON", dir + "/REF.ZON");
    std::filesystem::rename(dir + "/ROOM.ZON", dir + "/ROOM.REC");
    ASSERT_EQ(headless(dir, "key y\nshot a.png").Status, 0);
    EXPECT_FALSE(std::filesystem::exists(dir + "/ROOM.REC")) << "a normal end removes it";
    std::ofstream(dir + "/in.txt") << "shot b.png";
    ASSERT_EQ(zonedit(dir, {"--headless", "--script", "in.txt", "REF.ZON"}).Status, 0);
    Picture a, b;
    ASSERT_TRUE(load(dir + "/a.png", &a));
    ASSERT_TRUE(load(dir + "/b.png", &b));
    ASSERT_EQ(a.Indices.size(), b.Indices.size());
    for (size_t i = 20 * 640; i < 445 * 640; i++)
        ASSERT_EQ(a.Indices[i], b.Indices[i]) << "at " << i % 640 << "," << i / 640;
}

TEST(Program, FieldNamesInAScriptedShot) {
    Scratch dir_scratch("names");
    const std::string& dir = dir_scratch.Dir;
    auto text_in = [](const Picture& p, int x, int y, const std::string& text) {
        for (size_t i = 0; i < text.size(); i++) {
            const uint8_t* glyph = host_font_glyph(uint8_t(text[i]));
            for (int r = 0; r < 8; r++)
                for (int c = 0; c < 8; c++) {
                    const uint8_t want = (glyph[r] & (0x80 >> c)) ? 0 : 7; // black on grey
                    if (p.Indices[(y + r) * 640 + x + 8 * int(i) + c] != want) return false;
                }
        }
        return true;
    };
    // Texture 0 TILES.TEX; floor 0 takes it (a.png), then none (b.png).
    std::ofstream(dir + "/in.txt") << "key 2\nkey Enter\nkey CtrlBackspace\ntype TILES.TEX\n"
                                      "key Enter\nkey 4\nkey Enter\nclick 500 140\n"
                                      "key CtrlBackspace\ntype 0\nkey Enter\nkey Escape\n"
                                      "key Escape\nmove 600 470\nshot a.png\nclick 500 140\n"
                                      "key CtrlBackspace\ntype -1\nkey Enter\nkey Escape\n"
                                      "key Escape\nmove 600 470\nshot b.png\nkey s\n"
                                      "key CtrlBackspace\ntype n\nkey Enter\n";
    std::ofstream(dir + "/zonedit.cfg") << "field-names = on\n";
    Outcome plain = zonedit(dir, {"--headless", "--script", "in.txt"});
    ASSERT_EQ(plain.Status, 0) << plain.Err;
    Picture a_plain, b_plain, a, b;
    ASSERT_TRUE(load(dir + "/a.png", &a_plain));
    ASSERT_TRUE(load(dir + "/b.png", &b_plain));
    EXPECT_TRUE(text_in(a_plain, 552, 138, "    0"));
    EXPECT_TRUE(text_in(a_plain, 442, 138, "Texture"));
    const std::string saved = slurp(dir + "/N.ZON");
    ASSERT_FALSE(saved.empty());
    std::filesystem::remove(dir + "/N.ZON");
    std::filesystem::remove(dir + "/zonedit.cfg");
    Outcome off = zonedit(dir, {"--headless", "--field-names", "off", "--script", "in.txt"});
    ASSERT_EQ(off.Status, 0) << off.Err;
    ASSERT_TRUE(load(dir + "/a.png", &a));
    EXPECT_EQ(a.Indices, a_plain.Indices);

    std::filesystem::remove(dir + "/N.ZON");
    Outcome on = zonedit(dir, {"--headless", "--field-names", "on", "--script", "in.txt"});
    ASSERT_EQ(on.Status, 0) << on.Err;
    ASSERT_TRUE(load(dir + "/a.png", &a));
    ASSERT_TRUE(load(dir + "/b.png", &b));
    EXPECT_EQ(slurp(dir + "/N.ZON"), saved);
    EXPECT_TRUE(text_in(a, 430, 138, "Texture"));
    EXPECT_TRUE(text_in(a, 491, 138, " 0"));
    EXPECT_TRUE(text_in(a, 513, 138, "TILES.TEX"));
    EXPECT_TRUE(text_in(b, 491, 138, "-1"));
    EXPECT_TRUE(text_in(b, 513, 138, "none "));
    EXPECT_TRUE(text_in(b, 513, 153, "none")); // the effect, never set
    // Only the panel differs, and the saved zone does not depend on it.
    for (int y = 0; y < 480; y++)
        for (int x = 0; x < 640; x++)
            if (x < 420 || x > 625 || y < 105 || y > 415) {
                ASSERT_EQ(a.Indices[y * 640 + x], a_plain.Indices[y * 640 + x]) << x << "," << y;
            }

    Outcome bad = zonedit(dir, {"--headless", "--field-names", "maybe"});
    EXPECT_EQ(bad.Status, 1);
    EXPECT_NE(bad.Err.find("--field-names needs on or off"), std::string::npos);
    std::ofstream(dir + "/zonedit.cfg") << "field-names = maybe\n";
    bad = zonedit(dir, {"--headless", "--script", "in.txt"});
    EXPECT_EQ(bad.Status, 1);
    EXPECT_EQ(bad.Err, "zonedit: zonedit.cfg:1: field-names needs on or off, not 'maybe'\n");
}

TEST(Program, ExitCodes) {
    Scratch dir_scratch("exit");
    const std::string& dir = dir_scratch.Dir;
    Outcome end = headless(dir, "key 3\n# the script ends here\n");
    EXPECT_EQ(end.Status, 0);
    EXPECT_EQ(end.Err, "");
    Outcome alt = headless(dir, "key AltX\nshot never.png\n");
    EXPECT_EQ(alt.Status, 0);
    EXPECT_FALSE(std::ifstream(dir + "/never.png").good());
    Outcome nomouse = headless(dir, "# no mouse driver\nnomouse\nshot never.png\n");
    EXPECT_EQ(nomouse.Status, 1);
    EXPECT_EQ(nomouse.Out + nomouse.Err, "");
    EXPECT_FALSE(std::ifstream(dir + "/never.png").good());
    // A screenshot the script asked for that cannot be written: named, and exit code 1.
    Outcome lost = headless(dir, "shot no/such/dir/lost.png\nkey 3\n");
    EXPECT_EQ(lost.Status, 1);
    EXPECT_EQ(lost.Err, "zonedit: cannot write screenshot no/such/dir/lost.png\n");
    // A script whose events run out is a normal end, also inside a prompt: the recovery
    // copy written after 20 changes goes (it used to be left, and offered at the next start).
    std::string changes = "key 3\n";
    for (int i = 0; i < 24; i++) changes += "click " + std::to_string(50 + 12 * i) + " 100\n";
    for (const char* ending : {"", "key s\nkey CtrlBackspace\ntype x\n"}) {
        Outcome r = headless(dir, changes + ending);
        EXPECT_EQ(r.Status, 0) << r.Err;
        EXPECT_FALSE(std::filesystem::exists(dir + "/NONAME.REC")) << ending;
        std::filesystem::remove(dir + "/NONAME.REC");
    }
    Outcome plain = zonedit(dir, {"--headless"}); // nothing can happen: ends at once
    EXPECT_EQ(plain.Status, 0);
    // Without a display the window cannot open: one line, exit code 1.
    Outcome nodisplay = zonedit(dir, {}, {"-DISPLAY", "-WAYLAND_DISPLAY", "SDL_VIDEODRIVER=x11"});
    EXPECT_EQ(nodisplay.Status, 1);
    EXPECT_EQ(std::count(nodisplay.Err.begin(), nodisplay.Err.end(), '\n'), 1);
    EXPECT_EQ(nodisplay.Err.rfind("zonedit: ", 0), 0u) << nodisplay.Err;
}

TEST(Program, StartUpScreenMatchesTheReviewedImage) {
    Scratch dir_scratch("golden");
    const std::string& dir = dir_scratch.Dir;
    // The second picture follows both the move and the key, so the comparison further down also
    // covers whatever the move draws.
    Outcome r = headless(dir, "shot start.png\nmove 600 470\nkey g\nshot grid.png\n");
    ASSERT_EQ(r.Status, 0) << r.Err;
    Picture shot, golden;
    ASSERT_TRUE(load(dir + "/start.png", &shot));
    ASSERT_TRUE(load(std::string(EDITOR_UI_DATA) + "/startup.png", &golden));
    ASSERT_EQ(shot.Width, 640);
    ASSERT_EQ(shot.Height, 480);
    EXPECT_EQ(shot.Indices, golden.Indices);
    // Sixteen colours of three bytes each make 48; a shorter palette would be read past its end
    // below.
    ASSERT_GE(shot.Palette.size(), 48u);
    // The palette is checked against the table and not the golden image, whose comparison above
    // covers the colour numbers alone.
    for (int i = 0; i < 16; i++)
        for (int c = 0; c < 3; c++) EXPECT_EQ(shot.Palette[3 * i + c], Standard[i][c]);

    // The same screen with grid dots differs only inside the map's drawing area.
    Picture grid;
    ASSERT_TRUE(load(dir + "/grid.png", &grid));
    int changed = 0;
    for (int y = 0; y < 480; y++)
        for (int x = 0; x < 640; x++) {
            // The drawing area is 399 pixels each way, borders included: 11 to 409 across and 46
            // to 444 down.
            bool inside = x >= 11 && x <= 409 && y >= 46 && y <= 444;
            if (shot.Indices[y * 640 + x] != grid.Indices[y * 640 + x]) {
                changed++;
                EXPECT_TRUE(inside) << x << "," << y;
            }
        }
    EXPECT_EQ(changed, 50 * 50); // every dot shows: the player's mark lies between them
}

// The real window under a private Xvfb, driven by xdotool: click File, then Exit.
TEST(Program, WindowClickFileThenExit) {
    if (std::system("command -v Xvfb >/dev/null && command -v xdotool >/dev/null") != 0)
        GTEST_SKIP() << "Xvfb or xdotool missing";
    Scratch dir_scratch("window");
    const std::string& dir = dir_scratch.Dir;
    std::string display_file = dir + "/display.txt";
    pid_t xvfb = fork();
    if (xvfb == 0) {
        int fd = open(display_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int null = open("/dev/null", O_RDWR);
        // Xvfb picks a free display itself and writes its number to descriptor 3, which is
        // display.txt here.
        dup2(fd, 3), dup2(null, 0), dup2(null, 1), dup2(null, 2);
        execlp("Xvfb", "Xvfb", "-displayfd", "3", "-screen", "0", "1024x768x24", "-nolisten", "tcp",
               (char*)nullptr);
        _exit(127);
    }
    std::string display;
    // Waits up to 200 * 50 ms = 10 seconds.
    for (int i = 0; i < 200 && display.empty(); i++) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        std::string s = slurp(display_file);
        // The newline shows that the number has been written in full; "99\n" becomes ":99".
        if (!s.empty() && s.back() == '\n') display = ":" + s.substr(0, s.size() - 1);
    }
    auto stop_xvfb = [&] {
        kill(xvfb, SIGTERM);
        waitpid(xvfb, nullptr, 0);
    };
    if (display.empty()) {
        // FAIL returns from the test, so the server has to be stopped before it.
        stop_xvfb();
        FAIL() << "Xvfb did not start";
    }
    // The system's display libraries keep some memory to the end; that is not ours.
    pid_t editor = start(dir, {}, {"DISPLAY=" + display, "LSAN_OPTIONS=detect_leaks=0"});
    // The time limit keeps an xdotool call that waits with --sync from hanging the test when its
    // window never appears.
    auto x = [&](const std::string& cmd) {
        std::string line = "cd '" + dir + "' && DISPLAY=" + display + " timeout 15 " + cmd;
        return std::system(line.c_str());
    };
    int found = x("xdotool search --sync --name '^Zone Editor$' | head -1 > win.txt");
    std::string win = slurp(dir + "/win.txt");
    while (!win.empty() && win.back() == '\n') win.pop_back();
    // The exit status of the pipeline is that of head, which succeeds even when the search finds
    // nothing. An empty win.txt is what reveals a missing window.
    bool ok = found == 0 && !win.empty();
    EXPECT_TRUE(ok) << "no window";
    if (ok) {
        // The F12 key below goes to whichever window has the focus, so the editor's must have it
        // first.
        x("xdotool windowfocus --sync " + win);
        // The 640x480 screen fills the 640x480 window at 1:1. File, then F12 while the
        // File menu shows, then Exit.
        EXPECT_EQ(x("xdotool mousemove --window " + win + " 20 26 sleep 0.3 click 1"), 0);
        // Gives the editor time to draw the open menu before the picture is taken.
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        EXPECT_EQ(x("xdotool key F12"), 0);
        // The Exit click has to wait until the picture file exists, for at most 5 seconds.
        for (int i = 0; i < 100 && !std::ifstream(dir + "/SHOT0001.PNG").good(); i++)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_EQ(x("xdotool mousemove --window " + win + " 225 26 sleep 0.3 click 1"), 0);
    }
    // This also runs when no window was found: an editor that is still going is killed after 20
    // seconds and the -2 fails the check below. The server stops only after the editor has ended.
    int status = finish(editor, 20);
    stop_xvfb();
    EXPECT_EQ(status, 0) << slurp(dir + "/err.txt");

    // What the window showed after the File click is the headless editor's screen.
    Scratch hdir_scratch("window_headless");
    const std::string& hdir = hdir_scratch.Dir;
    // The click is at the same point as in the window, so both editors have the File menu open.
    ASSERT_EQ(headless(hdir, "click 20 26\nshot file.png\n").Status, 0);
    Picture window_shot, headless_shot;
    ASSERT_TRUE(load(dir + "/SHOT0001.PNG", &window_shot));
    ASSERT_TRUE(load(hdir + "/file.png", &headless_shot));
    // Equal sizes are required before the loop, which uses one index for both pictures.
    ASSERT_EQ(window_shot.Indices.size(), headless_shot.Indices.size());
    // All but the coordinate box, which shows where each pointer came from.
    for (int y = 0; y < 480; y++)
        for (int x2 = 0; x2 < 640; x2++) {
            if (x2 >= 10 && x2 <= 179 && y >= 450 && y <= 470) continue;
            ASSERT_EQ(window_shot.Indices[y * 640 + x2], headless_shot.Indices[y * 640 + x2])
                << x2 << "," << y;
        }
}
