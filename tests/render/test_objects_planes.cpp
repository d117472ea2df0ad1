// Ordered lists, the object pass, floor and ceiling runs and spans, and the second
// column pass.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "fixture.h"
#include "host/host.h"

// Writes a point's view coordinates directly as 16.16 values, so a test chooses the exact depth
// and side offset whatever the player's position and heading. Distance is cut to whole units:
// 15.99 ahead gives ViewAhead 1047921, just under 16 * 65536 = 1048576, but a Distance of F(15).
// The tests call it after set_player and before wall_pass.
static void place(int index, double ahead, double left) {
    Point& p = Points[index];
    p.ViewAhead = p.BodyAhead = static_cast<Fixed>(std::lround(ahead * 65536));
    p.ViewLeft = p.BodyLeft = static_cast<Fixed>(std::lround(left * 65536));
    p.Distance = F(static_cast<int32_t>(std::hypot(ahead, left)));
}

// The search runs from the head towards higher keys and stops at the first equal one, so b goes in
// before a and the list reads c(3), b(5), a(5). The end keys -1000 and 1000 bracket the keys used
// here.
TEST(Lists, EqualKeysPutTheLaterRecordFirst) {
    VDraw head{}, tail{}, a{}, b{}, c{};
    head.Key = -1000;
    tail.Key = 1000;
    head.Next = &tail;
    tail.Prev = &head;
    a.Key = 5;
    b.Key = 5;
    c.Key = 3;
    list_insert(&a, &head);
    list_insert(&b, &head);
    list_insert(&c, &head);
    EXPECT_EQ(head.Next, &c);
    EXPECT_EQ(c.Next, &b);
    EXPECT_EQ(b.Next, &a);
    EXPECT_EQ(a.Next, &tail);
    EXPECT_EQ(tail.Prev, &a);
    // Unlinking returns the record that followed, so a caller walking the list can go on from
    // there.
    EXPECT_EQ(list_unlink(&b), &a);
    EXPECT_EQ(c.Next, &a);
    EXPECT_EQ(a.Prev, &c);
}

// One object standing on a point the test places, its texture 32 columns of 64 texels.
static void one_object(double ahead, double left, int32_t height = 0) {
    ZoneBuilder z;
    int figure = figure_texture(z);
    z.object(z.point(0, 0), height, figure);
    sky_texture(z);
    z.install();
    set_player(0, 0, 64, 0);
    // This comes after set_player and replaces the view position of the map point (0, 0), which
    // coincides with the player.
    place(0, ahead, left);
    wall_pass(16);
    object_pass();
}

TEST(Objects, SizeAndPlaceOnScreen) {
    // 64 units wide and 128 high at 200 ahead: 76.8 columns, 128 rows from row 36.
    one_object(200, 0);
    ASSERT_EQ(VDrawCount, 1);
    const VDraw& R = VDraws[0];
    EXPECT_EQ(R.Flags, 0x4003);
    EXPECT_EQ(R.FirstColumn, 160 - 38); // 160 - int(38.4)
    EXPECT_EQ(R.EndColumn, 160 + 39);   // 160 - int(-38.4)
    EXPECT_EQ(R.BotRow, F(164));
    EXPECT_EQ(R.TopRow, F(36));
    EXPECT_EQ(R.Depth, F(200));
    EXPECT_EQ(VLineCount, R.EndColumn - R.FirstColumn);
    clear_frame();
    for (int16_t x = 0; x < 320; ++x) first_column_pass(x);
    hand_over();
    for (int16_t x = 0; x < 320; ++x) second_column_pass(x);
    // Upright: the head (top rows) above the body; index 0 around it left alone.
    EXPECT_EQ(code_of(pix(160, 36 + 20)), CODE_HEAD);
    EXPECT_EQ(code_of(pix(160, 160)), CODE_BODY);
    EXPECT_EQ(code_of(pix(R.FirstColumn + 1, 40)), CODE_SKY);
    EXPECT_EQ(code_of(pix(R.FirstColumn - 1, 160)), CODE_SKY); // nothing else lies there
}

TEST(Objects, CutAtTheScreenEdges) {
    one_object(200, 150); // left edge: columns -142 to -65 cut... centre 160 - 180
    ASSERT_EQ(VDrawCount, 1);
    // The right edge is at 240 * (150 - 32) / 200 = 141.6, rounded down to 141, so the end column
    // is 160 - 141 = 19.
    EXPECT_EQ(VDraws[0].EndColumn, 160 - 180 + 39);
    EXPECT_EQ(VDrawCount, 1);
    one_object(200, 140); // columns -46 to 31: 46 columns off screen
    // Each call of one_object installs a new zone and runs the passes again, so the count is 1 and
    // not the sum of both calls.
    ASSERT_EQ(VDrawCount, 1);
    const VDraw& R = VDraws[0];
    EXPECT_EQ(R.FirstColumn, 0);
    // 32 texture columns over 77 screen columns.
    EXPECT_EQ(R.UStep, fixed_div(F(64), F(77)) >> 1);
    // The 46 columns cut off at the left must still advance the texture. UStep is about 0.4156, so
    // drawing starts at texture column 19.1 instead of squeezing the whole figure into the visible
    // part.
    EXPECT_EQ(R.UStart, fixed_mul(F(46), R.UStep));
    EXPECT_EQ(VLineCount, R.EndColumn);
    one_object(200, -140);
    ASSERT_EQ(VDrawCount, 1);
    EXPECT_EQ(VDraws[0].EndColumn, 320);
}

TEST(Objects, NearLimitAndRecordsThatNeverShow) {
    // The near limit is inclusive: an object at exactly 16 is kept, and one slightly nearer gets
    // no record.
    one_object(16, 0);
    EXPECT_EQ(VDrawCount, 1);
    one_object(15.99, 0);
    EXPECT_EQ(VDrawCount, 0);
    // First column exactly 320: a record without VLine entries that is never drawn.
    // 200 ahead, half width 32: 240 * (left + 32) / 200 = -160 when left = -165.33.
    one_object(200, -165.3333333);
    ASSERT_EQ(VDrawCount, 1);
    EXPECT_EQ(VDraws[0].FirstColumn, 320);
    EXPECT_EQ(VLineCount, 0);
    clear_frame();
    for (int16_t x = 0; x < 320; ++x) first_column_pass(x);
    hand_over();
    for (int16_t x = 0; x < 320; ++x) second_column_pass(x);
    // The record still goes through both passes, so a write for column 320 that spilled into the
    // next row would be found here.
    for (int i = 0; i < 64000; ++i) ASSERT_NE(code_of(Pix[i]), CODE_BODY);
}

TEST(SecondPass, ObjectInFrontOfAGrilleIsDrawnAfterIt) {
    ZoneBuilder z;
    int grille = grille_texture(z), stone = stone_texture(z), figure = figure_texture(z);
    int g1 = z.point(0, 0);
    int g2 = z.point(0, 1);
    z.wall(WALL_VISIBLE | WALL_MASKED, g1, g2, 0, 128, grille);
    int b1 = z.point(0, 2);
    int b2 = z.point(0, 3);
    z.wall(WALL_VISIBLE | WALL_TOPEDGE | WALL_BOTEDGE, b1, b2, -2000, 2000, stone);
    z.object(z.point(0, 4), 0, figure);
    z.install();
    // The map points lie one unit apart, while the placed ends span 600 and 1000. The lengths are
    // set to match, as texture columns would otherwise not fit the view.
    Walls[0].Length = F(600);
    Walls[1].Length = F(1000);
    // The last argument of 1024 keeps the figure at depth 200 in table 0, which lets the loop
    // below compare screen pixels with raw texture bytes.
    set_player(0, 0, 64, 0, 0, 100, 1024);
    place(g1, 300, 300);
    place(g2, 300, -300);
    place(b1, 500, 500);
    place(b2, 500, -500);
    place(4, 200, 0);
    clear_frame();
    wall_pass(16);
    object_pass();
    for (int16_t x = 0; x < 320; ++x) first_column_pass(x);
    hand_over();
    for (int16_t x = 0; x < 320; ++x) second_column_pass(x);
    save_frame_png("object_before_grille");
    const Texture& fig = Textures[figure];
    const Texture& gr = Textures[grille];
    int figure_pixels = 0, grille_pixels = 0, behind = 0;
    // Grille rows 100 + 200/300 * (64 - 128) = 57.3 to 142.7; figure rows 36 to 164.
    for (int x = 124; x < 196; ++x) {
        // Rows 60 to 139 and columns 124 to 195 lie inside both the grille and the figure, so each
        // pixel tests the order of the two.
        for (int y = 60; y < 140; ++y) {
            // Which texels lie under this pixel, by the objects' own mapping.
            const VDraw* obj = nullptr;
            // The object is found by its flag, so the test does not depend on its place among the
            // wall records.
            for (int i = 0; i < VDrawCount; ++i)
                if (VDraws[i].Flags & VDRAW_OBJECT) obj = &VDraws[i];
            ASSERT_NE(obj, nullptr);
            int u = fixed_int(fixed_mul(F(x - obj->FirstColumn), obj->UStep) + obj->UStart);
            // A row is sampled at its lower edge, hence y + 1. For row 60 this is (61 - 36) * 0.5
            // = 12.5, texel 12.
            int v = fixed_int(fixed_mul(F(y + 1) - obj->TopRow, obj->VStep));
            // Texels are stored column by column, 64 to a column, and index 0 is see-through.
            uint8_t ft = fig.FramePixels[(u % 32) * 64 + (v & 63)];
            int code = code_of(pix(x, y));
            if (ft != 0) {
                ASSERT_EQ(pix(x, y), ft) << x << "," << y; // table 0 at 200 / 1024
                ++figure_pixels;
            } else if (code == CODE_BAR) {
                ++grille_pixels;
            } else {
                ASSERT_TRUE(code == CODE_STONE_A || code == CODE_STONE_B) << x << "," << y;
                ++behind;
            }
        }
    }
    (void)gr;
    // The lower bounds prove that figure, bars and background all occurred; without them the loop
    // could pass while testing one case.
    EXPECT_GT(figure_pixels, 500);
    EXPECT_GT(grille_pixels, 200);
    EXPECT_GT(behind, 200);
}

TEST(SecondPass, MaskedWallHiddenByANearerWallDrawsNothing) {
    ZoneBuilder z;
    // A grille without holes leaves a bar pixel wherever it is drawn at all.
    int grille = z.texture(64, 64, [](int, int) -> uint8_t { return CODE_BAR; });
    int stone = stone_texture(z);
    int g1 = z.point(0, 0);
    int g2 = z.point(0, 1);
    z.wall(WALL_VISIBLE | WALL_MASKED, g1, g2, 0, 128, grille);
    int b1 = z.point(0, 2);
    int b2 = z.point(0, 3);
    z.wall(WALL_VISIBLE | WALL_TOPEDGE | WALL_BOTEDGE, b1, b2, -2000, 2000, stone);
    z.install();
    set_player(0, 0, 64, 0);
    place(g1, 300, 300);
    place(g2, 300, -300);
    // 240 * 20 / 100 = 48, so the near wall covers about columns 112 to 208, and its heights of
    // -2000 to 2000 fill them from top to bottom.
    place(b1, 100, 20);
    place(b2, 100, -20);
    clear_frame();
    wall_pass(16);
    object_pass();
    for (int16_t x = 0; x < 320; ++x) first_column_pass(x);
    hand_over();
    for (int16_t x = 0; x < 320; ++x) second_column_pass(x);
    for (int y = 0; y < 200; ++y) {
        ASSERT_NE(code_of(pix(160, y)), CODE_BAR);
        // Column 50 lies beside the near wall. It shows that the grille is drawn there, so its
        // absence at column 160 is due to the covering.
        ASSERT_EQ(code_of(pix(50, 100)), CODE_BAR);
    }
}

// ---- floors and ceilings --------------------------------------------------------------

static int plane_zone(uint32_t effect_flags = 0, Fixed offset_u = 0) {
    ZoneBuilder z;
    int fl = floor_texture(z);
    Effect e{};
    e.Flags = effect_flags;
    e.OffsetU = offset_u;
    int eff = z.effect(e);
    int plane = z.floor(0, fl, eff);
    z.install();
    set_player(37, -11, 64, 20);
    return plane;
}

TEST(Planes, DistanceOfARowAndItsShade) {
    int plane = plane_zone();
    clear_frame();
    // The horizon row shows the plane as the row beside it on the plane's side does.
    draw_plane_span(101, &Floors[plane], 0, 320);
    std::vector<uint8_t> below(Pix + 101 * 320, Pix + 102 * 320);
    draw_plane_span(100, &Floors[plane], 0, 320);
    for (int x = 0; x < 320; ++x) ASSERT_EQ(pix(x, 100), below[static_cast<size_t>(x)]);
    // 64 below the eye on row 150: D = 64 / 50 * 240 = 307.2, table 1 at 160.
    draw_plane_span(150, &Floors[plane], 0, 320);
    for (int x = 0; x < 320; ++x) {
        ASSERT_EQ(level_of(pix(x, 150)), 1);
        ASSERT_TRUE(code_of(pix(x, 150)) == CODE_FLOOR_A || code_of(pix(x, 150)) == CODE_FLOOR_B);
    }
    // The centre column of the row shows the map point 307.2 * 0.832 ahead.
    double heading = 20 * M_PI / 180, d = 307.2 * 0xD504 / 65536.0;
    double mx = 37 + d * std::cos(heading), my = -11 + d * std::sin(heading);
    int c = static_cast<int>(std::floor(-my)) & 63, r = static_cast<int>(std::floor(mx)) & 63;
    int expected = ((c / 32) + (r / 32)) % 2 == 0 ? CODE_FLOOR_A : CODE_FLOOR_B;
    EXPECT_EQ(code_of(pix(160, 150)), expected);
    // A plane above the eye seen below the horizon: negative distance, table 0.
    Floors[plane].Height = F(300);
    draw_plane_span(150, &Floors[plane], 0, 320);
    EXPECT_EQ(level_of(pix(160, 150)), 0);
}

TEST(Planes, TexMoveOffsetShiftsThePatternHalfATile) {
    int plane = plane_zone(EFFECT_TEXMOVE, 0);
    clear_frame();
    draw_plane_span(170, &Floors[plane], 0, 320);
    // The row is copied because the next span overwrites it in Pix.
    std::vector<uint8_t> plain(Pix + 170 * 320, Pix + 171 * 320);
    Effects[0].OffsetU = F(32);
    draw_plane_span(170, &Floors[plane], 0, 320);
    for (int x = 0; x < 320; ++x) {
        int before = code_of(plain[static_cast<size_t>(x)]);
        // The squares are 32 texels wide, so a shift of 32 swaps the two colours at every pixel.
        ASSERT_EQ(code_of(pix(x, 170)), before == CODE_FLOOR_A ? CODE_FLOOR_B : CODE_FLOOR_A);
    }
    Effects[0].Flags = 0; // the same offset without TexMove changes nothing
    draw_plane_span(170, &Floors[plane], 0, 320);
    for (int x = 0; x < 320; ++x) ASSERT_EQ(pix(x, 170), plain[static_cast<size_t>(x)]);
}

TEST(Planes, RunsOpenCloseAndClip) {
    int plane = plane_zone();
    Floor* f = &Floors[plane];
    clear_frame();
    // A run that begins at column 40 and is closed at 40 draws nothing.
    RowRange range{0, -1};
    update_plane_runs(40, f, 150, 160, &range);
    EXPECT_EQ(HLines[155].RunStart, 40);
    update_plane_runs(40, nullptr, 150, 160, nullptr);
    EXPECT_EQ(int32_t{HLines[155].RunFloor}, -1);
    for (int i = 0; i < 64000; ++i) ASSERT_EQ(Pix[i], CODE_UNDRAWN);

    // An empty range, then rows covered: that column starts over as a first range.
    range = {0, -1};
    update_plane_runs(10, f, 150, 150, &range);
    update_plane_runs(11, f, 150, 160, &range);
    EXPECT_EQ(range.Top, 150);
    EXPECT_EQ(range.Bottom, 160);
    update_plane_runs(12, f, 150, 160, &range);
    update_plane_runs(319, f, 150, 160, &range);
    for (int y = 150; y < 160; ++y) {
        ASSERT_EQ(pix(10, y), CODE_UNDRAWN);
        ASSERT_NE(pix(11, y), CODE_UNDRAWN);
        ASSERT_NE(pix(319, y), CODE_UNDRAWN);
    }
    // A following range that shrinks closes the rows it leaves; one that grows opens them.
    clear_frame();
    range = {0, -1};
    update_plane_runs(100, f, 150, 170, &range);
    update_plane_runs(101, f, 155, 175, &range);
    EXPECT_EQ(HLines[152].RunStart, -1);
    EXPECT_EQ(int32_t{HLines[152].RunFloor}, -1);
    EXPECT_NE(pix(100, 152), CODE_UNDRAWN);
    EXPECT_EQ(pix(101, 152), CODE_UNDRAWN);
    EXPECT_EQ(HLines[172].RunStart, 101);

    // Spans stay on their row and on the screen.
    clear_frame();
    draw_plane_span(199, f, -30, 900);
    for (int x = 0; x < 320; ++x) ASSERT_NE(pix(x, 199), CODE_UNDRAWN);
    for (int x = 0; x < 320; ++x) ASSERT_EQ(pix(x, 198), CODE_UNDRAWN);
    draw_plane_span(120, f, 300, 900);
    EXPECT_EQ(pix(299, 120), CODE_UNDRAWN);
    EXPECT_EQ(pix(0, 121), CODE_UNDRAWN);
}

// Closing and reopening take exactly the rows asked for, wherever a range begins and ends
// (the runs keep 64 rows to a word of their bookkeeping).
TEST(Planes, RangesCloseAndReopenExactlyTheirRows) {
    int plane = plane_zone();
    Floor* f = &Floors[plane];
    const int16_t edges[][2] = {{0, 200},   {63, 64},   {63, 65},   {64, 128}, {1, 127},
                                {127, 193}, {128, 192}, {191, 200}, {0, 1},    {199, 200}};
    for (const auto& e : edges) {
        clear_frame();
        RowRange range{0, -1};
        update_plane_runs(10, f, 0, 200, &range); // every row opens at column 10
        update_plane_runs(20, nullptr, e[0], e[1], nullptr);
        for (int r = 0; r < 200; ++r) {
            bool closed = r >= e[0] && r < e[1];
            ASSERT_EQ(int32_t{HLines[r].RunFloor}, closed ? -1 : plane) << e[0] << ".." << e[1];
            ASSERT_EQ(pix(19, r) != CODE_UNDRAWN, closed) << r;
        }
        update_plane_runs(21, f, 0, 200, &range); // the closed rows open again, at 21
        for (int r = 0; r < 200; ++r)
            ASSERT_EQ(HLines[r].RunStart, r >= e[0] && r < e[1] ? 21 : 10) << r;
    }
}

TEST(Planes, NonSquareTexturesWrapIntoTheirFrame) {
    struct Case {
        int16_t width, height;
        uint8_t width2;
    } cases[] = {{64, 32, 6}, {32, 64, 5}, {48, 48, 6}, {64, 64, 12}, {1, 1, 0}, {64, 64, 40}};
    for (const Case& c : cases) {
        ZoneBuilder z;
        int tex = z.texture(c.width, c.height, [](int col, int r) -> uint8_t {
            // Texels hold only 1 to 15, so a 0 or a larger code on the screen means that a read
            // left the frame.
            return static_cast<uint8_t>(((col * 5 + r) % 15) + 1);
        });
        // The header value is replaced before install. Some cases disagree with the real width,
        // such as 12 and 40 for 64 columns, and must still wrap inside the frame.
        z.textures[static_cast<size_t>(tex)].width2 = c.width2;
        int plane = z.floor(0, tex);
        z.install();
        set_player(1000, -700, 64, 33);
        clear_frame();
        for (int16_t row = 101; row < 200; ++row) draw_plane_span(row, &Floors[plane], 0, 320);
        for (int y = 101; y < 200; ++y)
            for (int x = 0; x < 320; ++x) {
                int code = code_of(pix(x, y));
                ASSERT_TRUE(code >= 1 && code <= 15) << c.width << "x" << c.height;
            }
    }
}

TEST(ListsDeath, InsertingAListHeadIntoItselfRunsTheCrashPrompt) {
    host_feed_key(0x011B); // Escape at the prompt ends the run
    EXPECT_EXIT(list_insert(&WaitingHead, &WaitingHead), ::testing::ExitedWithCode(1),
                "Crashing...\n");
}

// Two planes at height 0, told apart by their textures' codes.
static bool is_floor(uint8_t pixel) {
    return code_of(pixel) == CODE_FLOOR_A || code_of(pixel) == CODE_FLOOR_B;
}
static bool is_tiles(uint8_t pixel) {
    return code_of(pixel) == CODE_CEIL_A || code_of(pixel) == CODE_CEIL_B;
}

TEST(Planes, NoRunIsGivenUpUndrawn) {
    ZoneBuilder z;
    int fl = floor_texture(z), ce = ceiling_texture(z);
    int a = z.floor(0, fl), b = z.floor(0, ce);
    z.install();
    set_player(37, -11, 64, 20);
    Floor* f = &Floors[a];
    Floor* g = &Floors[b];

    // A range that grows over a row another record's run holds draws that run up to
    // the column before its own opens there.
    clear_frame();
    plane_runs_begin_frame();
    RowRange far{0, -1}, near{0, -1};
    update_plane_runs(100, f, 140, 160, &far);
    update_plane_runs(119, g, 150, 160, &near);
    update_plane_runs(120, g, 145, 160, &near);
    for (int x = 100; x < 120; ++x) ASSERT_TRUE(is_floor(pix(x, 148))) << x;
    EXPECT_EQ(HLines[148].RunStart, 120);
    EXPECT_EQ(int32_t{HLines[148].RunFloor}, b);
    EXPECT_EQ(pix(120, 148), CODE_UNDRAWN); // still open

    // A farther record's range that shrinks leaves a row that a nearer record's range
    // holds in the same column; a row of both ranges whose run ended opens again.
    clear_frame();
    plane_runs_begin_frame();
    RowRange nearer{0, -1}, farther{0, -1};
    update_plane_runs(50, f, 10, 60, &farther);
    update_plane_runs(51, f, 10, 20, &nearer);  // first range: rows 10-19 go on
    update_plane_runs(51, f, 20, 60, &farther); // and the farther record gives them up
    EXPECT_EQ(HLines[15].RunStart, 50);
    EXPECT_EQ(int32_t{HLines[15].RunFloor}, a);
    update_plane_runs(52, nullptr, 10, 20, nullptr); // a face begins there
    for (int x = 50; x < 52; ++x) ASSERT_TRUE(is_floor(pix(x, 15))) << x;
    update_plane_runs(52, nullptr, 30, 40, nullptr); // a face closes rows 30-39
    update_plane_runs(53, f, 20, 60, &farther);
    EXPECT_EQ(HLines[35].RunStart, 53);
    EXPECT_EQ(int32_t{HLines[35].RunFloor}, a);

    // The last column: a row of the range whose run shows another plane gets this
    // plane's pixel there; the others are drawn to the edge as they run.
    clear_frame();
    plane_runs_begin_frame();
    RowRange other{0, -1}, last{0, -1};
    update_plane_runs(300, f, 170, 180, &other);
    update_plane_runs(318, g, 175, 185, &last);
    update_plane_runs(319, g, 170, 185, &last);
    EXPECT_TRUE(is_floor(pix(318, 172)));
    EXPECT_TRUE(is_tiles(pix(319, 172)));
    EXPECT_TRUE(is_tiles(pix(319, 180)));
    EXPECT_TRUE(is_tiles(pix(318, 180)));

    // A run still open when the frame ends is drawn to the right edge, and the next
    // frame begins with none.
    clear_frame();
    plane_runs_begin_frame();
    RowRange open{0, -1};
    update_plane_runs(200, f, 190, 195, &open);
    plane_runs_end_frame();
    for (int x = 200; x < 320; ++x) ASSERT_TRUE(is_floor(pix(x, 192))) << x;
    EXPECT_EQ(pix(199, 192), CODE_UNDRAWN);
    EXPECT_EQ(int32_t{HLines[192].RunFloor}, -1);
    HLines[60].RunFloor = a;
    plane_runs_begin_frame();
    EXPECT_EQ(int32_t{HLines[60].RunFloor}, -1);
}
