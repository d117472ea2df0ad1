// The point transform and the wall pass: projection, clipping, rejection, the sky's
// texture start, the limits and the bounded repetition of the pass.
#include <gtest/gtest.h>

#include <cmath>

#include "fixture.h"
#include "host/host.h"

static double real(Fixed f) {
    return f / 65536.0;
}

// Puts a point where the wall pass will find it, in both frames, without the transform.
static void place(int index, double ahead, double left) {
    Point& p = Points[index];
    p.ViewAhead = p.BodyAhead = static_cast<Fixed>(std::lround(ahead * 65536));
    p.ViewLeft = p.BodyLeft = static_cast<Fixed>(std::lround(left * 65536));
    p.Distance = F(static_cast<int32_t>(std::hypot(ahead, left)));
}

// A zone of one visible wall (both edges) whose ends the test places.
static void one_wall(uint16_t flags = WALL_VISIBLE | WALL_TOPEDGE | WALL_BOTEDGE) {
    ZoneBuilder z;
    int tex = brick_texture(z), fl = floor_texture(z);
    int bottom = z.floor(0, fl), top = z.floor(128, fl);
    int p1 = z.point(0, 0);
    int p2 = z.point(0, 1000);
    z.wall(flags, p1, p2, 0, 0, tex, bottom, top);
    z.install();
    set_player(0, 0, 64, 0);
}

TEST(Transform, ExamplesOfBothFrames) {
    ZoneBuilder z;
    int at_eye = z.point(500, 300), ahead = z.point(600, 350), near = z.point(504, 300);
    z.install();
    Points[near].X = F(500) + 242483; // 3.7 ahead
    set_player(500, 300, 64, 0);
    transform_points();
    const Point& e = Points[at_eye];
    EXPECT_EQ(e.ViewAhead | e.ViewLeft | e.BodyAhead | e.BodyLeft | e.Distance, 0);
    EXPECT_EQ(Points[ahead].ViewAhead, F(100));
    EXPECT_EQ(Points[ahead].ViewLeft, F(50));
    EXPECT_EQ(screen_column(Points[ahead].ViewAhead, Points[ahead].ViewLeft), 40);
    EXPECT_EQ(Points[near].Distance, F(3));

    Points[near].X = F(500) + 32768; // 0.5 ahead, 0.5 to the left
    Points[near].Y = F(300) + 32768;
    set_player(500, 300, 64, 0, 30);
    transform_points();
    EXPECT_EQ(Points[near].Distance, 0);
    // The view turns with the look offset, the movement frame stays with the heading.
    EXPECT_EQ(Points[ahead].BodyAhead, F(100));
    EXPECT_EQ(Points[ahead].BodyLeft, F(50));
    EXPECT_NEAR(real(Points[ahead].ViewAhead), 100 * std::cos(M_PI / 6) + 50 * std::sin(M_PI / 6),
                0.01);
    EXPECT_NEAR(real(Points[ahead].ViewLeft), 50 * std::cos(M_PI / 6) - 100 * std::sin(M_PI / 6),
                0.01);
}

TEST(WallPass, BackSideIsRejected) {
    one_wall();
    place(0, 200, -50); // Point1 right of Point2 on the screen
    place(1, 200, 50);
    EXPECT_EQ(wall_pass(1), 0);
    EXPECT_EQ(VDrawCount, 0);
    place(0, 200, 50);
    place(1, 200, -50);
    wall_pass(1);
    EXPECT_EQ(VDrawCount, 1);
}

TEST(WallPass, CutAtTheLeftEdgeKeepsTheTextureOnTheWall) {
    one_wall();
    Walls[0].Length = F(250);
    place(0, 100, 200); // far left of the view
    place(1, 100, -50);
    wall_pass(1);
    ASSERT_EQ(VDrawCount, 1);
    const VDraw& R = VDraws[0];
    // The left edge line: left = 161/240 ahead, 67.08 at 100 ahead.
    EXPECT_NEAR(real(R.End1.ViewAhead), 100, 0.01);
    EXPECT_NEAR(real(R.End1.ViewLeft), 100 * 161.0 / 240, 0.01);
    EXPECT_NEAR(real(R.UStart), 200 - 100 * 161.0 / 240, 0.01);
    EXPECT_NEAR(real(R.USpan), 250 - real(R.UStart), 0.01);
    EXPECT_GE(R.FirstColumn, -1);
    EXPECT_LE(R.FirstColumn, 0);
    EXPECT_EQ(R.EndColumn, 160 + 120);
}

TEST(WallPass, NearLimit) {
    one_wall();
    // Crosses the left edge line 14.5 ahead: not cut, and its first end is 2 ahead.
    place(0, 2, 20);
    place(1, 100, -60);
    wall_pass(16); // the 16th pass: no push by this near wall
    EXPECT_EQ(VDrawCount, 0);
    // Crosses it 17.9 ahead: cut there and drawn.
    place(0, 5, 20);
    place(1, 200, -100);
    wall_pass(16); // the 16th pass: no push by this near wall
    ASSERT_EQ(VDrawCount, 1);
    EXPECT_NEAR(real(VDraws[0].End1.ViewAhead), 17.9, 0.1);
    // Along the near limit itself: never cut, so the first column lies far off screen.
    // At -1000 or below it would not sort above the waiting list's head: rejected.
    place(0, 16, 100); // column 160 - 1500
    place(1, 16, -5);
    wall_pass(16); // the 16th pass: no push by this near wall
    EXPECT_EQ(VDrawCount, 0);
    place(0, 16, 60); // column 160 - 900: kept
    wall_pass(16);    // the 16th pass: no push by this near wall
    ASSERT_EQ(VDrawCount, 1);
    EXPECT_EQ(VDraws[0].FirstColumn, -740);
    clear_frame();
    object_pass();
    for (int16_t x = 0; x < 320; ++x) first_column_pass(x);
    hand_over();
    for (int16_t x = 0; x < 320; ++x) second_column_pass(x);
    EXPECT_NE(code_of(pix(100, 100)), CODE_UNDRAWN);
}

TEST(WallPass, ScreenEdgeColumns) {
    struct Case {
        double a1, l1, a2, l2;
        bool seen;
        int first, end;
    } cases[] = {
        {240, 200, 240, 160.5, false, 0, 0},  // ends exactly at column 0
        {240, 200, 240, 159.5, true, -1, 1},  // ends at column 1
        {240, -159, 240, -300, true, 319, 0}, // starts exactly at column 319
        {240, -160, 240, -300, false, 0, 0},  // starts at column 320
    };
    for (const Case& c : cases) {
        one_wall();
        place(0, c.a1, c.l1);
        place(1, c.a2, c.l2);
        wall_pass(1);
        ASSERT_EQ(VDrawCount, c.seen ? 1 : 0) << c.l1 << " " << c.l2;
        if (!c.seen) continue;
        if (c.end != 0) {
            EXPECT_EQ(VDraws[0].EndColumn, c.end);
        }
        if (c.first == 319) {
            EXPECT_EQ(VDraws[0].FirstColumn, 319);
            clear_frame();
            for (int16_t x = 0; x < 320; ++x) first_column_pass(x);
            const int before = code_of(pix(318, 100)); // the sky's, not the wall's
            EXPECT_TRUE(before != CODE_BRICK && before != CODE_MORTAR && before != CODE_UNDRAWN);
            int code = code_of(pix(319, 100));
            EXPECT_TRUE(code == CODE_BRICK || code == CODE_MORTAR);
        }
    }
}

TEST(WallPass, SkyStartFollowsTheViewAngle) {
    one_wall();
    struct Case {
        int16_t heading, look;
        int32_t steps; // 72 - remainder
    } cases[] = {{0, 0, 72},   {72, 0, 72}, {-72, 0, 72},  {1, 0, 71},
                 {30, 43, 71}, {-1, 0, 73}, {-71, 0, 143}, {720, -360, 72}};
    for (const Case& c : cases) {
        set_player(0, 0, 64, c.heading, c.look);
        place(0, 200, 50);
        place(1, 200, -50);
        wall_pass(1);
        EXPECT_EQ(SkyRecord.UStart, fixed_mul(F(c.steps), 0x44446)) << c.heading;
    }
    set_player(0, 0, 64, 0, 0, 120);
    wall_pass(1);
    EXPECT_NEAR(real(SkyRecord.UStart), 307.2, 0.01); // 72 x 4.26669
    EXPECT_EQ(SkyRecord.BotRow, F(120));
    EXPECT_EQ(SkyRecord.TopRow, F(-80));
}

// Many small walls side by side in view, 400 ahead.
static void wall_row(int count, uint16_t flags) {
    ZoneBuilder z;
    int tex = brick_texture(z);
    for (int i = 0; i < count; ++i) {
        int p1 = z.point(400, i);
        int p2 = z.point(400, i + 1);
        z.wall(flags, p1, p2, 0, 64, tex);
    }
    z.install();
    for (int i = 0; i < count; ++i) {
        place(2 * i, 400, (150 - i * 2.9));
        place(2 * i + 1, 400, (150 - i * 2.9 - 2.5));
    }
}

TEST(WallPass, NinetyNineRecordsFit) {
    set_player(0, 0, 64, 0);
    wall_row(99, WALL_VISIBLE);
    EXPECT_EQ(wall_pass(1), 0);
    EXPECT_EQ(VDrawCount, 99);
}

TEST(WallPassDeath, HundredRecordsRunOutOfVDraws) {
    set_player(0, 0, 64, 0);
    wall_row(100, WALL_VISIBLE);
    host_feed_key(0x011B); // the key that the failure waits for
    EXPECT_EXIT(wall_pass(1), ::testing::ExitedWithCode(1), "Out of VDraws!\n");
}

TEST(WallPassDeath, MaskedWallsRunOutOfVLines) {
    // Nine masked walls across the whole screen reserve 9 x 320 entries.
    ZoneBuilder z;
    int tex = grille_texture(z);
    for (int i = 0; i < 9; ++i) {
        int p1 = z.point(0, 2 * i);
        int p2 = z.point(0, 2 * i + 1);
        z.wall(WALL_VISIBLE | WALL_MASKED, p1, p2, 0, 64, tex);
    }
    z.install();
    set_player(0, 0, 64, 0);
    for (int i = 0; i < 9; ++i) {
        place(2 * i, 100 + i, 68);
        place(2 * i + 1, 100 + i, -68);
    }
    host_feed_key(0x011B);
    EXPECT_EXIT(wall_pass(1), ::testing::ExitedWithCode(1), "Out of VLines!\n");
}

TEST(WallPass, CollisionRunsForEveryWallAndTheSixteenthPassDoesNotPush) {
    // The player stands 40 in front of a wall (its back to it is not seen); a second
    // wall far behind the player, not visible on screen, supplies the floor.
    ZoneBuilder z;
    int tex = brick_texture(z), fl = floor_texture(z);
    int low = z.floor(0, fl), high = z.floor(8, fl);
    z.wall(WALL_VISIBLE, z.point(140, 100), z.point(140, -100), 0, 128, tex);
    z.wall(WALL_BOTEDGE, z.point(-300, -100), z.point(-300, 100), 0, 0, -1, high, -1);
    z.floor(0, fl);
    z.install();
    (void)low;
    set_player(100, 0, 64, 180); // facing away from the near wall
    ThePlayer.FloorBelow = nullptr;
    transform_points();
    EXPECT_EQ(wall_pass(16), 0);
    EXPECT_EQ(ThePlayer.X, F(100));
    EXPECT_EQ(ThePlayer.FloorBelow, &Floors[high]);
    transform_points();
    EXPECT_EQ(wall_pass(1), 1);
    EXPECT_NEAR(real(ThePlayer.X), 90, 0.01); // 50 from the wall
    transform_points();
    EXPECT_EQ(wall_pass(2), 0);
}

TEST(WallPass, PushesBetweenCloseWallsEndAtTheSixteenthPass) {
    ZoneBuilder z;
    int tex = brick_texture(z);
    // Two walls facing each other 90 apart: each push leaves the player within 48 of
    // the other.
    z.wall(WALL_VISIBLE, z.point(45, 100), z.point(45, -100), 0, 128, tex);
    z.wall(WALL_VISIBLE, z.point(-45, -100), z.point(-45, 100), 0, 128, tex);
    z.install();
    set_player(0, 0, 64, 0);
    clear_frame();
    EXPECT_EQ(draw_frame(), 16);
    int code = code_of(pix(160, 100));
    EXPECT_TRUE(code == CODE_BRICK || code == CODE_MORTAR);
}
