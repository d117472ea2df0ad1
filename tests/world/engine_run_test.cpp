// The engine program itself, headless, on zones made here: what it reports after
// loading and how it ends on bad ones.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "world_fixture.h"

namespace {

// Code is the exit status, 0 to 255, or -1 when the pipe could not be opened or the shell did not
// exit normally. Output holds standard output and standard error together.
struct EngineResult {
    int Code;
    std::string Output;
};

EngineResult run_engine(const std::string& arguments) {
    // The arguments reach the shell unquoted, so spaces split them and shell characters would act.
    // Input comes from /dev/null, so a program that reads it gets end of file instead of waiting
    // on the terminal.
    std::string command = std::string(KORVANE_PROGRAM) + " " + arguments + " </dev/null 2>&1";
    EngineResult run = {-1, ""};
    std::FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return run;
    char buffer[4096];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) run.Output.append(buffer, got);
    int status = ::pclose(pipe);
    // The status is the shell's. A program killed by a signal shows up as -1 or as the shell's own
    // code above 128, neither of which can pass for the 0 or 1 the tests expect.
    run.Code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// Each test starts with fresh tables, palette and textures in the current directory, and adds the
// zone itself. The directory is shared, so files from earlier tests may still lie there.
class EngineRun : public ::testing::Test {
  protected:
    void SetUp() override {
        test_enter_directory();
        std::vector<uint8_t> table;
        // The table is 360 sines followed by 360 cosines, one per degree, scaled by 65536. Entry
        // 90 is sin 90 = 65536, and entry 360 is cos 0 = 65536 again.
        for (int i = 0; i < 720; ++i) {
            double r = (i % 360) * M_PI / 180.0;
            auto v =
                static_cast<int32_t>(std::lround((i < 360 ? std::sin(r) : std::cos(r)) * 65536));
            // Four bytes, lowest first: 65536 becomes 00 00 01 00 and -65536 becomes 00 00 FF FF.
            for (int b = 0; b < 4; ++b) table.push_back(static_cast<uint8_t>(v >> (8 * b)));
        }
        write_file("MATH.TBL", table);
        write_palette("PALETTE.PAL");
        write_texture("WALL.TEX", 64, 64, 1, 0, 1);
        write_texture("SKY.TEX", 64, 32, 4, 6, 4);
    }
    // A square room 400 across around the start, with two floors and an object. Turned
    // a quarter counter-clockwise, every point (x, y) lies at (-y, x).
    static ZoneFile room(int16_t x = 0, int16_t y = 0, int16_t height = 64, int16_t floor = 0,
                         bool turned = false,
                         uint16_t flags = WALL_VISIBLE | WALL_TOPEDGE | WALL_BOTEDGE) {
        // The zone is returned by value with no end mark after the last chunk, so a test can
        // append words to it or patch its bytes before writing it.
        ZoneFile z;
        z.signature().player(x, y, height).chunk('T', 2).name("WALL.TEX").name("SKY.TEX");
        // The first four points are the corners. No wall ends at the fifth; its index, 4, is what
        // the object record below carries.
        const int16_t points[5][2] = {{-200, -200}, {200, -200}, {200, 200}, {-200, 200}, {50, 0}};
        z.chunk('V', 5);
        for (const auto& p : points) {
            if (turned)
                z.w(-p[1]).w(p[0]);
            else
                z.w(p[0]).w(p[1]);
        }
        z.chunk('E', 1);
        for (int i = 0; i < 22; ++i) z.w(0);
        z.chunk('F', 2).w(0).w(floor).w(0).w(-1).w(0).w(128).w(0).w(-1);
        // Each wall begins at the point where the one before it ended, and the last returns to
        // point 0, so the four close the room. A quarter turn moves the points but leaves this
        // order alone.
        const int ends[4][2] = {{0, 3}, {3, 2}, {2, 1}, {1, 0}};
        z.chunk('W', 4);
        for (auto& e : ends)
            z.w(flags).w(e[0]).w(e[1]).w(128).w(0).w(0).w(400).w(0).w(-1).w(1).w(0);
        z.chunk('O', 1).w(0).w(4).w(0).w(0).w(1);
        return z;
    }
};

TEST_F(EngineRun, ReportsWhatItLoaded) {
    write_file("KORVANE.ZON", room().Bytes);
    // The frame count makes the run end by itself, and the last check below expects that same
    // number back.
    EngineResult run = run_engine("--headless --frames 5");
    EXPECT_EQ(run.Code, 0) << run.Output;
    // One string covers the whole block, so a changed count, order or column spacing fails the
    // test.
    EXPECT_NE(run.Output.find("allocating memory... OK\nLoaded:\n"
                              "       Textures: 2\n       Effects:  1\n       Points:   5\n"
                              "       Floors:   2\n       Walls:    4\n       Objects:  1\n"),
              std::string::npos)
        << run.Output;
    EXPECT_NE(run.Output.find("Total frames: 5"), std::string::npos) << run.Output;
}

TEST_F(EngineRun, RefusesBadZonesWithExitCode1) {
    ZoneFile unknown_tag = room();
    // The stray word follows the last complete chunk, so all that comes before it is well formed.
    unknown_tag.w('Q');
    ZoneFile wild_point = room();
    // The sum counts the words before the first wall's first end: signature, player, then each
    // chunk's tag and count with its records, and last the wall's flags. That makes 81 words, so
    // byte 162, the low byte. Point 9 does not exist among five. Any change to the layout of
    // room() must be followed here.
    wild_point.Bytes[2 * (1 + 13 + 2 + 16 + 2 + 10 + 2 + 22 + 2 + 8 + 2 + 1)] = 9; // Point1
    for (const ZoneFile& z : {unknown_tag, wild_point}) {
        write_file("KORVANE.ZON", z.Bytes);
        EngineResult run = run_engine("--headless --frames 5");
        EXPECT_EQ(run.Code, 1) << run.Output;
        EXPECT_NE(run.Output.find("allocating memory... Bad zone file format!\n"),
                  std::string::npos)
            << run.Output;
        // No frame total may appear: a refused zone has to stop the program before it reports a
        // finished run.
        EXPECT_EQ(run.Output.find("Total frames"), std::string::npos) << run.Output;
    }
}

TEST_F(EngineRun, MissingFilesEndWithTheirMessage) {
    write_file("KORVANE.ZON", room().Bytes);
    ::unlink("SKY.TEX");
    // The zone still names SKY.TEX, so the loader asks for a file that SetUp wrote and this test
    // has removed.
    EngineResult run = run_engine("--headless --frames 5");
    EXPECT_EQ(run.Code, 1);
    EXPECT_NE(run.Output.find("\nCannot open TEX file\nSKY.TEX"), std::string::npos) << run.Output;
    ::unlink("KORVANE.ZON");
    // SKY.TEX is still absent, so this message also shows that the zone is looked for before its
    // textures.
    run = run_engine("--headless --frames 5");
    EXPECT_EQ(run.Code, 1);
    EXPECT_NE(run.Output.find("There is no KORVANE.ZON in "), std::string::npos) << run.Output;
}

// A file that cannot be opened gives an empty vector, just as an empty file does. Two missing
// pictures would therefore compare equal, so a comparison needs one side known to exist.
std::vector<uint8_t> file_bytes(const std::string& name) {
    std::vector<uint8_t> bytes;
    std::FILE* f = std::fopen(name.c_str(), "rb");
    if (f == nullptr) return bytes;
    // c is an int so that a byte of 0xFF stays distinct from EOF.
    int c;
    while ((c = std::fgetc(f)) != EOF) bytes.push_back(static_cast<uint8_t>(c));
    std::fclose(f);
    return bytes;
}

// --zone and --start: the same pictures as the zone saved with that start, its textures
// and palette from the zone's directory, MATH.TBL from the current one.
TEST_F(EngineRun, ZoneAndStartOptionsShowTheZoneSavedWithThatStart) {
    // Asks for pictures of frames 1 and 3, named for example saved1.png and saved3.png. The
    // leading space lets the result be joined straight onto other options.
    auto shots = [](const std::string& name) {
        return " --headless --frames 3 --shot 1:" + name + "1.png --shot 3:" + name + "3.png";
    };
    // The saved start: eye 64 above the floor at 40, at (60, -30).
    write_file("KORVANE.ZON", room(60, -30, 104, 40).Bytes);
    ASSERT_EQ(run_engine(shots("saved")).Code, 0);
    ::mkdir("play", 0755);
    ::mkdir("elsewhere", 0755);
    for (const char* name : {"WALL.TEX", "SKY.TEX", "PALETTE.PAL"})
        write_file(std::string("play/") + name, file_bytes(name));
    // This directory gets the table alone, so a run from here can find textures and palette only
    // beside the zone.
    write_file("elsewhere/MATH.TBL", file_bytes("MATH.TBL"));
    // This zone's own start is at (0, 0) with its eye at 64, just 24 above the floor at 40. The
    // pictures can match only if --start takes the height from the floor: 40 + 64 = 104.
    write_file("play/TEST.ZON", room(0, 0, 64, 40).Bytes);

    EngineResult run = run_engine("--zone play/TEST.ZON --start 60,-30" + shots("start"));
    ASSERT_EQ(run.Code, 0) << run.Output;
    EXPECT_NE(run.Output.find("Loading zone play/TEST.ZON and"), std::string::npos);
    // Guards the comparisons below, which would also hold if neither run had written a picture.
    ASSERT_FALSE(file_bytes("saved1.png").empty());
    EXPECT_EQ(file_bytes("start1.png"), file_bytes("saved1.png")) << "frame 1";
    EXPECT_EQ(file_bytes("start3.png"), file_bytes("saved3.png")) << "frame 3";

    // From another directory: the textures come from beside the zone.
    std::string there = "cd elsewhere && " + std::string(KORVANE_PROGRAM) +
                        " --zone ../play/TEST.ZON --start 60,-30" + shots("start") +
                        " </dev/null >/dev/null 2>&1";
    // The cd affects only the shell started here. The picture's name is relative, so it lands in
    // elsewhere and does not replace the earlier start3.png.
    ASSERT_EQ(std::system(there.c_str()), 0);
    EXPECT_EQ(file_bytes("elsewhere/start3.png"), file_bytes("saved3.png"));

    // A directory without MATH.TBL: with --zone the program's own table serves.
    ::mkdir("bare", 0755);
    // Returns the raw status from system, not an exit code, so it is good only for comparing with
    // 0.
    auto in_bare = [](const std::string& arguments) {
        return std::system(("cd bare && " + std::string(KORVANE_PROGRAM) + " " + arguments +
                            " --headless --frames 2 </dev/null >/dev/null 2>&1")
                               .c_str());
    };
    EXPECT_EQ(in_bare("--zone ../play/TEST.ZON"), 0);
    write_file("bare/KORVANE.ZON", room().Bytes);
    EXPECT_NE(in_bare(""), 0); // the classic run reads MATH.TBL from here only

    // Without --start the zone's own start is shown: another picture.
    run = run_engine("--zone play/TEST.ZON --headless --frames 3 --shot 3:own.png");
    ASSERT_EQ(run.Code, 0) << run.Output;
    EXPECT_NE(file_bytes("own.png"), file_bytes("saved3.png"));
}

TEST_F(EngineRun, StartAngleTurnsTheView) {
    // Facing north in the room equals facing east in the room turned a quarter.
    write_file("KORVANE.ZON", room(0, 0, 64, 0, true).Bytes);
    ASSERT_EQ(run_engine("--headless --frames 2 --shot 2:turned.png").Code, 0);
    write_file("STRAIGHT.ZON", room().Bytes);
    // The start is the centre of the quarter turn and the floor is at 0, so position and eye
    // height equal those saved in the turned zone. Only the angle is left to make the difference.
    EngineResult run =
        run_engine("--zone STRAIGHT.ZON --start 0,0,90 --headless --frames 2 --shot 2:north.png");
    ASSERT_EQ(run.Code, 0) << run.Output;
    EXPECT_EQ(file_bytes("north.png"), file_bytes("turned.png"));
    // Without an angle the view must not turn. The object is at (50, 0) here but at (0, 50) in the
    // turned room, so equal pictures would mean the angle has no effect.
    run = run_engine("--zone STRAIGHT.ZON --start 0,0 --headless --frames 2 --shot 2:east.png");
    ASSERT_EQ(run.Code, 0) << run.Output;
    EXPECT_NE(file_bytes("east.png"), file_bytes("turned.png"));
}

TEST_F(EngineRun, StartAndZoneOptionsRefuseWhatCannotBe) {
    // Walls without BotEdge give no floor anywhere.
    write_file("KORVANE.ZON", room(0, 0, 64, 0, false, WALL_VISIBLE | WALL_TOPEDGE).Bytes);
    EngineResult run = run_engine("--start 10,0 --headless --frames 2");
    EXPECT_EQ(run.Code, 1);
    EXPECT_NE(run.Output.find("allocating memory... No floor under the start point!\n"),
              std::string::npos)
        << run.Output;
    EXPECT_EQ(run.Output.find("Total frames"), std::string::npos) << run.Output;

    // The floor is needed only to place a start given by option; the same zone runs when its saved
    // height is used.
    EXPECT_EQ(run_engine("--headless --frames 2").Code, 0) << "the zone's own start";

    run = run_engine("--zone NOSUCH.ZON --headless --frames 2");
    EXPECT_EQ(run.Code, 1);
    EXPECT_NE(
        run.Output.find("Loading zone NOSUCH.ZON and allocating memory... Cannot open zone file!"),
        std::string::npos)
        << run.Output;

    // A wrong number of parts is reported with the whole value, a bad part with that part alone,
    // so "0,,0" complains about ''. Coordinates must fit 16 signed bits, and angles stop at 359
    // because 360 would repeat 0.
    const struct {
        const char* Value;
        const char* Message;
    } bad[] = {
        {"1", "--start needs X,Y or X,Y,ANGLE, not '1'"},
        {"1,2,3,4", "--start needs X,Y or X,Y,ANGLE, not '1,2,3,4'"},
        {"a,2", "--start needs a whole number from -32768 to 32767, not 'a'"},
        {"40000,0", "--start needs a whole number from -32768 to 32767, not '40000'"},
        {"0,,0", "--start needs a whole number from -32768 to 32767, not ''"},
        {"0,0,360", "--start needs a whole number from 0 to 359, not '360'"},
        {"0,0,-1", "--start needs a whole number from 0 to 359, not '-1'"},
    };
    for (const auto& c : bad) {
        run = run_engine(std::string("--headless --frames 2 --start ") + c.Value);
        EXPECT_EQ(run.Code, 1) << c.Value;
        // Searching backwards from position 0 can match only at the very start, so this is a
        // starts-with test: nothing may be printed before the message, though more may follow.
        EXPECT_EQ(
            run.Output.rfind(std::string("korvane: ") + c.Message + "; try 'korvane --help'\n", 0),
            0u)
            << run.Output;
    }
}

} // namespace
