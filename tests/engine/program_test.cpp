// korvane run as a user runs it: in a directory of its own, with no standard input.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "engine_fixture.h"
#include "support/files.h"

namespace fs = std::filesystem;

namespace {

// Set by the first add_data() and shared by the tests of this process; -1 means not measured yet.
// report() reads it, so add_data() has to run first.
int32_t Zone = -1; // heap bytes the empty zone takes

// What one run left behind. Code is the exit status, or -1 when the shell did not exit normally.
struct Outcome {
    int Code;
    std::string Out, Err;
};

// Ends without a line break because the next text, OK or the message that ends the run, goes on
// the same line.
const std::string BANNER = " Korvane version 0.45                \n"
                           "Extended memory total: 16384K\n"
                           "\n"
                           "Loading zone KORVANE.ZON and allocating memory... ";

// What follows the banner once the empty zone has loaded, up to the prompt. The memory figure is
// worked out from the heap's size, the startup buffers and Zone.
std::string report() {
    return "OK\n"
           "Loaded:\n"
           "       Textures: 0\n"
           "       Effects:  0\n"
           "       Points:   0\n"
           "       Floors:   0\n"
           "       Walls:    0\n"
           "       Objects:  0\n"
           "\n"
           "Extended memory available: " +
           available_kilobytes(Zone) +
           "\n"
           "\n"
           "\n"
           "Press a key to run demo (ESC to exit) ...\n";
}

std::string frames_end(int frames) {
    return "Total frames: " + std::to_string(frames) + "\n\nSee you later ... \n";
}

// Gives each test a directory of its own; a test puts files there, calls run() and compares exit
// code, output and files.
class Program : public ::testing::Test {
  protected:
    TempDir Made{"korvane-program"};
    // Members are initialised in the order they are declared, so Made has to stay above this line.
    const fs::path Directory = Made.path();

    void add_data() {
        fs::copy_file(KORVANE_MATH_TABLE, Directory / "MATH.TBL");
        write_empty_zone(Directory);
        write_palette(Directory);
        if (Zone < 0) { // measured once, in this process, on the same zone
            // zone_bytes() opens the zone by its bare name, so the process has to stand in
            // Directory while it measures. The old directory is restored afterwards.
            fs::path previous = fs::current_path();
            fs::current_path(Directory);
            HostConfig config;
            config.Backend = HOST_HEADLESS;
            host_open(config);
            text_init();
            Zone = zone_bytes();
            host_close();
            fs::current_path(previous);
        }
    }
    Outcome run(const std::string& arguments) {
        // The empty display variables keep a window from opening, and XDG_CONFIG_HOME points into
        // the directory, so the settings of whoever runs the tests play no part. The shell splits
        // arguments into words. A run that hangs is stopped after 60 seconds and shows timeout's
        // exit code, 124.
        std::string command = "cd '" + Directory.string() +
                              "' && DISPLAY= WAYLAND_DISPLAY= XDG_CONFIG_HOME='" +
                              (Directory / "xdg").string() + "' timeout 60 '" KORVANE_PROGRAM "' " +
                              arguments + " >.out 2>.err </dev/null";
        int status = std::system(command.c_str());
        Outcome result;
        result.Code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        result.Out = read_file(Directory / ".out");
        result.Err = read_file(Directory / ".err");
        fs::remove(Directory / ".out");
        fs::remove(Directory / ".err");
        return result;
    }
};

} // namespace

// Puts the files in place one at a time, so that each run stops at the next thing it needs. The
// first run has neither zone nor math table and complains of the zone, so the zone is looked for
// before the table is opened.
TEST_F(Program, EndsWithTheMessageOfEachMissingFile) {
    // No zone here (and none installed beside the program): where it looked, and what to do.
    Outcome run1 = run("--headless");
    EXPECT_EQ(run1.Code, 1);
    EXPECT_EQ(run1.Out, BANNER + "There is no KORVANE.ZON in " + Directory.string() +
                            ": run korvane where a zone is, or name one with --zone FILE "
                            "(make demo builds the demo and runs it)\n");
    EXPECT_EQ(run1.Err, "");

    write_empty_zone(Directory);
    Outcome run2 = run("--headless");
    EXPECT_EQ(run2.Code, 1);
    EXPECT_EQ(run2.Out, BANNER + "Cannot open MATH file\n");

    fs::copy_file(KORVANE_MATH_TABLE, Directory / "math.tbl"); // found by its DOS name
    fs::remove(Directory / "KORVANE.ZON");
    // A KORVANE.ZON that is there but cannot be read as a file is not "no zone".
    fs::create_directory(Directory / "KORVANE.ZON");
    Outcome directory = run("--headless");
    EXPECT_EQ(directory.Code, 1);
    EXPECT_EQ(directory.Out, BANNER + "Cannot open zone file!\n");
    fs::remove(Directory / "KORVANE.ZON");
    // A zone named on the command line gets the plain message and not the first run's advice,
    // though it does not exist either.
    Outcome run3 = run("--headless --frames 3 --zone NONE.ZON");
    EXPECT_EQ(run3.Code, 1);
    std::string banner = BANNER;
    // 11 is the length of KORVANE.ZON.
    banner.replace(banner.find("KORVANE.ZON"), 11, "NONE.ZON");
    EXPECT_EQ(run3.Out, banner + "Cannot open zone file!\n");
}

// With neither frames nor a script there is no key to offer, and the prompt gets Escape. That is a
// normal end: code 0 and no frame count.
TEST_F(Program, EscapeAtThePromptEndsWithCodeZero) {
    add_data();
    Outcome result = run("--headless");
    EXPECT_EQ(result.Code, 0);
    EXPECT_EQ(result.Out, BANNER + report());
    EXPECT_EQ(result.Err, "");
}

TEST_F(Program, RunsTheScriptedFramesAndReportsThem) {
    add_data();
    Outcome result = run("--headless --frames 5");
    EXPECT_EQ(result.Code, 0);
    EXPECT_EQ(result.Out, BANNER + report() + frames_end(5));

    // The last scripted event belongs to pass 4 and the expected count is 5: the run goes one pass
    // beyond its script.
    write_file(Directory / "walk.txt", "prompt Enter\n2 down Up\n4 up Up\n4 shot four.png\n");
    result = run("--headless --script walk.txt --shot 2:two.png");
    EXPECT_EQ(result.Code, 0);
    EXPECT_EQ(result.Out, BANNER + report() + frames_end(5));
    EXPECT_TRUE(fs::exists(Directory / "two.png"));
    EXPECT_TRUE(fs::exists(Directory / "four.png"));

    // Escape ends the run at the prompt, so pass 5 is never reached and no frame count is
    // expected.
    write_file(Directory / "esc.txt", "prompt Escape\n5 quit\n");
    result = run("--headless --script esc.txt");
    EXPECT_EQ(result.Code, 0);
    EXPECT_EQ(result.Out, BANNER + report());
}

// --frame-crc into a file that fills up (a file size limit stands for a full disk): the run
// fails naming the file, and no file with part of the lines is left to pass for a shorter
// run's. A device is written to but never removed.
TEST_F(Program, FrameChecksumsThatCannotBeWrittenLeaveNoPartFile) {
    add_data();
    // Not done through run(), because the trap and the limit have to be set in the shell that
    // starts the program. With XFSZ ignored, a write past the limit returns an error instead of
    // killing the process, so the program can report it. The limit holds for .out and .err too.
    std::string command =
        "cd '" + Directory.string() +
        "' && trap '' XFSZ && ulimit -f 2 && DISPLAY= timeout 60 '" KORVANE_PROGRAM
        "' --headless --no-config --frames 400 --frame-crc crc.txt "
        ">.out 2>.err </dev/null";
    int status = std::system(command.c_str());
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 1);
    EXPECT_EQ(read_file(Directory / ".err"),
              "korvane: cannot write the frame checksums to crc.txt\n");
    EXPECT_FALSE(fs::exists(Directory / "crc.txt"));
    // Writes to /dev/full fail for want of space. The last check makes sure that the clean-up
    // after the failure has left the device in place.
    if (fs::exists("/dev/full")) {
        Outcome full = run("--headless --no-config --frames 2 --frame-crc /dev/full");
        EXPECT_EQ(full.Code, 1);
        EXPECT_EQ(full.Err, "korvane: cannot write the frame checksums to /dev/full\n");
        EXPECT_TRUE(fs::is_character_file("/dev/full"));
    }
}

// The banner's figures at larger screens: 320 x 200 is the run without the options; at 4x
// 16:9 the heap gives the larger buffers too (VLines 4 x 13,926, HLines 6 x 800, Pix
// 1704 x 800, the columns' ray slopes 4 x 1704), so "available" shows that much less.
TEST_F(Program, TheBannerCountsTheLargerScreensBuffers) {
    add_data();
    Outcome classic = run("--headless --frames 2 --hires 1 --wide 4:3");
    EXPECT_EQ(classic.Code, 0);
    EXPECT_EQ(classic.Out, BANNER + report() + frames_end(2));
    Outcome large = run("--headless --frames 2 --hires 4 --wide 16:9");
    EXPECT_EQ(large.Code, 0);
    // Each bracket is the large buffer less the classic one already in STARTUP_BYTES; the slopes
    // have no part there and count in full. That is 45464 + 3600 + 1299200 + 6816 = 1355080 bytes,
    // about 1323K.
    const int32_t more = (4 * 13926 - 10240) + (6 * 800 - 1200) + (1704 * 800 - 64000) + 4 * 1704;
    std::string want = report();
    const std::string line = "Extended memory available: ";
    const size_t at = want.find(line) + line.size();
    // The search for K starts at the figure, since the OK that opens the report has one too. The
    // sum is shifted once, as subtracting rounded figures could be 1K off.
    want.replace(at, want.find('K', at) - at,
                 std::to_string((HEAP_BYTES - STARTUP_BYTES - Zone - more) >> 10));
    EXPECT_EQ(large.Out, BANNER + want + frames_end(2));
}

TEST_F(Program, RecordingReplaysToTheSameRun) {
    add_data();
    write_file(Directory / "live.txt",
               "prompt Space\n2 down Up\n3 mouse 40 -8 1\n3 down 4B\n4 up Up\n5 mouse 0 0\n"
               "6 shot a.png\n7 down Escape\n");
    Outcome live = run("--headless --script live.txt --record rec.txt");
    ASSERT_EQ(live.Code, 0) << live.Err;
    std::string recorded = read_file(Directory / "rec.txt");
    // The recording holds input only: the shot of pass 6 is not in it, and the mouse buttons left
    // out at pass 5 are written as 0.
    EXPECT_EQ(recorded, "# korvane input recording\n"
                        "prompt Space\n"
                        "2 down Up\n"
                        "3 mouse 40 -8 1\n"
                        "3 down 4B\n"
                        "4 up Up\n"
                        "5 mouse 0 0 0\n"
                        "7 down Escape\n");
    // The shot has to be asked for again here. Equal image files at pass 6 mean that the replay
    // drew the same picture.
    Outcome replay = run("--headless --script rec.txt --shot 6:b.png");
    EXPECT_EQ(replay.Code, 0);
    EXPECT_EQ(replay.Out, live.Out);
    EXPECT_EQ(read_file(Directory / "a.png"), read_file(Directory / "b.png"));
}

TEST_F(Program, BenchPrintsItsSummary) {
    add_data();
    Outcome result = run("--headless --frames 20 --bench");
    EXPECT_EQ(result.Code, 0);
    // Timings differ from run to run, so only the words around them are checked; the output before
    // them must match to the byte.
    std::string last = result.Out.substr(result.Out.rfind("Bench:"));
    EXPECT_EQ(result.Out.substr(0, result.Out.size() - last.size()),
              BANNER + report() + frames_end(20));
    EXPECT_EQ(last.rfind("Bench: 20 frames in ", 0), 0u) << last;
    EXPECT_NE(last.find(" frames/s, "), std::string::npos) << last;
    EXPECT_NE(last.find(" ns per pixel, "), std::string::npos) << last;
    EXPECT_NE(last.find(" ns per drawn pixel\n"), std::string::npos) << last;
}

TEST_F(Program, RefusesBadCommandLinesAndScripts) {
    add_data();
    struct Case {
        const char* Arguments;
        const char* Error; // first line on standard error
    };
#define TRY "; try 'korvane --help'"
    // A shot at 3.4 needs --smooth 5 or more, so the highest part, 999, goes with the highest
    // --smooth, 1000. Errors in the command line end with TRY; those about a script or the
    // recording file do not. All come before the banner, so standard output stays empty.
    const Case cases[] = {
        {"--headless --frames 0",
         "korvane: --frames needs a whole number from 1 to 2147483647, not '0'" TRY},
        {"--headless --frames", "korvane: --frames needs a value" TRY},
        {"--headless --shot 3", "korvane: --shot needs N:FILE.png, not '3'" TRY},
        {"--headless --shot x:a.png",
         "korvane: --shot needs a whole number from 1 to 2147483647, not 'x'" TRY},
        {"--headless --fps -1", "korvane: --fps needs a whole number from 0 to 1000, not '-1'" TRY},
        {"--headless --smooth 0",
         "korvane: --smooth needs a whole number from 1 to 1000, not '0'" TRY},
        {"--headless --shot 3.1:a.png", "korvane: --shot 3.1 needs --smooth N with N above 1" TRY},
        {"--headless --smooth 4 --shot 3.4:a.png",
         "korvane: --shot 3.4 needs --smooth N with N above 4" TRY},
        {"--headless --smooth 4 --shot 3.0:a.png",
         "korvane: --shot needs a whole number from 1 to 999, not '0'" TRY},
        {"--headless --hires 5", "korvane: --hires needs a whole number from 1 to 4, not '5'" TRY},
        {"--headless --wide 5:4", "korvane: --wide needs 4:3, 16:10, 16:9 or 21:9, not '5:4'" TRY},
        {"--bogus", "korvane: unknown option '--bogus'" TRY},
        {"--headless KORVANE.ZON",
         "korvane: 'KORVANE.ZON' is no option (a zone is named with --zone FILE)" TRY},
        {"--headless --frames=3",
         "korvane: unknown option '--frames=3' (an option's value follows it as a word of its "
         "own: --frames 3)" TRY},
        {"--headless --scale big",
         "korvane: --scale needs nearest, integer or sharp, not 'big'" TRY},
        {"--headless --shot-scale 9",
         "korvane: --shot-scale needs a whole number from 1 to 8, not '9'" TRY},
        {"--headless --script missing.txt", "korvane: cannot open script missing.txt"},
        {"--headless --script bad.txt", "korvane: bad.txt:2: unknown key 'Hyper'"},
        {"--headless --record no/such/dir/rec.txt", "korvane: cannot write no/such/dir/rec.txt"},
    };
    write_file(Directory / "bad.txt", "prompt Space\n3 down Hyper\n");
    for (const Case& c : cases) {
        Outcome result = run(c.Arguments);
        EXPECT_EQ(result.Code, 1) << c.Arguments;
        EXPECT_EQ(result.Out, "") << c.Arguments;
        EXPECT_EQ(result.Err, std::string(c.Error) + "\n") << c.Arguments; // one line
    }
#undef TRY
    // A screenshot the run was asked for that cannot be written fails the run, after it
    // has run (the banner is out), naming the file.
    Outcome shot = run("--headless --frames 3 --shot 2:no/such/dir/shot.png");
    EXPECT_EQ(shot.Code, 1);
    // The count of 3 shows that the failed shot of pass 2 did not cut the run short.
    EXPECT_NE(shot.Out.find("Total frames: 3"), std::string::npos);
    EXPECT_EQ(shot.Err, "korvane: cannot write no/such/dir/shot.png\n");
    Outcome help = run("--help");
    EXPECT_EQ(help.Code, 0);
    EXPECT_EQ(help.Out.rfind("Usage: korvane [--headless]", 0), 0u);
    Outcome version = run("--version");
    EXPECT_EQ(version.Code, 0);
    EXPECT_EQ(version.Out, "korvane 0.45\n");
}

// No --headless here, and run() has emptied both variables that name a display. The data is in
// place, so it cannot be the cause.
TEST_F(Program, WithoutADisplayTheWindowSaysSo) {
    add_data();
    Outcome result = run("");
    EXPECT_EQ(result.Code, 1);
    EXPECT_EQ(result.Out, "");
    EXPECT_NE(result.Err.find("--headless"), std::string::npos) << result.Err;
    EXPECT_EQ(result.Err.find('\n'), result.Err.size() - 1) << result.Err; // one line
}

TEST_F(Program, ConfigFilesAreReadAndEveryBadLineStopsIt) {
    add_data();
    fs::create_directories(Directory / "xdg" / "korvane");
    std::string user = (Directory / "xdg/korvane/korvane.cfg").string();
    // The command line over the current directory's file over the user's.
    write_file(user, "shot-scale = 3\n");
    write_file(Directory / "korvane.cfg", "shot-scale = 2\nmouse-turn = proportional\n");
    // Bytes 16 to 19 of a PNG hold the width, high byte first; the lower two are enough below
    // 65536. A width of 640 is 02 80, and the cast matters there, since a signed char would read
    // 80 as -128. A file too short for the header gives -1.
    auto width = [&](const std::string& file) {
        std::string png = read_file(Directory / file);
        return png.size() < 24 ? -1 : (uint8_t(png[18]) << 8) | uint8_t(png[19]);
    };
    // One layer changes at a time: with both files the nearer one gives 320 * 2, the command
    // line's 1 beats it, and with that file gone the user's 3 gives 960.
    ASSERT_EQ(run("--headless --shot 1:a.png").Code, 0);
    EXPECT_EQ(width("a.png"), 640);
    ASSERT_EQ(run("--headless --shot 1:b.png --shot-scale 1").Code, 0);
    EXPECT_EQ(width("b.png"), 320);
    fs::remove(Directory / "korvane.cfg");
    ASSERT_EQ(run("--headless --shot 1:c.png").Code, 0);
    EXPECT_EQ(width("c.png"), 960);
    // The screen's size and shape from the config are the window's: a headless run draws
    // 320 x 200 unless its command line asks, and a screenshot is the screen's own size
    // (times shot-scale, at the pixel shape of 4:3).
    auto height = [&](const std::string& file) {
        std::string png = read_file(Directory / file);
        return png.size() < 24 ? -1 : (uint8_t(png[22]) << 8) | uint8_t(png[23]);
    };
    write_file(Directory / "korvane.cfg", "hires = 2\nwide = 21:9\n");
    // The user's file still says shot-scale = 3, hence the explicit 1.
    ASSERT_EQ(run("--headless --shot 1:f.png --shot-scale 1").Code, 0);
    EXPECT_EQ(width("f.png"), 320);
    EXPECT_EQ(height("f.png"), 200);
    ASSERT_EQ(run("--headless --shot 1:g.png --shot-scale 1 --hires 3 --wide 16:9").Code, 0);
    EXPECT_EQ(width("g.png"), 1278);
    EXPECT_EQ(height("g.png"), 600);
    // At scale 2 the 384 x 200 screen becomes 768 x 480 and not 768 x 400: the lines are also
    // stretched by 1.2, which makes 320 x 200 a 4:3 picture. The shots at scale 1 above are not
    // stretched.
    ASSERT_EQ(run("--headless --shot 1:h.png --shot-scale 2 --wide 16:10").Code, 0);
    EXPECT_EQ(width("h.png"), 768);
    EXPECT_EQ(height("h.png"), 480);
    fs::remove(Directory / "korvane.cfg");

    // A line it cannot use: one line naming file and line, exit code 1, nothing run.
    write_file(Directory / "korvane.cfg", "# mine\nscale = huge\n");
    Outcome bad = run("--headless --frames 3");
    EXPECT_EQ(bad.Code, 1);
    EXPECT_EQ(bad.Out, "");
    EXPECT_EQ(bad.Err,
              "korvane: korvane.cfg:2: scale needs nearest, integer or sharp, not 'huge'\n");
    // The bad file is still there; --no-config leaves it unread.
    EXPECT_EQ(run("--headless --frames 3 --no-config").Code, 0);
    // --help still helps.
    EXPECT_EQ(run("--help").Code, 0);

    // --write-config writes the user's file with every default, and keeps one that is there.
    fs::remove(Directory / "korvane.cfg");
    Outcome refused = run("--write-config");
    EXPECT_EQ(refused.Code, 1);
    EXPECT_EQ(refused.Err, "korvane: " + user + " exists (--force replaces it)\n");
    EXPECT_EQ(read_file(user), "shot-scale = 3\n");
    Outcome forced = run("--write-config --force");
    EXPECT_EQ(forced.Code, 0) << forced.Err;
    EXPECT_EQ(forced.Out, "Wrote " + user + "\n");
    // A 1 where the file had 3 shows that the old contents are gone.
    EXPECT_NE(read_file(user).find("\nshot-scale = 1\n"), std::string::npos);
    EXPECT_EQ(run("--force").Err,
              "korvane: --force goes with --write-config; try 'korvane --help'\n");
    // With the defaults the run is the run without any file.
    ASSERT_EQ(run("--headless --shot 2:d.png").Code, 0);
    ASSERT_EQ(run("--headless --shot 2:e.png --no-config").Code, 0);
    EXPECT_EQ(read_file(Directory / "d.png"), read_file(Directory / "e.png"));
}

TEST_F(Program, F1AtThePromptShowsTheKeysAsBound) {
    add_data();
    fs::create_directories(Directory / "xdg" / "korvane");
    write_file(Directory / "xdg/korvane/korvane.cfg", "key-forward = I Kp8\nkey-jump = none\n");
    // F1 opens the list of keys, Enter leaves it and Space starts the demo.
    write_file(Directory / "keys.txt", "prompt F1 Enter Space\n3 quit\n");
    Outcome result = run("--headless --script keys.txt --record rec.txt");
    EXPECT_EQ(result.Code, 0) << result.Err;
    std::string keys = BANNER + report() + " Korvane keys";
    EXPECT_EQ(result.Out.rfind(keys, 0), 0u) << result.Out;
    EXPECT_NE(result.Out.find("\n  I Kp8                 walk forward\n"), std::string::npos)
        << result.Out;
    EXPECT_NE(result.Out.find("\n  none                  jump\n"), std::string::npos);
    EXPECT_NE(result.Out.find("\n  LAlt RAlt             held: the turn keys"), std::string::npos);
    // Then the prompt again, and the run.
    EXPECT_NE(result.Out.find("Press a key to return ...\n\n\nPress a key to run demo (ESC to "
                              "exit) ...\nTotal frames: 3"),
              std::string::npos)
        << result.Out;
    // F1 is recorded as its code, 3B, and quit as the Escape key that ends the run.
    EXPECT_EQ(read_file(Directory / "rec.txt"),
              "# korvane input recording\nprompt 3B Enter Space\n3 down Escape\n");
    // Keys used up at the prompt, headless: Escape, which leaves the screen, then ends.
    write_file(Directory / "only.txt", "prompt F1\n");
    Outcome ended = run("--headless --script only.txt");
    EXPECT_EQ(ended.Code, 0);
    EXPECT_EQ(ended.Out.find("Total frames"), std::string::npos);
}
