// The player against walls: the push out of a wall and the floor and ceiling chosen for
// the room the player stands in. Single walls are set up in the player's movement frame;
// the walks run player_control with a small stand-in for the point transform and the
// wall pass's repetition.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "world/collision.h"
#include "world/control.h"
#include "world/world.h"
#include "world_fixture.h"

namespace {

constexpr Fixed F(int32_t v) {
    return v * FIXED_ONE;
}
double real(Fixed v) {
    return v / 65536.0;
}

// A point in the movement frame, with its distance in whole units.
Point body_point(double ahead, double left) {
    Point p = {};
    p.BodyAhead = static_cast<Fixed>(std::lround(ahead * 65536));
    p.BodyLeft = static_cast<Fixed>(std::lround(left * 65536));
    p.Distance = F(static_cast<int32_t>(std::sqrt(ahead * ahead + left * left)));
    return p;
}

Wall make_wall(Point* p1, Point* p2, uint16_t flags, Floor* bot = nullptr, Floor* top = nullptr) {
    double dx = real(p2->X - p1->X), dy = real(p2->Y - p1->Y);
    if (dx == 0 && dy == 0) {
        dx = real(p2->BodyAhead - p1->BodyAhead);
        dy = real(p2->BodyLeft - p1->BodyLeft);
    }
    Wall w = {};
    w.Flags = flags;
    w.Point1 = p1;
    w.Point2 = p2;
    w.Bot = 0;
    w.Top = F(128);
    w.Length = static_cast<Fixed>(std::sqrt(dx * dx + dy * dy) * 65536);
    w.BotFloor = bot;
    w.TopFloor = top;
    return w;
}

Fixed wall_bottom(const Wall& w) {
    return (w.Flags & WALL_BOTEDGE) ? w.BotFloor->Height : w.Bot;
}
Fixed wall_top(const Wall& w) {
    return (w.Flags & WALL_TOPEDGE) ? w.TopFloor->Height : w.Top;
}

class Collision : public ::testing::Test {
  protected:
    void SetUp() override {
        test_world_reset();
        ThePlayer.Height = F(64);
        ThePlayer.MoveCos = F(1);
    }
    // One pass over `walls`; true when it pushed.
    static bool pass(std::vector<Wall>& walls, bool push = true) {
        CollisionPass state;
        collision_begin(&state, push);
        for (Wall& w : walls)
            if (collide_wall(&state, &w, wall_bottom(w), wall_top(w))) return true;
        collision_end(&state);
        return false;
    }
    Floor low = floor_at(0), high = floor_at(32), roof = floor_at(200);
};

TEST_F(Collision, NearVisibleWallPushesThePlayerTo50) {
    Point p1 = body_point(30, 50), p2 = body_point(30, -50); // straight ahead, facing us
    std::vector<Wall> walls = {make_wall(&p1, &p2, WALL_VISIBLE)};
    ThePlayer.X = F(1000);
    ThePlayer.Y = F(7);
    EXPECT_TRUE(pass(walls));
    EXPECT_EQ(ThePlayer.X, F(1000 - 20)); // 30 -> 50: 20 back along the heading
    EXPECT_EQ(ThePlayer.Y, F(7));
}

TEST_F(Collision, PushNeedsAVisibleWallWithinReachAroundTheEye) {
    const struct {
        const char* Name;
        double Ahead;
        uint16_t Flags;
        int32_t Bot, Top;
        bool Push;
    } cases[] = {
        {"near", 30, WALL_VISIBLE, 0, 128, true},
        {"touching", 0, WALL_VISIBLE, 0, 128, true},
        {"just within", 47.99, WALL_VISIBLE, 0, 128, true},
        {"at 48", 48, WALL_VISIBLE, 0, 128, false},
        {"invisible", 30, 0, 0, 128, false},
        {"top at the eye", 30, WALL_VISIBLE, 0, 64, false},
        {"top just above the eye", 30, WALL_VISIBLE, 0, 65, true},
        {"bottom at the eye", 30, WALL_VISIBLE, 64, 128, false},
        {"behind", -30, WALL_VISIBLE, 0, 128, false},
    };
    for (const auto& c : cases) {
        SetUp();
        Point p1 = body_point(c.Ahead, 50), p2 = body_point(c.Ahead, -50);
        std::vector<Wall> walls = {make_wall(&p1, &p2, c.Flags)};
        walls[0].Bot = F(c.Bot);
        walls[0].Top = F(c.Top);
        EXPECT_EQ(pass(walls), c.Push) << c.Name;
        EXPECT_EQ(pass(walls, false), false) << c.Name; // the last pass of a frame never pushes
    }
}

TEST_F(Collision, NearestFacingBotEdgeWallGivesFloorAndCeiling) {
    Point a1 = body_point(20, 50), a2 = body_point(20, -50);
    Point b1 = body_point(60, 50), b2 = body_point(60, -50);
    Point c1 = body_point(-10, 50), c2 = body_point(-10, -50); // behind the player
    std::vector<Wall> walls = {
        make_wall(&c1, &c2, WALL_BOTEDGE | WALL_TOPEDGE, &high, &high),
        make_wall(&b1, &b2, WALL_BOTEDGE | WALL_TOPEDGE, &high, &roof),
        make_wall(&a1, &a2, WALL_BOTEDGE | WALL_TOPEDGE, &low, &roof),
    };
    EXPECT_FALSE(pass(walls));
    EXPECT_EQ(ThePlayer.FloorBelow, &low);
    EXPECT_EQ(ThePlayer.CeilingAbove, &roof);
}

TEST_F(Collision, CeilingOnlyWithItsOwnRoomsFloor) {
    Point a1 = body_point(20, 50), a2 = body_point(20, -50);
    Point b1 = body_point(60, 50), b2 = body_point(60, -50);
    // The nearest floor comes from a wall without a ceiling; the ceiling from a farther
    // wall stays only when that wall's bottom floor is the floor found.
    for (Floor* far_floor : {&high, &low}) {
        ThePlayer.CeilingAbove = nullptr;
        std::vector<Wall> walls = {
            make_wall(&b1, &b2, WALL_BOTEDGE | WALL_TOPEDGE, far_floor, &roof),
            make_wall(&a1, &a2, WALL_BOTEDGE, &low),
        };
        EXPECT_FALSE(pass(walls));
        EXPECT_EQ(ThePlayer.FloorBelow, &low);
        EXPECT_EQ(ThePlayer.CeilingAbove, far_floor == &low ? &roof : nullptr);
    }
}

TEST_F(Collision, NoQualifyingWallKeepsTheFloorAndDropsTheCeiling) {
    Point a1 = body_point(20, 50), a2 = body_point(20, -50);
    std::vector<Wall> walls = {make_wall(&a2, &a1, WALL_BOTEDGE | WALL_TOPEDGE, &low, &roof)};
    ThePlayer.FloorBelow = &high;
    ThePlayer.CeilingAbove = &roof;
    EXPECT_FALSE(pass(walls)); // the wall faces away
    EXPECT_EQ(ThePlayer.FloorBelow, &high);
    EXPECT_EQ(ThePlayer.CeilingAbove, nullptr);
}

TEST_F(Collision, BeyondTheWallsEndsItsDistanceIsThatOfPoint1) {
    // The foot of the perpendicular lies on the line at left 0; the segment spans
    // left 1 .. 50 (foot inside, bounds widened by 1.0 included) or 2 .. 50 (outside).
    for (auto [near_end, expected] : {std::pair<double, Fixed>{1, F(30)}, {2, F(77)}}) {
        Point p1 = body_point(30, 50), p2 = body_point(30, near_end);
        p1.Distance = F(77);
        std::vector<Wall> walls = {make_wall(&p1, &p2, WALL_BOTEDGE, &low)};
        walls[0].Length = F(static_cast<int32_t>(50 - near_end));
        CollisionPass state;
        collision_begin(&state, true);
        EXPECT_EQ(collide_wall(&state, &walls[0], 0, F(128)), 0);
        EXPECT_EQ(state.NearestFloor, expected) << near_end;
    }
}

TEST_F(Collision, BeyondTheWallsEndsThePushGoesAwayFromPoint1) {
    // The wall runs from 30 ahead, 10 to the left, away to the left; the player stands
    // beside its first end, 30 from it, not in front of it. The push takes the player
    // straight away from that end to 50 from it, not along the wall's normal.
    Point p1 = body_point(18, 24), p2 = body_point(18, 124);
    std::vector<Wall> walls = {make_wall(&p1, &p2, WALL_VISIBLE)};
    ThePlayer.X = F(1000);
    ThePlayer.Y = F(1000);
    EXPECT_TRUE(pass(walls));
    // 30 -> 50: 20 back along the direction of (18, 24), i.e. 12 back and 16 to the right.
    EXPECT_NEAR(real(ThePlayer.X), 1000 - 12, 0.01);
    EXPECT_NEAR(real(ThePlayer.Y), 1000 - 16, 0.01);
}

TEST_F(Collision, ANonPushingPassStillFindsTheFloor) {
    Point a1 = body_point(20, 50), a2 = body_point(20, -50);
    std::vector<Wall> walls = {make_wall(&a1, &a2, WALL_VISIBLE | WALL_BOTEDGE, &high)};
    walls[0].Flags |= WALL_TOPEDGE;
    walls[0].TopFloor = &roof;
    EXPECT_FALSE(pass(walls, false));
    EXPECT_EQ(ThePlayer.FloorBelow, &high);
    EXPECT_EQ(ThePlayer.CeilingAbove, &roof);
}

// ---- walks through a small map ----------------------------------------------------------

class Walk : public Collision {
  protected:
    void SetUp() override {
        Collision::SetUp();
        ThePlayer.FloorBelow = &low;
    }
    Point* map_point(int32_t x, int32_t y) {
        Point& p = points[point_count++];
        p = {};
        p.X = F(x);
        p.Y = F(y);
        return &p;
    }
    // The movement frame of the player's position and heading, as the transform gives it.
    void transform() {
        const Player& pl = ThePlayer;
        for (int i = 0; i < point_count; ++i) {
            Point& p = points[i];
            Fixed dx = p.X - pl.X, dy = p.Y - pl.Y;
            p.BodyAhead = fixed_mul(dx, pl.MoveCos) - fixed_mul(dy, pl.MoveSin);
            p.BodyLeft = fixed_mul(dx, pl.MoveSin) + fixed_mul(dy, pl.MoveCos);
            double a = real(p.BodyAhead), l = real(p.BodyLeft);
            p.Distance = F(static_cast<int32_t>(std::sqrt(a * a + l * l)));
        }
    }
    // One frame: control, then transform and wall pass until no push (16 passes at most).
    int frame() {
        player_control();
        int pushes = 0;
        for (int n = 1; n <= 16; ++n) {
            transform();
            if (!pass(walls, n < 16)) break;
            ++pushes;
        }
        return pushes;
    }
    Point points[8] = {};
    int point_count = 0;
    std::vector<Wall> walls;
};

TEST_F(Walk, WalkingAtAWallStopsThePlayer50FromIt) {
    // A wall along X = 100 facing west, toward the player who walks east.
    walls = {make_wall(map_point(100, 200), map_point(100, -200), WALL_VISIBLE)};
    KeyState[0xC8] = 1;
    int pushes = 0;
    for (int i = 0; i < 12; ++i) pushes += frame();
    EXPECT_GT(pushes, 0);
    EXPECT_EQ(ThePlayer.X, F(50));
    EXPECT_EQ(ThePlayer.Y, 0);
}

TEST_F(Walk, WalkingAtAWallAtAnAngleSlidesAlongIt) {
    walls = {make_wall(map_point(100, 1000), map_point(100, -1000), WALL_VISIBLE)};
    ThePlayer.Heading = 30;
    KeyState[0xC8] = 1;
    for (int i = 0; i < 20; ++i) frame();
    EXPECT_NEAR(real(ThePlayer.X), 50, 0.01);
    EXPECT_GT(real(ThePlayer.Y), 100); // still moving north along the wall
}

TEST_F(Walk, FromBehindThePlayerWalksThroughTheWall) {
    walls = {make_wall(map_point(100, 200), map_point(100, -200), WALL_VISIBLE)};
    ThePlayer.X = F(200);
    ThePlayer.Heading = 180;
    player_control();
    KeyState[0xC8] = 1;
    // Never held back: once through, the wall's front is behind the player and only
    // speeds it on its way.
    for (int i = 0; i < 12; ++i) {
        Fixed x = ThePlayer.X;
        frame();
        EXPECT_LT(ThePlayer.X, x) << i;
    }
    EXPECT_LT(ThePlayer.X, F(20));
}

TEST_F(Walk, LowWallIsSteppedOverAndTheFloorBehindItTakesOver) {
    // A riser 32 high at X = 100 (facing west) in front of a higher floor that ends at
    // the far wall at X = 400.
    Wall riser =
        make_wall(map_point(100, 200), map_point(100, -200), WALL_VISIBLE | WALL_BOTEDGE, &low);
    riser.Top = F(32);
    Wall far =
        make_wall(map_point(400, 200), map_point(400, -200), WALL_VISIBLE | WALL_BOTEDGE, &high);
    walls = {riser, far};
    KeyState[0xC8] = 1;
    std::vector<Floor*> below;
    std::vector<double> eye;
    for (int i = 0; i < 14; ++i) {
        frame();
        below.push_back(ThePlayer.FloorBelow);
        eye.push_back(real(ThePlayer.Height));
    }
    // Up to X = 96 the riser is the nearest facing wall; from X = 112 it is behind.
    EXPECT_EQ(below[5], &low);  // X = 96
    EXPECT_EQ(below[6], &high); // X = 112
    EXPECT_GE(eye[7], 96);      // the eye is lifted onto the higher floor
    EXPECT_EQ(ThePlayer.X, F(224));
    for (int i = 0; i < 10; ++i) frame();
    EXPECT_EQ(ThePlayer.X, F(350)); // the far wall stands above the higher floor's eye
}

} // namespace
