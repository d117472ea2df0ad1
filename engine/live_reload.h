// Live reload (--watch): between two steps the engine notices that the zone file, a
// texture it names or its palette has changed, reads the zone again into the heap's
// world part, and puts the player back where they stood. A zone it refuses leaves the
// world as it was; the reader's message is shown over the picture for a while and
// printed on standard error, and the next change is tried again.
#pragma once

#include <cstdint>

#include "core/fixed_math.h"
#include "world/world.h"

// Steps a refusal stays on the screen: four seconds at the data's 12 steps a second.
constexpr int32_t RELOAD_MESSAGE_STEPS = 48;

// Start-up, after the renderer's buffers and before the zone is read: the heap's world
// part begins here, and the watch on the zone's directory begins.
void live_reload_begin();
// Start-up, when the world (and what smooth motion keeps of it) is complete: the files
// to watch.
void live_reload_loaded();
// Before the player control of every step: reloads when a watched file has changed.
void live_reload_between_steps();
// Reads the zone again now, as a change would: true when the new world replaced the old.
bool live_reload_now();
// The refusal on the screen, and the steps it has left there (0: none).
const char* live_reload_message();
int32_t live_reload_message_steps();
// Reloads so far, and refusals.
int32_t live_reload_count();
int32_t live_reload_refusals();
// Before and after: the same place, height above the floor, heading, look, tilt, shade
// distance and speeds; the floor and ceiling those of the world as it is now under X, Y.
void seat_player(const Player& before, Fixed eye_above_floor);
