// The player against one wall: the push out of a wall that is too near, and the choice
// of the floor and ceiling of the room the player stands in. All lengths are in the
// player's movement frame (ahead, left), with the player at the origin.
#include "world/collision.h"

namespace {

constexpr Fixed NOTHING_NEAR = 16000 * FIXED_ONE;
constexpr Fixed COLLISION_DISTANCE = 48 * FIXED_ONE;
constexpr Fixed PUSHED_DISTANCE = 50 * FIXED_ONE;

Fixed min_of(Fixed a, Fixed b) {
    return a < b ? a : b;
}
Fixed max_of(Fixed a, Fixed b) {
    return a > b ? a : b;
}

bool within(Fixed v, Fixed a, Fixed b) {
    return v >= fixed_sub(min_of(a, b), FIXED_ONE) && v <= fixed_add(max_of(a, b), FIXED_ONE);
}

} // namespace

void collision_begin(CollisionPass* pass, bool push_enabled) {
    pass->NearestFloor = NOTHING_NEAR;
    pass->NearestCeiling = NOTHING_NEAR;
    pass->CeilingPartner = nullptr;
    pass->CeilingFound = false;
    pass->PushEnabled = push_enabled;
}

int16_t collide_wall(CollisionPass* pass, const Wall* wall, Fixed bottom, Fixed top) {
    Player& p = ThePlayer;
    Fixed x1 = wall->Point1->BodyAhead, y1 = wall->Point1->BodyLeft;
    Fixed x2 = wall->Point2->BodyAhead, y2 = wall->Point2->BodyLeft;

    // The unit normal, to the left of Point1 -> Point2; the player is in front of the wall
    // (on its right-hand side) when d is positive.
    Fixed nx = fixed_div(fixed_sub(y1, y2), wall->Length);
    Fixed ny = fixed_div(fixed_sub(x2, x1), wall->Length);
    Fixed d = fixed_add(fixed_mul(x1, nx), fixed_mul(y1, ny));
    Fixed foot_x = fixed_mul(nx, d), foot_y = fixed_mul(ny, d);
    Fixed distance = d;
    bool beyond_ends = !within(foot_x, x1, x2) || !within(foot_y, y1, y2);
    if (beyond_ends) distance = wall->Point1->Distance;

    bool facing = distance >= 0;
    if (pass->PushEnabled && facing && distance < COLLISION_DISTANCE && bottom < p.Height &&
        p.Height < top && (wall->Flags & WALL_VISIBLE)) {
        Fixed s = fixed_sub(distance, PUSHED_DISTANCE);
        Fixed u = fixed_mul(nx, s), v = fixed_mul(ny, s);
        if (beyond_ends && distance > 0) {
            // Beyond the wall's ends the nearness is to Point1: the push goes straight
            // away from that point, to 50.0 from it. Along the normal it would carry the
            // player sideways, pass after pass, through the walls beside.
            Fixed ratio = fixed_div(s, distance);
            u = fixed_mul(x1, ratio);
            v = fixed_mul(y1, ratio);
        }
        p.X = fixed_add(p.X, fixed_add(fixed_mul(p.MoveCos, u), fixed_mul(p.MoveSin, v)));
        p.Y = fixed_add(p.Y, fixed_sub(fixed_mul(p.MoveCos, v), fixed_mul(p.MoveSin, u)));
        return 1;
    }

    if (!(wall->Flags & WALL_BOTEDGE) || !facing) return 0;
    if (distance < pass->NearestFloor) {
        p.FloorBelow = wall->BotFloor;
        pass->NearestFloor = distance;
    }
    if ((wall->Flags & WALL_TOPEDGE) && distance < pass->NearestCeiling) {
        p.CeilingAbove = wall->TopFloor;
        pass->NearestCeiling = distance;
        pass->CeilingPartner = wall->BotFloor;
        pass->CeilingFound = true;
    }
    return 0;
}

Floor* floor_under_player() {
    Player& p = ThePlayer;
    Floor* floor_before = p.FloorBelow;
    Floor* ceiling_before = p.CeilingAbove;
    p.FloorBelow = nullptr;
    CollisionPass pass;
    collision_begin(&pass, false);
    for (int32_t i = 0; i < WallCount; ++i) collide_wall(&pass, &Walls[i], 0, 0);
    Floor* found = p.FloorBelow;
    p.FloorBelow = floor_before;
    p.CeilingAbove = ceiling_before;
    return found;
}

void collision_end(CollisionPass* pass) {
    if (!pass->CeilingFound || ThePlayer.FloorBelow != pass->CeilingPartner)
        ThePlayer.CeilingAbove = nullptr;
}
