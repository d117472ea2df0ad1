// The engine program itself, headless, on zones made here: what it reports after
// loading and how it ends on bad ones.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "test_platform.h"

namespace {

struct EngineResult {
    // The exit status, or -1 when the pipe could not be opened or the command did not exit
    // normally, so that neither passes for a refusal with code 1.
    int Code;
    std::string Output;
};

// Runs the program through the shell in the tests' directory, which the child process inherits, so
// relative file names lead to what SetUp wrote. Both output streams come back in one string, and a
// read of standard input meets its end at once.
EngineResult run_engine(const std::string& arguments) {
    std::string command = std::string(KORVANE_PROGRAM) + " " + arguments + " </dev/null 2>&1";
    EngineResult run = {-1, ""};
    std::FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return run;
    char buffer[4096];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) run.Output.append(buffer, got);
    // The pipe is read to its end before this call waits for the program; a program with more
    // output than the pipe holds would otherwise block.
    int status = ::pclose(pipe);
    run.Code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

class EngineRun : public ::testing::Test {
  protected:
    void SetUp() override {
        test_enter_directory();
        std::vector<uint8_t> table;
        // Entries 0 to 359 are sines and 360 to 719 cosines of whole degrees in 16.16 fixed point,
        // low byte first. Entry 90 is sin 90 = 65536, stored as 0, 0, 1, 0; entry 360 is cos 0,
        // with the same bytes.
        for (int i = 0; i < 720; ++i) {
            double r = (i % 360) * M_PI / 180.0;
            auto v =
                static_cast<int32_t>(std::lround((i < 360 ? std::sin(r) : std::cos(r)) * 65536));
            for (int b = 0; b < 4; ++b) table.push_back(static_cast<uint8_t>(v >> (8 * b)));
        }
        write_file("MATH.TBL", table);
        write_palette("PALETTE.PAL");
        write_texture("WALL.TEX", 64, 64, 1, 0, 1);
        write_texture("SKY.TEX", 64, 32, 4, 6, 4);
    }
    // A square room 400 across around the start, with two floors and an object.
    static ZoneFile room() {
        ZoneFile z;
        z.signature().player(0, 0, 64).chunk('T', 2).name("WALL.TEX").name("SKY.TEX");
        // The first four points are the corners; the fifth, (50,0), carries the object.
        z.chunk('V', 5).w(-200).w(-200).w(200).w(-200).w(200).w(200).w(-200).w(200).w(50).w(0);
        z.chunk('E', 1);
        for (int i = 0; i < 22; ++i) z.w(0);
        z.chunk('F', 2).w(0).w(0).w(0).w(-1).w(0).w(128).w(0).w(-1);
        // The walls run 0-3-2-1-0, a closed loop. Their length goes in as two words, low word 0
        // and then 400, which makes 400 in 16.16.
        const int ends[4][2] = {{0, 3}, {3, 2}, {2, 1}, {1, 0}};
        z.chunk('W', 4);
        for (auto& e : ends)
            z.w(WALL_VISIBLE | WALL_TOPEDGE | WALL_BOTEDGE)
                .w(e[0])
                .w(e[1])
                .w(128)
                .w(0)
                .w(0)
                .w(400)
                .w(0)
                .w(-1)
                .w(1)
                .w(0);
        z.chunk('O', 1).w(0).w(4).w(0).w(0).w(1);
        return z;
    }
};

TEST_F(EngineRun, ReportsWhatItLoaded) {
    write_file("KORVANE.ZON", room().Bytes);
    EngineResult run = run_engine("--headless --frames 5");
    EXPECT_EQ(run.Code, 0) << run.Output;
    EXPECT_NE(run.Output.find("allocating memory... OK\nLoaded:\n"
                              "       Textures: 2\n       Effects:  1\n       Points:   5\n"
                              "       Floors:   2\n       Walls:    4\n       Objects:  1\n"),
              std::string::npos)
        << run.Output;
    EXPECT_NE(run.Output.find("Total frames: 5"), std::string::npos) << run.Output;
}

TEST_F(EngineRun, RefusesBadZonesWithExitCode1) {
    ZoneFile unknown_tag = room();
    unknown_tag.w('Q');
    ZoneFile wild_point = room();
    // The sum counts the words before this field: 81, so byte 162 becomes 9 in a room with five
    // points.
    wild_point.Bytes[2 * (1 + 13 + 2 + 16 + 2 + 10 + 2 + 22 + 2 + 8 + 2 + 1)] = 9; // Point1
    for (const ZoneFile& z : {unknown_tag, wild_point}) {
        write_file("KORVANE.ZON", z.Bytes);
        EngineResult run = run_engine("--headless --frames 5");
        EXPECT_EQ(run.Code, 1) << run.Output;
        EXPECT_NE(run.Output.find("allocating memory... Bad zone file format!\n"),
                  std::string::npos)
            << run.Output;
        EXPECT_EQ(run.Output.find("Total frames"), std::string::npos) << run.Output;
    }
}

TEST_F(EngineRun, MissingFilesEndWithTheirMessage) {
    write_file("KORVANE.ZON", room().Bytes);
    ::unlink("SKY.TEX");
    EngineResult run = run_engine("--headless --frames 5");
    EXPECT_EQ(run.Code, 1);
    EXPECT_NE(run.Output.find("\nCannot open TEX file\nSKY.TEX"), std::string::npos) << run.Output;
    ::unlink("KORVANE.ZON");
    // SKY.TEX is still gone here, so this message also shows that the zone file is opened before
    // the textures.
    run = run_engine("--headless --frames 5");
    EXPECT_EQ(run.Code, 1);
    EXPECT_NE(run.Output.find("Cannot open zone file!\n"), std::string::npos) << run.Output;
}

} // namespace
