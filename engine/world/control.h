// Per-frame advance of the world and of the player.
#pragma once

#include <cstdint>

#include "core/fixed_math.h"

// Set to 1 by player_control when Escape's key state changes: the frame loop ends.
extern int16_t QuitFlag;
// Movement constants, set by start-up: the brakes per frame and the fall per frame.
extern Fixed ForwardBrake, SideBrake, TurnBrake, Gravity;
// How high the eye stands above the floor under the player.
constexpr Fixed EYE_ABOVE_FLOOR = 64 * FIXED_ONE;
// Whether M, the steering switch, was down at the last frame (0 at the start).
extern uint8_t SteeringKeyWasDown;
// How the mouse turns while steering: 0, as the arrow keys once it moved at least the
// horizontal threshold in a frame; 1, by its motion, MOUSE_MICKEYS_PER_DEGREE mickeys a
// degree (the rest kept in MouseTurnRest for the next frame), with Alt still stepping
// sideways as with 0. Set by start-up from the settings; 0 unless asked for.
extern uint8_t MouseTurnProportional;
extern int32_t MouseTurnRest;
constexpr int32_t MOUSE_MICKEYS_PER_DEGREE = 4;

void animate_world();  // texture frames, effect oscillators, wall and floor heights
void player_control(); // keys and mouse into speeds, movement, view angles and edge rays
