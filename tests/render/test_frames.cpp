// Whole frames of small zones, checked against rows and columns computed from the geometry.
#include <gtest/gtest.h>

#include "fixture.h"

class RenderEnvironment : public ::testing::Environment {
  public:
    void SetUp() override { render_test_setup(); }
};
static auto* const environment = ::testing::AddGlobalTestEnvironment(new RenderEnvironment);

// A wall 256 ahead from heights 0 to 128 with the eye at 64: 200/256 rows per unit,
// so its top edge lies on row 100 - 50 and its bottom edge on row 100 + 50.
TEST(WholeFrame, WallAheadWithFloorAndCeiling) {
    ZoneBuilder z;
    int brick = brick_texture(z), fl = floor_texture(z), ce = ceiling_texture(z);
    int floor0 = z.floor(0, fl), ceil128 = z.floor(128, ce);
    int a = z.point(256, 400), b = z.point(256, -400);
    z.wall(WALL_VISIBLE | WALL_TOPEDGE | WALL_BOTEDGE, a, b, 0, 0, brick, floor0, ceil128);
    z.install();
    set_player(0, 0, 64, 0);
    clear_frame();
    int64_t before = render_drawn_pixels();
    draw_frame();
    save_frame_png("wall_ahead");
    EXPECT_EQ(render_drawn_pixels() - before, 64000); // every pixel once, no overdraw
    for (int x : {0, 80, 160, 240, 319}) {
        for (int y = 0; y < 200; ++y) {
            int code = code_of(pix(x, y));
            if (x == 160 && y < 50) {
                EXPECT_TRUE(code == CODE_CEIL_A || code == CODE_CEIL_B) << x << "," << y;
            } else if (x == 160 && y < 150) {
                EXPECT_TRUE(code == CODE_BRICK || code == CODE_MORTAR) << x << "," << y;
            } else if (x == 160) {
                EXPECT_TRUE(code == CODE_FLOOR_A || code == CODE_FLOOR_B) << x << "," << y;
            }
            EXPECT_NE(code, CODE_UNDRAWN) << x << "," << y;
        }
    }
}

TEST(WholeFrame, SceneViews) {
    ZoneBuilder z;
    build_scene(z);
    z.install();
    struct View {
        const char* name;
        int x, y;
        int16_t heading, look, horizon;
    } views[] = {
        {"scene_hall", 128, 256, 0, 0, 100},     {"scene_opening", 400, 256, 0, 0, 100},
        {"scene_yard", 620, 300, 10, 0, 100},    {"scene_grille", 700, 450, 0, 0, 100},
        {"scene_look_up", 700, 100, 30, 0, 180}, {"scene_back", 1400, 600, 200, 0, 100},
    };
    for (const View& v : views) {
        set_player(v.x, v.y, 64, v.heading, v.look, v.horizon);
        clear_frame();
        draw_frame();
        save_frame_png(v.name);
        EXPECT_EQ(undrawn_in_frame(), 0) << v.name;
    }
}

// Regression guards: frames of the scene from a few places. They change only when the
// picture does; the checks above say whether a picture is right.
TEST(WholeFrame, SceneCrcs) {
    ZoneBuilder z;
    build_scene(z);
    z.install();
    struct Guard {
        int x, y;
        int16_t heading, look, horizon;
        uint32_t crc;
    } guards[] = {
        {128, 256, 0, 0, 100, 0xB2FF0F3D},
        {620, 300, 10, 0, 100, 0x29B85643},
        {700, 450, 0, 0, 100, 0x7F9A377B},
        {1400, 600, 200, -20, 60, 0xA94C92CC},
    };
    // The spans' portable loop and, where the processor has BMI2, the one by pext.
    const bool pext = SpansUsePext;
    for (bool use_pext : {false, pext}) {
        SpansUsePext = use_pext;
        clear_frame(); // then frame after frame, as the engine draws them
        for (const Guard& g : guards) {
            set_player(g.x, g.y, 64, g.heading, g.look, g.horizon);
            draw_frame();
            EXPECT_EQ(frame_crc(), g.crc) << g.x << "," << g.y << (use_pext ? " pext" : "");
        }
    }
    SpansUsePext = pext;
}

// The two span loops draw the same frames all round the scene, at spans of every length.
TEST(WholeFrame, SpanLoopsAgree) {
    ZoneBuilder z;
    build_scene(z);
    z.install();
    const bool pext = SpansUsePext;
    for (int16_t heading = 0; heading < 360; heading += 15) {
        uint32_t crcs[2];
        for (int i = 0; i < 2; ++i) {
            SpansUsePext = i == 1 && pext;
            set_player(300 + 4 * heading, 256, 64, heading, 0,
                       static_cast<int16_t>(60 + heading / 4));
            clear_frame();
            draw_frame();
            crcs[i] = frame_crc();
        }
        EXPECT_EQ(crcs[0], crcs[1]) << heading;
    }
    SpansUsePext = pext;
}
