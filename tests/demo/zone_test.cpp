// The demo zone as built: zonetool's check finds nothing in it, the engine reads all of
// it, and it holds every kind of surface the engine can show.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "demo_world.h"
#include "render/render_state.h"

namespace {

// Runs a command; its standard output and standard error together, and its exit code.
int run(const std::string& command, std::string* output) {
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr) return -1;
    char buffer[512];
    output->clear();
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) *output += buffer;
    int status = pclose(pipe);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

const std::string Zone = std::string(DEMO_DIR) + "/KORVANE.ZON";

TEST(DemoZone, PassesTheCheckAndFitsWhatTheEngineReads) {
    std::string output;
    EXPECT_EQ(run(std::string(ZONETOOL_PROGRAM) + " check " + Zone, &output), 0) << output;
    EXPECT_EQ(output, "");
    EXPECT_LE(std::filesystem::file_size(Zone), 4096u);
    // The source itself, with its line numbers in any message.
    EXPECT_EQ(
        run(std::string(ZONETOOL_PROGRAM) + " check " + DEMO_ZONE_SOURCE + " --dir " + DEMO_DIR,
            &output),
        0)
        << output;
}

TEST(DemoZone, RebuildingTheSourceGivesTheSameFile) {
    std::string output;
    const std::string copy = testing::TempDir() + "demo-rebuilt.zon";
    ASSERT_EQ(
        run(std::string(ZONETOOL_PROGRAM) + " build " + DEMO_ZONE_SOURCE + " -o " + copy, &output),
        0)
        << output;
    EXPECT_EQ(run("cmp " + copy + " " + Zone, &output), 0) << output;
    std::remove(copy.c_str());
}

class DemoFeatures : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { open_demo(DEMO_DIR); }
};

int walls_with(uint16_t all, uint16_t none = 0) {
    int count = 0;
    for (int i = 0; i < WallCount; ++i)
        if ((Walls[i].Flags & all) == all && (Walls[i].Flags & none) == 0) ++count;
    return count;
}

TEST_F(DemoFeatures, ShowsEveryKindOfSurface) {
    EXPECT_GT(walls_with(WALL_VISIBLE | WALL_TOPEDGE | WALL_BOTEDGE), 0) << "solid walls";
    EXPECT_GT(walls_with(WALL_TOPEDGE | WALL_BOTEDGE, WALL_VISIBLE), 0) << "an opening";
    EXPECT_GT(walls_with(WALL_VISIBLE | WALL_MASKED), 0) << "a grille";
    EXPECT_GT(walls_with(WALL_SKYWALL), 0) << "sky above walls";
    EXPECT_GT(walls_with(WALL_VISIBLE | WALL_BOTEDGE, WALL_TOPEDGE | WALL_SKYWALL), 0)
        << "a low wall or a step";
    EXPECT_GT(ObjectCount, 0);

    // Moving surfaces, each used by a wall or a floor.
    for (uint32_t flag : {EFFECT_BOTMOVE, EFFECT_TOPMOVE, EFFECT_TEXMOVE, EFFECT_FADING}) {
        bool used = false;
        for (int i = 0; i < WallCount; ++i)
            used |= Walls[i].Effect != nullptr && (Walls[i].Effect->Flags & flag) != 0;
        for (int i = 0; i < FloorCount; ++i)
            used |= Floors[i].Effect != nullptr && (Floors[i].Effect->Flags & flag) != 0;
        EXPECT_TRUE(used) << "effect flag " << flag;
    }
    bool lift = false;
    for (int i = 0; i < FloorCount; ++i)
        lift |= Floors[i].Effect != nullptr && (Floors[i].Effect->Flags & EFFECT_HMOVE) != 0;
    EXPECT_TRUE(lift) << "a floor that moves";

    // An animated texture, and the sky: the last texture, whose columns repeat every 307.
    bool animated = false;
    for (int i = 0; i < TextureCount; ++i) animated |= Textures[i].Header.Frames > 1;
    EXPECT_TRUE(animated);
    const TextureHeader& sky = Textures[TextureCount - 1].Header;
    EXPECT_EQ(sky.Height, 307);
    EXPECT_EQ(sky.Width, 128);
    // The last effect shades the sky with a level of its own, not the darkest table.
    const Effect& last = Effects[EffectCount - 1];
    EXPECT_NE(last.Flags & EFFECT_FADING, 0u);
    EXPECT_LT(last.FadeValue >> 16, 4);
}

TEST_F(DemoFeatures, TheFirstPictureIsDrawnWhole) {
    // What the user sees first: the start, facing east, with nothing on the screen that
    // the frame leaves undrawn (such pixels would keep the black of the empty screen).
    double eye = 0;
    MapPoint start = demo_start(&eye);
    place_player(start.X, start.Y, static_cast<int32_t>(eye) - 64, 0);
    run_frame();
    run_frame();
    EXPECT_LE(undrawn_pixels(), 4);
    // Walls, floor, ceiling, sky, the grille and objects all take part in it.
    EXPECT_GE(last_vdraw_count(), 20);
}

TEST_F(DemoFeatures, TheLiftsRiserFollowsItsFloor) {
    // The face under the lift's edge moves with the platform: same effect, same numbers.
    for (int i = 0; i < FloorCount; ++i) {
        const Effect* e = Floors[i].Effect;
        if (e == nullptr || (e->Flags & EFFECT_HMOVE) == 0) continue;
        EXPECT_NE(e->Flags & EFFECT_TOPMOVE, 0u);
        EXPECT_EQ(e->TopValue, e->HValue);
        EXPECT_EQ(e->TopMin, e->HMin);
        EXPECT_EQ(e->TopMax, e->HMax);
        EXPECT_EQ(e->TopDelta, e->HDelta);
    }
}

} // namespace
