// Input that reaches the player as the user gave it: a key tapped between two frames acts
// in one, and recording a run changes nothing in it.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "support/files.h"

namespace fs = std::filesystem;

namespace {

struct Outcome {
    int Code;
    std::string Out, Crc;
};

class Input : public ::testing::Test {
  protected:
    TempDir Made{"korvane-input"};
    const fs::path Directory = Made.path();

    // korvane headless on the demo zone with this script (written as NAME.txt); the
    // checksum of every frame.
    Outcome run(const std::string& name, const std::string& script, const std::string& more = "") {
        write_file(Directory / (name + ".txt"), script);
        std::string command = "cd '" + Directory.string() + "' && XDG_CONFIG_HOME='" +
                              Directory.string() +
                              "/xdg' timeout 240 '" KORVANE_PROGRAM "' --headless --zone '" DEMO_DIR
                              "/KORVANE.ZON' --script " +
                              name + ".txt --frame-crc " + name + ".crc " + more + " >" + name +
                              ".out 2>&1 </dev/null";
        int status = std::system(command.c_str());
        Outcome result;
        result.Code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        result.Out = read_file(Directory / (name + ".out"));
        result.Crc = read_file(Directory / (name + ".crc"));
        return result;
    }

    // The script as given, recorded; the same unrecorded; the recording played back: the
    // three runs must be one.
    void expect_recording_observes_only(const std::string& script) {
        Outcome recorded = run("live", script, "--record rec.txt");
        ASSERT_EQ(recorded.Code, 0) << recorded.Out;
        Outcome plain = run("plain", script);
        ASSERT_EQ(plain.Code, 0) << plain.Out;
        Outcome replay = run("replay", read_file(Directory / "rec.txt"));
        ASSERT_EQ(replay.Code, 0) << replay.Out;
        ASSERT_FALSE(plain.Crc.empty());
        EXPECT_EQ(recorded.Out, plain.Out);
        EXPECT_EQ(replay.Out, plain.Out);
        EXPECT_TRUE(recorded.Crc == plain.Crc)
            << "recording changed the run at " << first_difference(recorded.Crc, plain.Crc);
        EXPECT_TRUE(replay.Crc == plain.Crc)
            << "the replay differs at " << first_difference(replay.Crc, plain.Crc);
    }

    static std::string first_difference(const std::string& a, const std::string& b) {
        std::istringstream x(a), y(b);
        std::string p, q;
        while (std::getline(x, p) && std::getline(y, q))
            if (p != q) return "'" + p + "' / '" + q + "'";
        return "the end";
    }
};

TEST_F(Input, AKeyTappedWithinAFrameActsInThatFrame) {
    Outcome still = run("still", "prompt Space\n20 quit\n");
    ASSERT_EQ(still.Code, 0) << still.Out;
    for (const char* key :
         {"Up", "Down", "Left", "Right", "Tab", "W", "X", "A", "D", "KpStar", "KpSlash"}) {
        std::string k = key;
        Outcome tapped = run("tap", "prompt Space\n5 down " + k + "\n5 up " + k + "\n20 quit\n");
        Outcome held = run("held", "prompt Space\n5 down " + k + "\n6 up " + k + "\n20 quit\n");
        EXPECT_EQ(tapped.Code, 0) << k;
        EXPECT_NE(tapped.Crc, still.Crc) << k << ": the tap was lost";
        EXPECT_EQ(tapped.Crc, held.Crc) << k << ": a tap is one frame of the key";
    }
}

// The mouse settings that change how the player is steered.
TEST_F(Input, TheMouseSettingsSteer) {
    std::string moves = "prompt Space\n";
    for (int pass = 3; pass <= 12; ++pass) moves += std::to_string(pass) + " mouse -40 0\n";
    moves += "20 quit\n";
    Outcome still = run("still", "prompt Space\n20 quit\n");
    Outcome by_keys = run("keys", moves);
    EXPECT_NE(by_keys.Crc, still.Crc);
    fs::create_directories(Directory / "xdg" / "korvane");
    auto with = [&](const std::string& config) {
        write_file(Directory / "xdg/korvane/korvane.cfg", config);
        return run("with", moves);
    };
    EXPECT_EQ(with("mouse-steering = off\n").Crc, still.Crc);
    Outcome proportional = with("mouse-turn = proportional\n");
    EXPECT_NE(proportional.Crc, still.Crc);
    EXPECT_NE(proportional.Crc, by_keys.Crc);
    // Only the user's mouse is scaled: a script's motion is the driver's.
    EXPECT_EQ(with("mouse-sensitivity = 3\nmouse-invert = on\n").Crc, by_keys.Crc);
}

// A click while steering is off, which the recorder once made the player lose.
TEST_F(Input, ARecordedRunIsTheRunAsPlayed) {
    expect_recording_observes_only("prompt Space\n2 down M\n3 up M\n5 mouse 0 0 1\n"
                                   "8 mouse 0 0 0\n10 down M\n11 up M\n20 quit\n");
}

// Long random walks: keys held, tapped and let go, M pressed to switch steering every
// few hundred frames, motion, and clicks shorter than a frame and longer, in both
// steering states.
TEST_F(Input, ARecordedRandomWalkIsTheWalkAsPlayed) {
    const char* names[] = {"Up", "Down", "Left", "Right", "LAlt",   "Tab",    "W",
                           "X",  "A",    "D",    "S",     "KpStar", "KpSlash"};
    constexpr int KEYS = int(sizeof names / sizeof names[0]);
    for (uint32_t seed : {1u, 2u}) {
        std::mt19937 random(seed);
        auto chance = [&](int percent) { return int(random() % 100) < percent; };
        bool down[KEYS] = {};
        std::string script = "prompt Space\n";
        int passes = 12000, buttons = 0, steering_switches = 0, clicks[2] = {0, 0};
        bool steering = true;
        int m_up = 0; // the pass M comes up again, 0 when it is up
        for (int pass = 1; pass < passes; ++pass) {
            std::string p = std::to_string(pass) + " ";
            if (m_up == pass) {
                script += p + "up M\n";
                m_up = 0;
            } else if (m_up == 0 && pass % 250 == 0) {
                script += p + "down M\n";
                int hold = int(random() % 12);
                if (hold == 0)
                    script += p + "up M\n";
                else
                    m_up = pass + hold;
                steering = !steering;
                ++steering_switches;
            }
            if (chance(12)) {
                int k = int(random() % KEYS);
                std::string name = names[k];
                if (chance(25) && !down[k]) {
                    script += p + "down " + name + "\n" + p + "up " + name + "\n";
                } else {
                    script += p + (down[k] ? "up " : "down ") + name + "\n";
                    down[k] = !down[k];
                }
            }
            if (chance(20)) {
                int dx = int(random() % 241) - 120, dy = int(random() % 241) - 120;
                int next = chance(70) ? 0 : int(random() % 4);
                script += p + "mouse " + std::to_string(dx) + " " + std::to_string(dy) + " " +
                          std::to_string(next) + "\n";
                if (next != 0 && next != buttons) ++clicks[steering];
                if (next != 0 && chance(40)) { // let go within the frame
                    script += p + "mouse 0 0 0\n";
                    next = 0;
                }
                buttons = next;
            }
        }
        script += std::to_string(passes) + " quit\n";
        ASSERT_GT(steering_switches, 20);
        ASSERT_GT(clicks[0], 50);
        ASSERT_GT(clicks[1], 50);
        SCOPED_TRACE("seed " + std::to_string(seed));
        expect_recording_observes_only(script);
    }
}

} // namespace
