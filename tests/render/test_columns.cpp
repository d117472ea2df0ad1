// The first column pass and the column drawer: windows, shade levels, texture mapping,
// see-through index 0, and reads that stay inside a texture whatever its header says.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "fixture.h"

static void place(int index, double ahead, double left) {
    Point& p = Points[index];
    p.ViewAhead = p.BodyAhead = static_cast<Fixed>(std::lround(ahead * 65536));
    p.ViewLeft = p.BodyLeft = static_cast<Fixed>(std::lround(left * 65536));
    p.Distance = F(static_cast<int32_t>(std::hypot(ahead, left)));
}

static int add_wall(ZoneBuilder& z, uint16_t flags, int bot, int top, int tex, int bf = -1,
                    int tf = -1, int effect = -1) {
    int p1 = z.point(0, static_cast<int32_t>(z.points.size()));
    int p2 = z.point(0, static_cast<int32_t>(z.points.size()));
    return z.wall(flags, p1, p2, bot, top, tex, bf, tf, effect);
}

// Both passes over walls whose points the test placed (pass 16: nothing pushes).
static void draw_placed() {
    wall_pass(16);
    object_pass();
    for (int16_t x = 0; x < 320; ++x) first_column_pass(x);
    hand_over();
    for (int16_t x = 0; x < 320; ++x) second_column_pass(x);
}

TEST(ColumnPass, ClosedColumnHidesEverythingFarther) {
    ZoneBuilder z;
    int brick = brick_texture(z), grille = grille_texture(z), fl = floor_texture(z);
    int f0 = z.floor(0, fl), f1 = z.floor(200, fl);
    int near = add_wall(z, WALL_VISIBLE | WALL_TOPEDGE | WALL_BOTEDGE, 0, 0, brick, f0, f1);
    int masked = add_wall(z, WALL_VISIBLE | WALL_MASKED, 0, 64, grille);
    sky_texture(z);
    z.install();
    set_player(0, 0, 100, 0);
    place(Walls[near].Point1 - Points, 50, 30); // columns 16 to 304, rows -300 to 500
    place(Walls[near].Point2 - Points, 50, -30);
    place(Walls[masked].Point1 - Points, 300, 400); // cut at both edges
    place(Walls[masked].Point2 - Points, 300, -400);
    clear_frame();
    wall_pass(16);
    object_pass();
    for (int16_t x = 0; x < 320; ++x) first_column_pass(x);
    const VDraw* grille_record = nullptr;
    for (int i = 0; i < VDrawCount; ++i)
        if (VDraws[i].SourceWall == &Walls[masked]) grille_record = &VDraws[i];
    ASSERT_NE(grille_record, nullptr);
    for (int x = 20; x < 300; ++x) {
        const VLine& e = grille_record->VLines[x - grille_record->FirstColumn];
        EXPECT_EQ(e.Top, 0);
        EXPECT_EQ(e.Bottom, 0);
        for (int y = 0; y < 200; ++y) {
            int code = code_of(pix(x, y));
            ASSERT_TRUE(code == CODE_BRICK || code == CODE_MORTAR) << x << "," << y;
        }
    }
    // Outside the near wall the grille's span was recorded and the sky drawn.
    const VLine& open = grille_record->VLines[5 - grille_record->FirstColumn];
    EXPECT_LT(open.Top, open.Bottom);
    int sky = code_of(pix(5, 10));
    EXPECT_TRUE(sky == CODE_SKY || sky == CODE_CLOUD);
}

TEST(ColumnPass, MaskedIndexZeroShowsWhatLiesBehindSolidDrawsIt) {
    ZoneBuilder z;
    int empty = z.texture(64, 64, [](int, int) -> uint8_t { return 0; });
    int brick = brick_texture(z);
    // Edges, so that the wall behind shows only through the front face.
    int front = add_wall(z, WALL_VISIBLE | WALL_TOPEDGE | WALL_BOTEDGE, 0, 128, empty);
    int back = add_wall(z, WALL_VISIBLE | WALL_TOPEDGE | WALL_BOTEDGE, -1000, 1000, brick);
    z.install();
    set_player(0, 0, 64, 0);
    place(Walls[front].Point1 - Points, 200, 100);
    place(Walls[front].Point2 - Points, 200, -100);
    place(Walls[back].Point1 - Points, 400, 400);
    place(Walls[back].Point2 - Points, 400, -400);
    clear_frame();
    draw_placed();
    // Solid: index 0 goes through shade table 1 (200 / 160).
    EXPECT_EQ(pix(160, 100), 16);
    Walls[front].Flags |= WALL_MASKED;
    clear_frame();
    draw_placed();
    int code = code_of(pix(160, 100));
    EXPECT_TRUE(code == CODE_BRICK || code == CODE_MORTAR);
    EXPECT_EQ(level_of(pix(160, 100)), 2); // the wall behind, 400 / 160
}

TEST(ColumnPass, ShadeLevels) {
    struct Case {
        double depth;
        int32_t shade_distance;
        uint32_t effect_flags;
        Fixed fade;
        int level;
    } cases[] = {
        {800, 160, 0, 0, 5},
        {2400, 160, 0, 0, 15},
        {5000, 160, 0, 0, 15},
        {300, 160, EFFECT_FADING, 229376, 3}, // 3.5
        {300, 160, EFFECT_FADING, F(-2), 0},  // below 0: table 0
        {300, 160, EFFECT_FADING, F(40), 15},
        {300, 160, EFFECT_TEXMOVE, F(9), 1}, // fade value without Fading: by depth
        {800, 64, 0, 0, 12},
    };
    for (const Case& c : cases) {
        ZoneBuilder z;
        int tex = z.texture(64, 64, [](int, int) -> uint8_t { return 1; });
        Effect e{};
        e.Flags = c.effect_flags;
        e.FadeValue = c.fade;
        int eff = z.effect(e);
        int w =
            add_wall(z, WALL_VISIBLE | WALL_TOPEDGE | WALL_BOTEDGE, -5000, 5000, tex, -1, -1, eff);
        z.install();
        set_player(0, 0, 64, 0, 0, 100, c.shade_distance);
        place(Walls[w].Point1 - Points, c.depth, c.depth);
        place(Walls[w].Point2 - Points, c.depth, -c.depth);
        clear_frame();
        draw_placed();
        EXPECT_EQ(pix(160, 100), 1 + 16 * c.level) << c.depth << " " << c.fade;
    }
}

// The column drawer's level by a multiply is shade_level's by a division, at the borders
// of every level, where the quotient saturates, at the ends of the 32-bit range and at
// distances where only the division applies (1 and below).
TEST(ColumnPass, ShadeLevelByMultiplyIsTheDivisions) {
    const Fixed distances[] = {
        -F(3),     0,       1,      2,         3,         7,          0xFFFF,
        FIXED_ONE, 0x10001, F(160), F(64) + 5, 123456789, 0x40000000, INT32_MAX - 1,
        INT32_MAX};
    int compared = 0;
    for (Fixed distance : distances) {
        ThePlayer.ShadeDistance = distance;
        std::vector<int64_t> depths = {0,      1,     -1, INT32_MAX, INT32_MIN, INT32_MAX - 1,
                                       0x7FFF, 0x8000};
        for (int64_t k = 1; k <= 17; ++k)
            for (int64_t d : {k * distance - 1, k * distance, k * distance + 1})
                if (d >= INT32_MIN && d <= INT32_MAX) depths.push_back(d);
        for (int64_t depth : depths) {
            const Fixed f = static_cast<Fixed>(depth);
            ASSERT_EQ(depth_shade_level(nullptr, f), shade_level(nullptr, f))
                << distance << " " << f;
            ++compared;
        }
    }
    // Twice in turn: the kept reciprocal follows the distance.
    ThePlayer.ShadeDistance = F(160);
    EXPECT_EQ(depth_shade_level(nullptr, F(800)), 5);
    ThePlayer.ShadeDistance = F(64);
    EXPECT_EQ(depth_shade_level(nullptr, F(800)), 12);
    Effect fading{};
    fading.Flags = EFFECT_FADING;
    fading.FadeValue = F(3);
    EXPECT_EQ(depth_shade_level(&fading, F(800)), 3);
    EXPECT_GT(compared, 500);
}

TEST(ColumnPass, WallTextureRowsAndRepeat) {
    // 64 texels a column, texel = row; a face 128 high at 200 ahead, one row per unit.
    ZoneBuilder z;
    int tex = z.texture(64, 64, [](int, int r) -> uint8_t { return static_cast<uint8_t>(r); });
    int w = add_wall(z, WALL_VISIBLE, 0, 128, tex);
    sky_texture(z);
    z.install();
    set_player(0, 0, 64, 0);
    place(Walls[w].Point1 - Points, 200, 100);
    place(Walls[w].Point2 - Points, 200, -100);
    clear_frame();
    draw_placed();
    // Rows 36 to 163; row y shows texel row y + 1 - 36, modulo 64; table 1 adds 16.
    // Without edges the wall leaves the window open: the sky fills it above the horizon
    // and draws over the face there.
    EXPECT_EQ(code_of(pix(160, 35)) == CODE_SKY || code_of(pix(160, 35)) == CODE_CLOUD, true);
    Walls[w].Flags |= WALL_TOPEDGE | WALL_BOTEDGE;
    clear_frame();
    draw_placed();
    EXPECT_EQ(pix(160, 164), CODE_UNDRAWN);
    for (int y = 36; y < 164; ++y)
        ASSERT_EQ(pix(160, y), static_cast<uint8_t>(((y - 35) & 63) + 16)) << y;
}

TEST(ColumnPass, WallTextureColumnsFollowTheWall) {
    // 64 columns of 4 texels, texel = column; the wall runs 200 along a line 200 ahead.
    ZoneBuilder z;
    int tex = z.texture(4, 64, [](int c, int) -> uint8_t { return static_cast<uint8_t>(c); });
    Effect e{};
    int eff = z.effect(e);
    int w = add_wall(z, WALL_VISIBLE | WALL_TOPEDGE | WALL_BOTEDGE, -500, 500, tex, -1, -1, eff);
    z.install();
    Walls[w].Length = F(200);
    set_player(0, 0, 64, 0, 0, 100, 1024);
    place(Walls[w].Point1 - Points, 200, 100);
    place(Walls[w].Point2 - Points, 200, -100);
    for (Fixed offset : {0, F(10), F(30000), F(-5)}) {
        Effects[0].OffsetU = offset;
        clear_frame();
        draw_placed();
        for (int x : {60, 100, 160, 200, 259}) {
            // Screen column x looks along left = (160 - x) / 240 ahead: 100 - that left.
            double along = 100 - 200.0 * (160 - x) / 240 + offset / 65536.0;
            int expected = static_cast<int>(std::floor(along)) & 63;
            int got = pix(x, 100);
            EXPECT_TRUE(got == expected || got == ((expected + 63) & 63) ||
                        got == ((expected + 1) & 63))
                << x << " offset " << offset / 65536.0 << " got " << got;
        }
    }
}

TEST(ColumnPass, NegativeColumnRemainderIsBroughtIntoTheTexture) {
    // Positions of 32,768 and more are negative as 16-bit numbers; with a width of 48
    // columns the remainder would be negative too.
    ZoneBuilder z;
    int tex = z.texture(4, 48, [](int c, int) -> uint8_t { return static_cast<uint8_t>(c); });
    Effect e{};
    e.OffsetU = F(32768 + 100);
    int eff = z.effect(e);
    int w = add_wall(z, WALL_VISIBLE | WALL_TOPEDGE | WALL_BOTEDGE, -500, 500, tex, -1, -1, eff);
    z.install();
    Walls[w].Length = F(200);
    set_player(0, 0, 64, 0, 0, 100, 1024);
    place(Walls[w].Point1 - Points, 200, 100);
    place(Walls[w].Point2 - Points, 200, -100);
    clear_frame();
    draw_placed();
    for (int x = 60; x < 260; x += 7) {
        uint8_t got = pix(x, 100);
        ASSERT_LT(got, 48) << x;
    }
    // At the centre u = 100 + 32868 = 32968, as a 16-bit number -32568.
    int u = static_cast<int16_t>(32968);
    int k = u % 48;
    if (k < 0) k += 48;
    EXPECT_EQ(pix(160, 100), k);
}

// Texture headers that break the format's rules: every read stays in the frame, and a
// read past its end wraps to its start.
TEST(ColumnPass, ReadsStayInsideTheFrameWhateverTheHeader) {
    struct Case {
        int16_t width, height;
        uint8_t width2;
    } cases[] = {{64, 64, 10}, {48, 32, 6}, {64, 64, 200}, {3, 5, 2}, {64, 64, 0}};
    for (const Case& c : cases) {
        ZoneBuilder z;
        int tex = z.texture(c.width, c.height, [](int col, int r) -> uint8_t {
            return static_cast<uint8_t>((col * 7 + r) & 0x7F);
        });
        z.textures[static_cast<size_t>(tex)].width2 = c.width2;
        int w = add_wall(z, WALL_VISIBLE | WALL_TOPEDGE | WALL_BOTEDGE, 0, 2000, tex);
        z.install();
        set_player(0, 0, 64, 0, 0, 100, 1024);
        place(Walls[w].Point1 - Points, 40, 30);
        place(Walls[w].Point2 - Points, 40, -30);
        clear_frame();
        draw_placed();
        // Every pixel of the face is one of the frame's texels (table 0 at 40 / 1024);
        // under the address sanitizer any read past the frame fails the test as well.
        const Texture& t = Textures[tex];
        for (int y = 0; y < 200; y += 3) {
            uint8_t got = pix(160, y);
            bool found = false;
            for (int i = 0; i < t.FrameSize && !found; ++i) found = t.FramePixels[i] == got;
            ASSERT_TRUE(found) << c.width << "x" << c.height << " w2 " << int(c.width2) << " y "
                               << y;
        }
    }
}

TEST(ColumnPass, SkyIsDrawnAboveTheHorizonWhereNothingCoversIt) {
    // A low wall that shows sky above it (SkyWall) and floor below.
    ZoneBuilder z;
    int brick = brick_texture(z), fl = floor_texture(z);
    int f0 = z.floor(0, fl);
    int a = z.point(256, 400);
    int b = z.point(256, -400);
    z.wall(WALL_VISIBLE | WALL_SKYWALL | WALL_BOTEDGE, a, b, 0, 32, brick, f0);
    sky_texture(z);
    z.install();
    set_player(0, 0, 64, 0);
    clear_frame();
    draw_frame();
    save_frame_png("sky_over_low_wall");
    // Top edge: 100 + 200/256 * 32 = 125; bottom edge 150.
    for (int x : {0, 160, 319}) {
        for (int y = 0; y < 200; ++y) {
            int code = code_of(pix(x, y));
            if (y < 125) {
                ASSERT_TRUE(code == CODE_SKY || code == CODE_CLOUD) << x << "," << y;
                ASSERT_EQ(level_of(pix(x, y)), 15); // 16000 deep, no effect
            } else if (y < 150) {
                ASSERT_TRUE(code == CODE_BRICK || code == CODE_MORTAR) << x << "," << y;
            } else {
                ASSERT_TRUE(code == CODE_FLOOR_A || code == CODE_FLOOR_B) << x << "," << y;
            }
        }
    }
    // Sky row y shows texel row y + 201 - HorizonRow of column x + 307 (view angle 0).
    const Texture& sky = Textures[TextureCount - 1];
    for (int x : {0, 100, 319}) {
        for (int y = 0; y < 125; y += 13) {
            int column = (x + 307) % sky.Header.Height;
            int row = (y + 201 - 100) & 127;
            EXPECT_EQ(pix(x, y), sky.FramePixels[column * 128 + row] + 16 * 15) << x << "," << y;
        }
    }
}

TEST(ColumnPass, SkyWithoutTextureOrEffect) {
    // A zone without textures: the sky record has no texture and is not drawn.
    ZoneBuilder z;
    int a = z.point(256, 400);
    int b = z.point(256, -400);
    z.wall(WALL_SKYWALL, a, b, 0, 32, -1);
    z.install();
    EXPECT_EQ(SkyRecord.Texture, nullptr);
    EXPECT_EQ(SkyRecord.Effect, nullptr);
    set_player(0, 0, 64, 0);
    clear_frame();
    draw_frame();
    for (int i = 0; i < 64000; ++i) ASSERT_EQ(Pix[i], CODE_UNDRAWN) << i;

    // The last effect's fade level shades the sky; without Fading the depth does.
    ZoneBuilder y;
    sky_texture(y);
    Effect fade{};
    fade.Flags = EFFECT_FADING;
    fade.FadeValue = F(2);
    y.effect(fade);
    y.install();
    EXPECT_EQ(SkyRecord.Texture, &Textures[0]);
    EXPECT_EQ(SkyRecord.Effect, &Effects[0]);
    set_player(0, 0, 64, 0);
    clear_frame();
    draw_frame();
    EXPECT_EQ(level_of(pix(10, 10)), 2);
    EXPECT_EQ(code_of(pix(10, 150)), CODE_SKY); // and what is open below the horizon
    Effects[0].Flags = 0;
    clear_frame();
    draw_frame();
    EXPECT_EQ(level_of(pix(10, 10)), 15);
}

TEST(ColumnPass, FarRecordsKeepTheSkyLast) {
    // A record 20,000 ahead would sort behind the sky; it enters with key 15,999.
    ZoneBuilder z;
    int brick = brick_texture(z);
    int w = add_wall(z, WALL_VISIBLE, 0, 64, brick);
    int near = add_wall(z, WALL_VISIBLE, 0, 64, brick);
    sky_texture(z);
    z.install();
    set_player(0, 0, 64, 0);
    place(Walls[w].Point1 - Points, 20000, 2000);
    place(Walls[w].Point2 - Points, 20000, -2000);
    place(Walls[near].Point1 - Points, 300, 20);
    place(Walls[near].Point2 - Points, 300, -20);
    clear_frame();
    wall_pass(16);
    object_pass();
    for (int16_t x = 0; x <= 160; ++x) first_column_pass(x);
    // Active list: the near wall, the far wall, then the sky record.
    const VDraw* r = ActiveHead.Next;
    ASSERT_EQ(r->SourceWall, &Walls[near]);
    r = r->Next;
    ASSERT_EQ(r->SourceWall, &Walls[w]);
    EXPECT_EQ(r->Next, &SkyRecord);
    EXPECT_EQ(SkyRecord.Next, nullptr);
    for (int16_t x = 161; x < 320; ++x) first_column_pass(x);
    hand_over();
    for (int16_t x = 0; x < 320; ++x) second_column_pass(x);
}

TEST(ColumnPass, EqualEdgeRowsDrawNoFacePixel) {
    ZoneBuilder z;
    int tex = z.texture(64, 64, [](int, int) -> uint8_t { return 1; });
    int w = add_wall(z, WALL_VISIBLE, 64, 64, tex); // at eye height: top = bottom row
    sky_texture(z);
    z.install();
    set_player(0, 0, 64, 0);
    place(Walls[w].Point1 - Points, 200, 100);
    place(Walls[w].Point2 - Points, 200, -100);
    clear_frame();
    draw_placed();
    for (int i = 0; i < 64000; ++i) ASSERT_NE(Pix[i], 17) << i;
}

TEST(ColumnPass, RowsPastTheFrameWrapToItsStart) {
    // Width2 10 on a 64 x 64 texture: rows up to 1,023 of column 60 run past the frame's
    // 4,096 bytes and wrap to its start.
    ZoneBuilder z;
    int tex = z.texture(64, 64, [](int col, int r) -> uint8_t {
        return static_cast<uint8_t>((col * 64 + r) % 251);
    });
    z.textures[static_cast<size_t>(tex)].width2 = 10;
    Effect e{};
    e.OffsetU = F(60);
    int eff = z.effect(e);
    int w = add_wall(z, WALL_VISIBLE | WALL_TOPEDGE | WALL_BOTEDGE, 0, 2000, tex, -1, -1, eff);
    z.install();
    set_player(0, 0, 64, 0, 0, 100, 1024);
    place(Walls[w].Point1 - Points, 40, 30);
    place(Walls[w].Point2 - Points, 40, -30);
    clear_frame();
    draw_placed();
    const VDraw& R = VDraws[0];
    const Texture& t = Textures[tex];
    const Fixed dv = fixed_div(R.FaceHeight, fixed_sub(R.BotRow, R.TopRow));
    int wrapped = 0;
    for (int y = 0; y < 200; ++y) {
        Fixed v = fixed_mul(F(y + 1) - R.TopRow, dv); // the face starts far above the screen
        int32_t offset = 60 * 64 + (fixed_int(v) & 1023);
        wrapped += offset >= 4096;
        ASSERT_EQ(pix(160, y), t.FramePixels[offset % 4096]) << y; // table 0 at 40 / 1024
    }
    EXPECT_GT(wrapped, 0);
}

// Column runs go four rows a round, solid and see-through alike: at runs of every length,
// steps that wrap the texture column many times and positions that wrap round 32 bits,
// every row shows the texel of its own position v + k dv, and a see-through run leaves
// the pixels of its index-0 texels as they were.
TEST(ColumnPass, RunsOfEveryLengthShowEachRowsTexel) {
    ZoneBuilder z;
    int tex = z.texture(64, 64, [](int c, int r) -> uint8_t {
        return static_cast<uint8_t>((c + r) % 3 == 0 ? 0 : 1 + (c * 7 + r) % 14);
    });
    sky_texture(z);
    z.install();
    set_player(0, 0, 64, 0);
    VDraw record{};
    record.Texture = &Textures[tex];
    record.FirstColumn = 0;
    record.UStep = FIXED_ONE;
    record.Depth = F(300);
    const uint8_t* column = Textures[tex].FramePixels + 64 * (100 % 64);
    const uint8_t* shade = shade_table(shade_level(nullptr, record.Depth));
    const Fixed steps[] = {0x4000, 0xC123, FIXED_ONE, 0x30001, 0x7FFF0000, -0x9000};
    const Fixed tops[] = {F(10), F(10) + 0x8000, -0x7FFF0000};
    for (Fixed dv : steps) {
        for (Fixed top_row : tops) {
            for (int16_t rows = 0; rows <= 13; ++rows) {
                record.VStep = dv;
                record.TopRow = top_row;
                record.SpanTop = 20;
                record.SpanBottom = static_cast<int16_t>(20 + rows);
                for (int masked = 0; masked < 2; ++masked) {
                    record.Flags = VDRAW_OBJECT | WALL_VISIBLE | (masked ? WALL_MASKED : 0);
                    clear_frame();
                    draw_column(100, &record);
                    uint32_t v = static_cast<uint32_t>(fixed_mul(fixed_sub(F(21), top_row), dv));
                    for (int y = 0; y < 200; ++y) {
                        uint8_t want = CODE_UNDRAWN;
                        if (y >= 20 && y < 20 + rows) {
                            const uint8_t texel = column[(v >> 16) & 63];
                            if (!masked || texel != 0) want = shade[texel];
                            v += static_cast<uint32_t>(dv);
                        }
                        ASSERT_EQ(pix(100, y), want)
                            << dv << " " << top_row << " " << rows << " " << masked << " " << y;
                    }
                }
            }
        }
    }
}
