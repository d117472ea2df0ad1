// Stand-ins for the engine services the renderer calls, for builds in which the
// platform layer or the world is not linked in. They are weak: the engine's own
// definitions, when present in engine_core, take their place.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "engine.h"
#include "platform/platform.h"
#include "world/collision.h"
#include "world/world.h"

#define WEAK __attribute__((weak))

WEAK Texture* Textures = nullptr;
WEAK int16_t TextureCount = 0;
WEAK Point* Points = nullptr;
WEAK int16_t PointCount = 0;
WEAK Effect* Effects = nullptr;
WEAK int16_t EffectCount = 0;
WEAK Floor* Floors = nullptr;
WEAK int16_t FloorCount = 0;
WEAK Wall* Walls = nullptr;
WEAK int16_t WallCount = 0;
WEAK Object* Objects = nullptr;
WEAK int16_t ObjectCount = 0;
WEAK Player ThePlayer = {};
WEAK uint8_t* PaletteBlock = nullptr;
WEAK uint8_t* VgaWindow = nullptr;
WEAK int32_t HeapFree = 0;

namespace {
// The vector is built on first use and stays empty until heap_init, so an earlier request for one
// byte or more is refused.
std::vector<uint8_t>& heap_block() {
    static std::vector<uint8_t> block;
    return block;
}
size_t heap_used = 0;
} // namespace

WEAK void heap_init() {
    // A repeated call zeroes the block again and restarts from its beginning, so pointers handed
    // out before then share memory with new ones.
    heap_block().assign(16u << 20, 0);
    heap_used = 0;
    HeapFree = static_cast<int32_t>(heap_block().size());
}

WEAK void* heap_alloc(int32_t bytes) {
    size_t size = (static_cast<size_t>(bytes) + 15u) & ~size_t{15};
    // The sign needs its own test: -16 turns into a huge size_t, and adding it to heap_used could
    // wrap round to a small sum that passes.
    if (bytes < 0 || heap_used + size > heap_block().size()) return nullptr;
    void* block = heap_block().data() + heap_used;
    heap_used += size;
    HeapFree -= static_cast<int32_t>(size);
    return block;
}

WEAK void text_print(const char* text) {
    std::fputs(text, stdout);
}
// Returns at once, so a run without a keyboard does not block.
WEAK int32_t key_wait() {
    return 1;
}
WEAK void exit_report() {
    std::fputs("Total frames: 0\n\nSee you later ... \n", stdout);
}
WEAK void sys_exit(int32_t code) {
    std::fflush(stdout);
    std::exit(code);
}
WEAK void crash_prompt() {
    std::fputs("Crashing...\n", stderr);
    exit_report();
    sys_exit(1);
}

// The collision rules, enough of them for the renderer's tests: the push out of a
// visible wall nearer than 48, the floor and ceiling of the nearest facing wall.
WEAK void collision_begin(CollisionPass* pass, bool push_enabled) {
    // Serves as "nothing found yet"; a wall at 16000 or farther is not taken into account.
    pass->NearestFloor = 16000 * FIXED_ONE;
    pass->NearestCeiling = 16000 * FIXED_ONE;
    pass->CeilingPartner = nullptr;
    pass->CeilingFound = false;
    pass->PushEnabled = push_enabled;
}

// Works in the player's own axes, ahead and left, with the player at the origin. Returns 1 after
// moving the player and 0 otherwise.
WEAK int16_t collide_wall(CollisionPass* pass, const Wall* wall, Fixed bottom, Fixed top) {
    const Point& p1 = *wall->Point1;
    const Point& p2 = *wall->Point2;
    Fixed nx = fixed_div(p1.BodyLeft - p2.BodyLeft, wall->Length);
    Fixed ny = fixed_div(p2.BodyAhead - p1.BodyAhead, wall->Length);
    // (nx, ny) is the wall's unit normal and d the signed distance along it. With Point1 at ahead
    // 40, left 100 and Point2 at ahead 40, left -100, nx is 1 and d is 40; swapping the ends gives
    // -40, which means the wall is seen from behind.
    Fixed d = fixed_mul(p1.BodyAhead, nx) + fixed_mul(p1.BodyLeft, ny);
    Fixed fx = fixed_mul(nx, d), fy = fixed_mul(ny, d);
    Fixed lox = std::min(p1.BodyAhead, p2.BodyAhead) - FIXED_ONE;
    Fixed hix = std::max(p1.BodyAhead, p2.BodyAhead) + FIXED_ONE;
    Fixed loy = std::min(p1.BodyLeft, p2.BodyLeft) - FIXED_ONE;
    Fixed hiy = std::max(p1.BodyLeft, p2.BodyLeft) + FIXED_ONE;
    // d counts only if the foot of the perpendicular falls on the wall, give or take one unit;
    // otherwise the distance of Point1 is used.
    Fixed distance = (fx >= lox && fx <= hix && fy >= loy && fy <= hiy) ? d : p1.Distance;
    Player& pl = ThePlayer;
    if (pass->PushEnabled && distance >= 0 && distance < 48 * FIXED_ONE && bottom < pl.Height &&
        pl.Height < top && (wall->Flags & WALL_VISIBLE) != 0) {
        // Aims at 50, beyond the limit of 48, so that the same wall does not push again at once.
        // At distance 40, s is -10 and the player goes back 10 units.
        Fixed s = distance - 50 * FIXED_ONE;
        Fixed u = fixed_mul(nx, s), v = fixed_mul(ny, s);
        // Turns the push from the player's axes into world coordinates.
        pl.X += fixed_mul(pl.MoveCos, u) + fixed_mul(pl.MoveSin, v);
        pl.Y += -fixed_mul(pl.MoveSin, u) + fixed_mul(pl.MoveCos, v);
        return 1;
    }
    if ((wall->Flags & WALL_BOTEDGE) != 0 && distance >= 0 && distance < pass->NearestFloor) {
        pl.FloorBelow = wall->BotFloor;
        pass->NearestFloor = distance;
        // The ceiling is taken from a wall that also supplied the floor, and that floor is
        // remembered for collision_end.
        if ((wall->Flags & WALL_TOPEDGE) != 0 && distance < pass->NearestCeiling) {
            pl.CeilingAbove = wall->TopFloor;
            pass->NearestCeiling = distance;
            pass->CeilingPartner = wall->BotFloor;
            pass->CeilingFound = true;
        }
    }
    return 0;
}

WEAK void collision_end(CollisionPass* pass) {
    // A nearer wall with a floor edge but no top edge may have replaced FloorBelow since; the
    // ceiling then belongs to another floor and is dropped.
    if (!pass->CeilingFound || ThePlayer.FloorBelow != pass->CeilingPartner)
        ThePlayer.CeilingAbove = nullptr;
}
