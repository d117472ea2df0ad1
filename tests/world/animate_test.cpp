// The world's own motion, frame by frame.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "world/control.h"
#include "world/world.h"
#include "world_fixture.h"

namespace {

// Steps the world's animation one call at a time and compares texture frames, effect values, and
// the wall and floor heights driven by them with sequences worked out by hand. The fixture owns
// one texture and one effect, and its helpers clear them and point the world's global tables at
// them. A test therefore calls a helper first, then sets the remaining fields, then calls
// animate_world. Rates are given per 12 frames and divided by 12 to get the step of one frame.
constexpr Fixed F(int32_t v) {
    return v * FIXED_ONE;
}

class Animate : public ::testing::Test {
  protected:
    void SetUp() override { test_world_reset(); }

    // One texture of `frames` frames of 4 pixels, advancing `fps` / 12 per frame.
    void one_texture(uint8_t frames, uint8_t fps) {
        // Clearing also puts FramePos back to 0, so each case of a table starts at the first frame
        // although the fixture is reused.
        texture = {};
        texture.Header.Frames = frames;
        texture.FrameSize = 4;
        texture.Pixels = pixels;
        // 6 / 12 gives a step of 0.5, so each frame shows twice; 30 / 12 gives 2.5.
        texture.FrameStep = fixed_div(F(fps), F(12));
        Textures = &texture;
        TextureCount = 1;
    }
    std::vector<int32_t> shown_frames(int n) {
        std::vector<int32_t> shown;
        for (int i = 0; i < n; ++i) {
            animate_world();
            // The pointer offset divided by the frame size is the frame's index. The first entry
            // is 0 even at a step of 1.0, because the frame is picked before the position
            // advances.
            shown.push_back(static_cast<int32_t>((texture.FramePixels - pixels) / 4));
        }
        return shown;
    }
    void one_effect(uint32_t flags) {
        effect = {};
        effect.Flags = flags;
        Effects = &effect;
        EffectCount = 1;
    }
    // Values of the TopMove group over n frames.
    std::vector<int32_t> top_values(int n) {
        std::vector<int32_t> values;
        for (int i = 0; i < n; ++i) {
            animate_world();
            // Unlike the texture frames, the value is read after its step, so a start of 0 with a
            // step of 10 lists 10 first.
            values.push_back(effect.TopValue / FIXED_ONE);
        }
        return values;
    }

    // Room for 16 frames of 4 pixels; the tests compare only addresses within it.
    uint8_t pixels[64] = {};
    Texture texture = {};
    Effect effect = {};
};

TEST_F(Animate, TextureFrames) {
    const struct {
        uint8_t Frames, Fps;
        std::vector<int32_t> Shown;
    } cases[] = {
        {4, 6, {0, 0, 1, 1, 2, 2, 3, 3, 0, 0, 1}},
        {3, 12, {0, 1, 2, 0, 1, 2, 0}},
        {5, 0, {0, 0, 0, 0}},
        // Faster than a whole cycle per frame: the position wraps by modulo and never
        // leaves the frames (2.5 frames a step over 2 frames: 0, 0.5, 1, 1.5, 0, ...).
        {2, 30, {0, 0, 1, 1, 0, 0}},
        {1, 24, {0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        one_texture(c.Frames, c.Fps);
        EXPECT_EQ(shown_frames(static_cast<int>(c.Shown.size())), c.Shown)
            << int(c.Frames) << " frames at " << int(c.Fps);
    }
}

TEST_F(Animate, FastTexturePositionStaysInsideTheFrames) {
    one_texture(3, 255); // 21.25 frames a step
    // 21.25 modulo 3 moves the position by 0.25 a call. Subtracting one cycle would leave 18.25,
    // far outside the frames.
    for (int i = 0; i < 200; ++i) {
        animate_world();
        ASSERT_GE(texture.FramePos, 0);
        ASSERT_LT(texture.FramePos, F(3));
        ASSERT_LT(texture.FramePixels, pixels + 12);
    }
}

TEST_F(Animate, TextureOffsetsWrapAt256) {
    one_effect(EFFECT_TEXMOVE);
    effect.OffsetU = F(250);
    effect.DeltaU = fixed_div(F(60), F(12)); // 5.0
    // V starts at 0, so its first step reaches -1, which must come back as 255.
    effect.DeltaV = fixed_div(F(-12), F(12));
    std::vector<int32_t> u, v;
    for (int i = 0; i < 3; ++i) {
        animate_world();
        u.push_back(effect.OffsetU / FIXED_ONE);
        v.push_back(effect.OffsetV / FIXED_ONE);
    }
    EXPECT_EQ(u, (std::vector<int32_t>{255, 4, 9}));
    EXPECT_EQ(v, (std::vector<int32_t>{255, 254, 253}));
    EXPECT_EQ(effect.OffsetU, F(9)); // 260 mod 256 is 4, no fraction lost
}

TEST_F(Animate, BouncingReachesBothBoundsExactly) {
    one_effect(EFFECT_TOPMOVE);
    // TopMin stays 0 from the clearing and is the lower bound here.
    effect.TopMax = F(100);
    effect.TopDelta = fixed_div(F(120), F(12)); // 10.0
    std::vector<int32_t> expected;
    for (int v = 10; v <= 100; v += 10) expected.push_back(v);
    for (int v = 90; v >= 0; v -= 10) expected.push_back(v);
    expected.push_back(10);
    EXPECT_EQ(top_values(static_cast<int>(expected.size())), expected);
}

// The value is not clamped: 98 is still below 100, so it goes on to 105 and only then turns.
// Clamping would give 100, then 93.
TEST_F(Animate, BouncingPassesABoundByUpToOneStep) {
    one_effect(EFFECT_TOPMOVE);
    effect.TopMax = F(100);
    effect.TopDelta = fixed_div(F(84), F(12)); // 7.0
    std::vector<int32_t> expected;
    for (int v = 7; v <= 105; v += 7) expected.push_back(v);
    for (int v = 98; v >= 0; v -= 7) expected.push_back(v);
    expected.push_back(7);
    EXPECT_EQ(top_values(static_cast<int>(expected.size())), expected);
}

// The step turns whenever the value is at or below the minimum, whatever its direction: 2 goes to
// 1 and turns, then 2 still counts as reached and turns it down again.
TEST_F(Animate, StartingAtTheMinimumGoingDownAlternatesForEver) {
    one_effect(EFFECT_FADING);
    effect.FadeValue = F(2);
    effect.FadeMin = F(2);
    effect.FadeMax = F(15);
    effect.FadeDelta = F(-1);
    std::vector<int32_t> values;
    for (int i = 0; i < 6; ++i) {
        animate_world();
        values.push_back(effect.FadeValue / FIXED_ONE);
    }
    EXPECT_EQ(values, (std::vector<int32_t>{1, 2, 1, 2, 1, 2}));
}

TEST_F(Animate, HeightsAreCopiedIntoWallsAndFloors) {
    one_effect(EFFECT_TOPMOVE | EFFECT_BOTMOVE | EFFECT_HMOVE);
    effect.TopValue = F(50), effect.TopMax = F(1000), effect.TopDelta = F(1);
    effect.BotValue = F(5), effect.BotMin = F(-1000), effect.BotDelta = F(-1);
    effect.HValue = F(20), effect.HMax = F(1000), effect.HDelta = F(2);
    Wall walls[3] = {};
    // Two walls share the effect, and both must get 51: it advances once per frame, not once per
    // wall, and its value replaces their own heights.
    walls[0].Top = F(128), walls[0].Effect = &effect;
    walls[1].Top = F(7), walls[1].Effect = &effect;
    walls[2].Bot = F(3), walls[2].Top = F(9); // no effect: left alone
    Floor floors[2] = {floor_at(0), floor_at(-4)};
    floors[0].Effect = &effect;
    Walls = walls, WallCount = 3;
    Floors = floors, FloorCount = 2;
    animate_world();
    EXPECT_EQ(walls[0].Top, F(51));
    EXPECT_EQ(walls[1].Top, F(51));
    EXPECT_EQ(walls[0].Bot, F(4));
    EXPECT_EQ(walls[2].Bot, F(3));
    EXPECT_EQ(walls[2].Top, F(9));
    EXPECT_EQ(floors[0].Height, F(22));
    EXPECT_EQ(floors[1].Height, F(-4));
}

TEST_F(Animate, AnEffectWithNoFlagsChangesNothing) {
    one_effect(0);
    effect.OffsetU = F(3), effect.DeltaU = F(1);
    effect.TopValue = F(50), effect.TopDelta = F(1);
    effect.FadeValue = F(4), effect.FadeDelta = F(1);
    Wall wall = {};
    wall.Bot = F(1), wall.Top = F(2), wall.Effect = &effect;
    Floor floor = floor_at(3);
    floor.Effect = &effect;
    Walls = &wall, WallCount = 1;
    Floors = &floor, FloorCount = 1;
    // Comparing the whole struct also catches changes to fields that have no check of their own.
    Effect before = effect;
    for (int i = 0; i < 3; ++i) animate_world();
    EXPECT_EQ(std::memcmp(&before, &effect, sizeof effect), 0);
    EXPECT_EQ(wall.Bot, F(1));
    EXPECT_EQ(wall.Top, F(2));
    EXPECT_EQ(floor.Height, F(3));
}

TEST_F(Animate, ExtremeValuesWrapWithoutOverflow) {
    one_effect(EFFECT_HMOVE | EFFECT_TEXMOVE);
    effect.HValue = INT32_MAX - 5;
    effect.HMin = 0;
    effect.HMax = INT32_MAX;
    effect.HDelta = INT32_MIN;
    // The sum wraps to -2 in 32 bits, which modulo 256.0 lies just below 256.0.
    effect.OffsetU = INT32_MAX;
    effect.DeltaU = INT32_MAX;
    animate_world();
    EXPECT_EQ(effect.HValue, -6);
    EXPECT_EQ(effect.HDelta, INT32_MIN); // the minimum is passed; the step's negation wraps
    EXPECT_GE(effect.OffsetU, 0);
    EXPECT_LT(effect.OffsetU, F(256));
}

} // namespace
