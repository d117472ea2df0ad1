// The renderer at N times 320 x 200 and on wider screens: every pixel drawn at every
// screen, the picture at N agreeing with the picture at 1x where the geometry says it
// must, the sky lined up across the width at every heading, the fixed point holding at
// the extremes, and the limits of a frame the same at every N.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "fixture.h"
#include "host/host.h"
#include "platform/platform.h"
#include "smooth.h"

namespace {

struct Mode {
    int32_t Scale, BaseWidth;
    const char* Shape;
};

std::vector<Mode> all_modes() {
    std::vector<Mode> modes;
    int32_t count = 0;
    const ScreenShape* shapes = screen_shapes(&count);
    for (int32_t n = 1; n <= SCREEN_SCALE_MAX; ++n)
        for (int32_t s = 0; s < count; ++s)
            modes.push_back({n, shapes[s].BaseWidth, shapes[s].Name});
    return modes;
}

std::string name_of(const Mode& m) {
    return std::to_string(m.Scale) + "x " + m.Shape;
}

struct Pose {
    int32_t X, Y;
    int16_t Heading, Look, Horizon;
};

// The scene's views of the whole-frame tests, and one from the far corner looking back.
const Pose SceneViews[] = {
    {128, 256, 0, 0, 100},     {400, 256, 0, 0, 100},     {620, 300, 10, 0, 100},
    {700, 450, 0, 0, 100},     {700, 100, 30, 0, 180},    {1400, 600, 200, 0, 100},
    {1400, 600, 200, -20, 60}, {900, -100, 120, 25, 140},
};

// Every test here leaves the screen as the other tests find it: 320 x 200.
class Hires : public ::testing::Test {
  protected:
    void TearDown() override { render_test_screen(1, SCREEN_CLASSIC_WIDTH); }
};

// The frame of a pose at a screen, as the engine draws it (over undrawn pixels).
std::vector<uint8_t> picture(const Mode& mode, const Pose& pose, int32_t eye = 64) {
    render_test_screen(mode.Scale, mode.BaseWidth);
    set_player(pose.X, pose.Y, eye, pose.Heading, pose.Look, pose.Horizon);
    clear_frame();
    draw_frame();
    return std::vector<uint8_t>(Pix, Pix + Screen.pixels());
}

// Of the pixels of `one` (at 1x, of base_width columns), the share whose index is among
// the N x N pixels of their block in `big` (N x N times as large, `shift` more 1x
// columns at its left), over the 1x columns both show.
double share_in_blocks(const std::vector<uint8_t>& one, int32_t one_width,
                       const std::vector<uint8_t>& big, int32_t n, int32_t big_width,
                       int32_t shift) {
    int64_t found = 0, total = 0;
    for (int32_t y = 0; y < SCREEN_BASE_HEIGHT; ++y) {
        for (int32_t x = 0; x < one_width; ++x) {
            const int32_t bx = (x + shift) * n;
            if (bx < 0 || bx + n > big_width) continue;
            const uint8_t want = one[static_cast<size_t>(y * one_width + x)];
            bool in = false;
            for (int32_t j = 0; j < n && !in; ++j)
                for (int32_t i = 0; i < n && !in; ++i)
                    in = big[static_cast<size_t>((y * n + j) * big_width + bx + i)] == want;
            found += in ? 1 : 0;
            ++total;
        }
    }
    return total > 0 ? double(found) / double(total) : 0;
}

TEST_F(Hires, EveryPixelIsDrawnAtEveryScreen) {
    ZoneBuilder z;
    build_scene(z);
    z.install();
    for (const Mode& mode : all_modes()) {
        render_test_screen(mode.Scale, mode.BaseWidth);
        EXPECT_EQ(Screen.Width, mode.BaseWidth * mode.Scale);
        EXPECT_EQ(Screen.Height, 200 * mode.Scale);
        for (const Pose& v : SceneViews) {
            set_player(v.X, v.Y, 64, v.Heading, v.Look, v.Horizon);
            EXPECT_EQ(undrawn_in_frame(), 0) << name_of(mode) << " at " << v.X << "," << v.Y;
        }
    }
}

// Each 1x pixel samples the world at one point of its block (a wall at its lower border,
// a plane at its upper one), so its index is one of the block's at N, except where an
// edge or a shade level rounds differently. The same holds between a wider screen and
// 4:3 over the columns both show, where the wide screen's walls are cut at the same
// places (a wall that crosses the 4:3 view's edge is cut farther out on a wide screen,
// and its depth, interpolated across the columns from its ends, shades it differently).
TEST_F(Hires, EachPixelAtOneTimesIsAmongThePixelsOfItsBlock) {
    ZoneBuilder z;
    build_scene(z);
    z.install();
    double worst = 1;
    std::string where;
    for (const Pose& v : SceneViews) {
        std::vector<std::vector<uint8_t>> at_one; // by shape
        int32_t count = 0;
        const ScreenShape* shapes = screen_shapes(&count);
        for (int32_t s = 0; s < count; ++s)
            at_one.push_back(picture({1, shapes[s].BaseWidth, shapes[s].Name}, v));
        for (const Mode& mode : all_modes()) {
            if (mode.Scale == 1) continue;
            std::vector<uint8_t> big = picture(mode, v);
            int32_t s = 0;
            while (shapes[s].BaseWidth != mode.BaseWidth) ++s;
            double share = share_in_blocks(at_one[static_cast<size_t>(s)], mode.BaseWidth, big,
                                           mode.Scale, Screen.Width, 0);
            EXPECT_GE(share, 0.98) << name_of(mode) << " at " << v.X << "," << v.Y;
            if (share < worst) {
                worst = share;
                where = name_of(mode) + " at " + std::to_string(v.X) + "," + std::to_string(v.Y);
            }
        }
    }
    std::printf("the least share of 1x pixels found in their blocks: %.4f (%s)\n", worst,
                where.c_str());
}

// The wide screens' middle columns show what 4:3 shows: the same columns of the walls,
// the same rows, texels and floors; only the shade of walls cut at the 4:3 view's edges
// may differ. Compared by texel (the low four bits of the fixture's indices).
TEST_F(Hires, TheMiddleOfAWideScreenIsTheFourThreeView) {
    ZoneBuilder z;
    build_scene(z);
    z.install();
    for (const Pose& v : SceneViews) {
        for (int32_t n : {1, 2}) {
            std::vector<uint8_t> narrow = picture({n, 320, "4:3"}, v);
            for (auto& p : narrow) p &= 15;
            for (int32_t base : {384, 426, 560}) {
                std::vector<uint8_t> wide = picture({n, base, "wide"}, v);
                for (auto& p : wide) p &= 15;
                const int32_t shift = (base - 320) / 2 * n, width = base * n;
                int64_t same = 0;
                for (int32_t y = 0; y < 200 * n; ++y)
                    for (int32_t x = 0; x < 320 * n; ++x)
                        same += narrow[static_cast<size_t>(y * 320 * n + x)] ==
                                wide[static_cast<size_t>(y * width + x + shift)];
                EXPECT_GE(double(same) / (64000.0 * n * n), 0.99)
                    << n << "x " << base << " at " << v.X << "," << v.Y;
            }
        }
    }
}

// The wall of the whole-frame test, 256 ahead from 0 to 128 with the eye at 64: rows
// 50 to 150 at 1x, 50N to 150N at N (one row either way where a row rounds).
TEST_F(Hires, AWallStraightAheadCoversTheSameRowsTimesN) {
    ZoneBuilder z;
    int brick = brick_texture(z), fl = floor_texture(z), ce = ceiling_texture(z);
    int floor0 = z.floor(0, fl), ceil128 = z.floor(128, ce);
    int a = z.point(256, 2000), b = z.point(256, -2000);
    z.wall(WALL_VISIBLE | WALL_TOPEDGE | WALL_BOTEDGE, a, b, 0, 0, brick, floor0, ceil128);
    z.install();
    auto wall_rows = [](const std::vector<uint8_t>& pixels, int32_t width, int32_t x, int* top,
                        int* bottom) {
        *top = -1;
        *bottom = -1;
        const int32_t height = static_cast<int32_t>(pixels.size()) / width;
        for (int32_t y = 0; y < height; ++y) {
            int code = code_of(pixels[static_cast<size_t>(y * width + x)]);
            if (code != CODE_BRICK && code != CODE_MORTAR) continue;
            if (*top < 0) *top = y;
            *bottom = y + 1;
        }
    };
    for (int16_t look : {0, 20, -25}) {
        std::vector<uint8_t> one = picture({1, 320, "4:3"}, {0, 0, 0, look, 100});
        for (const Mode& mode : all_modes()) {
            std::vector<uint8_t> big = picture(mode, {0, 0, 0, look, 100});
            const int32_t n = mode.Scale, shift = (mode.BaseWidth - 320) / 2;
            for (int32_t x : {0, 40, 160, 250, 319}) {
                int t1, b1, tn, bn;
                wall_rows(one, 320, x, &t1, &b1);
                wall_rows(big, Screen.Width, (x + shift) * n, &tn, &bn);
                ASSERT_GE(t1, 0);
                if (look == 0) {
                    EXPECT_NEAR(tn, t1 * n, 1) << name_of(mode) << " column " << x;
                    EXPECT_NEAR(bn, b1 * n, 1) << name_of(mode) << " column " << x;
                } else {
                    // Turned, the edge crosses the column between whole rows: the row at
                    // 1x is the fraction's floor, at N the floor of N times it.
                    EXPECT_TRUE(tn >= t1 * n - 1 && tn <= t1 * n + n)
                        << name_of(mode) << " column " << x << " look " << look << ": " << tn
                        << " for " << t1;
                    EXPECT_TRUE(bn >= b1 * n - 1 && bn <= b1 * n + n)
                        << name_of(mode) << " column " << x << " look " << look << ": " << bn
                        << " for " << b1;
                }
            }
        }
    }
}

// A courtyard 12,000 wide under the sky, its walls below the eye: every row above the
// horizon is sky. At every heading each sky pixel is the texel the rule gives: column
// UStart - (BaseWidth - 320) / 2 + x / N (exactly, in 1/N texels), row
// (y + 1 - (N x horizon - 200 N)) / N rounded down, level 15.
TEST_F(Hires, TheSkyLinesUpAcrossTheScreenAtEveryHeading) {
    ZoneBuilder z;
    int grass = floor_texture(z), stone = stone_texture(z);
    int ground = z.floor(0, grass);
    const uint16_t yard = WALL_VISIBLE | WALL_BOTEDGE | WALL_SKYWALL;
    const int corners[4][2] = {{-6000, -6000}, {-6000, 6000}, {6000, 6000}, {6000, -6000}};
    for (int i = 0; i < 4; ++i) {
        int p1 = z.point(corners[i][0], corners[i][1]);
        int p2 = z.point(corners[(i + 1) % 4][0], corners[(i + 1) % 4][1]);
        z.wall(yard, p1, p2, 0, 32, stone, ground, -1);
    }
    int sky = sky_texture(z);
    z.install();
    const std::vector<uint8_t>& texels = z.textures[static_cast<size_t>(sky)].pixels; // 256 x 128
    const Mode modes[] = {
        {1, 320, "4:3"}, {4, 560, "21:9"}, {3, 320, "4:3"}, {2, 426, "16:9"}, {1, 384, "16:10"}};
    for (const Mode& mode : modes) {
        render_test_screen(mode.Scale, mode.BaseWidth);
        const int32_t n = mode.Scale;
        int64_t wrong = 0;
        for (int16_t heading = 0; heading < 360; ++heading) {
            const int16_t horizon =
                static_cast<int16_t>(heading % 3 == 0 ? 100 : 40 + heading % 7 * 20);
            set_player(0, 0, 64, heading, 0, horizon);
            clear_frame();
            draw_frame();
            const Fixed start =
                fixed_sub(fixed_mul(F(72 - heading % 72), 0x44446), F((mode.BaseWidth - 320) / 2));
            const int64_t top = int64_t(n) * horizon - 200 * n;
            for (int32_t x = 0; x < Screen.Width; ++x) {
                int32_t u = fixed_int(fixed_add(start, static_cast<Fixed>((int64_t(x) << 16) / n)));
                u = ((u % 256) + 256) % 256;
                for (int32_t y = 0; y < n * horizon; ++y) {
                    int64_t row = (y + 1 - top) / n; // positive: y + 1 > top
                    uint8_t want = static_cast<uint8_t>(
                        16 * 15 + texels[static_cast<size_t>(u * 128 + (row & 127))]);
                    if (Pix[y * Screen.Width + x] != want && ++wrong <= 5)
                        ADD_FAILURE()
                            << name_of(mode) << " heading " << heading << " at " << x << "," << y;
                }
            }
        }
        EXPECT_EQ(wrong, 0) << name_of(mode);
    }
}

// At the extremes of 4x and 21:9: a wall at the near limit filling the screen from floor
// to ceiling, and walls cut at the edges of 21:9. No row or column wraps: every pixel is
// the wall's, as at 1x block by block.
TEST_F(Hires, TheFixedPointHoldsAtFourTimesAndTwentyOneNine) {
    ZoneBuilder z;
    int brick = brick_texture(z), fl = floor_texture(z), ce = ceiling_texture(z);
    int floor0 = z.floor(0, fl), ceil160 = z.floor(160, ce);
    int a = z.point(17, 3000), b = z.point(17, -3000);
    z.wall(WALL_VISIBLE | WALL_TOPEDGE | WALL_BOTEDGE, a, b, 0, 0, brick, floor0, ceil160);
    // Walls whose ends lie far beyond the sides of 21:9 (behind and beside the player).
    int c = z.point(-400, 3000), d = z.point(600, 300), e = z.point(600, -300);
    int f = z.point(-400, -3000);
    z.wall(WALL_VISIBLE | WALL_TOPEDGE | WALL_BOTEDGE, c, d, 0, 0, brick, floor0, ceil160);
    z.wall(WALL_VISIBLE | WALL_TOPEDGE | WALL_BOTEDGE, d, e, 0, 0, brick, floor0, ceil160);
    z.wall(WALL_VISIBLE | WALL_TOPEDGE | WALL_BOTEDGE, e, f, 0, 0, brick, floor0, ceil160);
    z.install();
    for (int32_t base : {320, 560}) {
        // Facing the near wall (17 ahead, 12.5 x 4 rows per unit: rows -4,300 to 3,500).
        std::vector<uint8_t> one = picture({1, base, ""}, {0, 0, 0, 0, 100});
        std::vector<uint8_t> big = picture({4, base, ""}, {0, 0, 0, 0, 100});
        int wall = 0;
        for (uint8_t p : big) wall += code_of(p) == CODE_BRICK || code_of(p) == CODE_MORTAR;
        EXPECT_EQ(wall, Screen.pixels()) << base;

        EXPECT_GE(share_in_blocks(one, base, big, 4, Screen.Width, 0), 0.98) << base;
        // Facing away from it, at the room cut at both edges of the view, and turned so
        // that its corners pass the edges.
        for (int16_t heading : {180, 150, 210, 120, 240}) {
            for (int16_t horizon : {0, 100, 200}) {
                one = picture({1, base, ""}, {0, 0, heading, 0, horizon});
                big = picture({4, base, ""}, {0, 0, heading, 0, horizon});
                EXPECT_EQ(undrawn_in_frame(), 0) << base << " heading " << heading;
                EXPECT_GE(share_in_blocks(one, base, big, 4, Screen.Width, 0), 0.98)
                    << base << " heading " << heading << " horizon " << horizon;
            }
        }
    }
}

// A picture drawn from a view at a step's own values is that step's frame, at N and wide
// as at 1x (the view's horizon is the screen's row).
TEST_F(Hires, APictureFromAViewIsTheFrameAtEveryScreen) {
    ZoneBuilder z;
    build_scene(z);
    z.install();
    for (const Mode& mode : {Mode{2, 320, "4:3"}, Mode{4, 426, "16:9"}, Mode{3, 560, "21:9"}}) {
        render_test_screen(mode.Scale, mode.BaseWidth);
        smooth_allocate();
        for (const Pose& v : SceneViews) {
            set_player(v.X, v.Y, 64, v.Heading, v.Look, v.Horizon);
            draw_frame();
            smooth_keep_step();
            const RenderView& view = smooth_view(smooth_fraction(1, 3));
            render_view(view);
            EXPECT_TRUE(std::equal(Pix, Pix + Screen.pixels(), view.Pixels))
                << name_of(mode) << " at " << v.X << "," << v.Y;
        }
    }
}

// A row of `count` walls 5 units wide, 400 ahead of the player at the origin facing east:
// three columns each at 1x. Masked walls reserve their columns' VLine entries.
void wall_row(int count, uint16_t flags) {
    ZoneBuilder z;
    int tex = flags & WALL_MASKED ? grille_texture(z) : brick_texture(z);
    int first = z.point(400, 5 * count / 2);
    for (int i = 0; i < count; ++i) {
        int next = z.point(400, 5 * count / 2 - 5 * (i + 1));
        z.wall(flags, first, next, 0, 64, tex);
        first = next;
    }
    z.install();
}

// Masked walls across the whole view, 100, 101, ... ahead (about 321 entries each at 1x,
// columns -1 to 320), and when `last` is not 0 one more 480 ahead from beyond the left
// edge to `last` on the left of the view's line, half a column a unit.
void masked_walls(int across, int last) {
    ZoneBuilder z;
    int tex = grille_texture(z);
    for (int i = 0; i < across; ++i)
        z.wall(WALL_VISIBLE | WALL_MASKED, z.point(100 + i, 300), z.point(100 + i, -300), 0, 64,
               tex);
    if (last != 0)
        z.wall(WALL_VISIBLE | WALL_MASKED, z.point(480, 600), z.point(480, last), 0, 64, tex);
    z.install();
}

int wall_pass_at(int32_t n, int32_t base) {
    render_test_screen(n, base);
    set_player(0, 0, 64, 0);
    transform_points();
    return wall_pass(1);
}

// A zone at the limits of 1x (99 records, 2,558 of 2,559 VLine entries) fits at every N: a wall
// is seen at N exactly when it is seen at 1x, and the VLine pool grows with N by enough
// for every record to round its columns differently.
TEST_F(Hires, AZoneAtTheLimitsOfOneTimesFitsAtEveryN) {
    wall_row(99, WALL_VISIBLE);
    for (int32_t n = 1; n <= SCREEN_SCALE_MAX; ++n) {
        EXPECT_EQ(wall_pass_at(n, 320), 0);
        EXPECT_EQ(VDrawCount, 99) << n;
    }
    // Seven masked walls across the view and an eighth that ends where the count reaches
    // 2,558 at 1x (one below the limit; a column more can add two), found one column at
    // a time. (Should a count fail, the limit's wait ends at once.)
    host_feed_key(0x011B);
    int last = 0;
    for (int y = 200; y > -400 && last == 0; --y) {
        masked_walls(7, y);
        wall_pass_at(1, 320);
        if (VLineCount >= 2558) last = y;
    }
    ASSERT_NE(last, 0);
    for (int32_t n = 1; n <= SCREEN_SCALE_MAX; ++n) {
        masked_walls(7, last);
        EXPECT_EQ(wall_pass_at(n, 320), 0);
        EXPECT_LT(VLineCount, Screen.VLinePool) << n;
        EXPECT_LE(VLineCount, 2558 * n + 8 * (n - 1)) << n;
    }
    host_key_read(); // the key fed for a failure that did not come
}

TEST_F(Hires, HundredRecordsRunOutOfVDrawsAtFourTimes) {
    wall_row(100, WALL_VISIBLE);
    render_test_screen(4, 426);
    set_player(0, 0, 64, 0);
    transform_points();
    host_feed_key(0x011B); // the key that the failure waits for
    EXPECT_EXIT(wall_pass(1), ::testing::ExitedWithCode(1), "Out of VDraws!\n");
}

TEST_F(Hires, MaskedWallsRunOutOfVLinesAtFourTimes) {
    // Nine across the view: 9 x 1,284 entries of the 10,534 at 4x.
    masked_walls(9, 0);
    render_test_screen(4, 320);
    set_player(0, 0, 64, 0);
    transform_points();
    host_feed_key(0x011B);
    EXPECT_EXIT(wall_pass(1), ::testing::ExitedWithCode(1), "Out of VLines!\n");
}

// Zones of random walls (masked ones among them) and objects, seen from random places:
// at every N the frame has the records it has at 1x, and each masked record at most
// N - 1 more VLine entries than N times its entries at 1x.
TEST_F(Hires, TheRecordsOfAFrameAreTheSameAtEveryN) {
    int views = 0;
    host_feed_key(0x011B);
    for (int seed = 1; seed <= 150; ++seed) {
        std::mt19937 rng(static_cast<uint32_t>(seed));
        auto pick = [&rng](int lo, int hi) {
            return std::uniform_int_distribution<int>(lo, hi)(rng);
        };
        ZoneBuilder z;
        int brick = brick_texture(z), grille = grille_texture(z), figure = figure_texture(z);
        int fl = z.floor(0, floor_texture(z));
        const int points = pick(2, 40);
        for (int i = 0; i < points; ++i) z.point(pick(-3000, 3000), pick(-3000, 3000));
        int masked = 0;
        for (int i = pick(0, 30); i > 0; --i) {
            const bool grid = masked < 5 && pick(0, 3) == 0;
            masked += grid ? 1 : 0;
            z.wall(grid ? WALL_VISIBLE | WALL_MASKED : WALL_VISIBLE | WALL_BOTEDGE,
                   pick(0, points - 1), pick(0, points - 1), 0, pick(8, 300), grid ? grille : brick,
                   fl);
        }
        for (int i = pick(0, 2); i > 0; --i) z.object(pick(0, points - 1), 0, figure);
        z.install();
        for (int f = 0; f < 4; ++f) {
            const Pose pose{pick(-3000, 3000), pick(-3000, 3000),
                            static_cast<int16_t>(pick(0, 359)), static_cast<int16_t>(pick(-40, 40)),
                            static_cast<int16_t>(pick(0, 200))};
            int32_t records = -1, entries = 0, masked_records = 0;
            for (const Mode& mode : {Mode{1, 320, ""}, Mode{2, 320, ""}, Mode{3, 320, ""},
                                     Mode{4, 320, ""}, Mode{1, 560, ""}, Mode{4, 560, ""}}) {
                render_test_screen(mode.Scale, mode.BaseWidth);
                set_player(pose.X, pose.Y, 64, pose.Heading, pose.Look, pose.Horizon);
                transform_points();
                wall_pass(WALL_PASSES); // no push: the same place at every screen
                object_pass();
                if (mode.Scale == 1) {
                    records = VDrawCount;
                    entries = VLineCount;
                    masked_records = 0;
                    for (int32_t i = 0; i < VDrawCount; ++i)
                        masked_records += (VDraws[i].Flags & WALL_MASKED) != 0;
                    continue;
                }
                EXPECT_EQ(VDrawCount, records) << "seed " << seed << " view " << f;
                EXPECT_LE(VLineCount, mode.Scale * entries + (mode.Scale - 1) * masked_records)
                    << "seed " << seed << " view " << f;
            }
            ++views;
        }
    }
    EXPECT_EQ(views, 600);
    host_key_read(); // the key fed for a failure that did not come
}

// The buffers of each screen, from the heap in the order of old: VDraws as always, then
// VLines, HLines and Pix by the screen, then (but at 320 x 200) the columns' ray slopes;
// the column-ordered lists' keys and the sky's columns by the screen too.
TEST_F(Hires, EachScreenTakesItsBuffersFromTheHeap) {
    ZoneBuilder z;
    build_scene(z);
    z.install();
    auto granules = [](int64_t bytes) { return (bytes + 15) / 16 * 16; };
    for (const Mode& mode : all_modes()) {
        render_test_screen(mode.Scale, mode.BaseWidth);
        const int32_t before = HeapFree;
        render_allocate_buffers();
        render_setup_records();
        const int64_t n = mode.Scale, w = mode.BaseWidth * n, h = 200 * n;
        const int64_t pool = 8 * mode.BaseWidth * n + 98 * (n - 1);
        int64_t want = 16000 + granules(4 * pool) + granules(6 * h) + granules(w * h);
        if (mode.Scale > 1 || mode.BaseWidth != 320) want += granules(4 * w);
        EXPECT_EQ(before - HeapFree, want) << name_of(mode);
        EXPECT_EQ(Screen.VLinePool, pool) << name_of(mode);
        for (int64_t i = 0; i < pool; ++i) ASSERT_EQ(VLines[i].Bottom, -1);
        for (int64_t r = 0; r < h; ++r) ASSERT_EQ(int32_t{HLines[r].RunFloor}, -1);
        EXPECT_EQ(WaitingHead.Key, -1000 * n);
        EXPECT_EQ(WaitingTail.Key, 1000 * n);
        EXPECT_EQ(DeferredHead.Key, -1000 * n);
        EXPECT_EQ(DeferredTail.Key, 1000 * n);
        EXPECT_EQ(SkyRecord.EndColumn, w);
        EXPECT_GT(WaitingTail.Key, w - 1); // above every first column
    }
}

} // namespace
