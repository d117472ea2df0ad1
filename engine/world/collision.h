// The player's collision with walls and the choice of the floor and ceiling under the
// player. The wall pass calls these for every wall, in array order, after the points
// have been transformed for the player's new position.
#pragma once

#include <cstdint>

#include "world/world.h"

struct CollisionPass {
    Fixed NearestFloor;    // 16000.0 at the start of a pass
    Fixed NearestCeiling;  // 16000.0 at the start of a pass
    Floor* CeilingPartner; // BotFloor of the wall that supplied the ceiling, or null
    bool CeilingFound;
    bool PushEnabled; // off for the last pass of a frame, so the repetition ends
};

void collision_begin(CollisionPass* pass, bool push_enabled);
// One wall with its bottom and top heights. Returns 1 when it pushed the player out of
// the wall (the wall pass then stops and is run again), else 0. A wall that does not push
// (also one that would, while the push is off) may give the floor, and the ceiling when it
// has both edges, whatever the distance of the floor chosen so far.
int16_t collide_wall(CollisionPass* pass, const Wall* wall, Fixed bottom, Fixed top);
// After the last wall of a pass without a push.
void collision_end(CollisionPass* pass);
// The floor the wall pass would find under the player, from the points' movement-frame
// coordinates as they are now (the player is neither pushed nor otherwise changed), or
// null when no wall gives one.
Floor* floor_under_player();
