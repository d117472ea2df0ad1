// The renderer's entry points, in the order render_frame calls them, and the parts of
// start-up that concern its own buffers and fixed records.
#pragma once

#include <cstdint>

extern uint8_t* Pix; // 320 x 200 frame, row after row

// Start-up: allocate VDraws, VLines, HLines and Pix (each with its message on failure)
// and give them their start values.
void render_allocate_buffers();
// Start-up: keys of the six fixed list records and the sky record, from the zone's counts.
void render_setup_records();

void transform_points();
// Returns non-zero when it pushed the player out of a wall. pass counts from 1 within
// a frame; the last of the WALL_PASSES passes runs with the push switched off.
int16_t wall_pass(int16_t pass);
// The wall pass is repeated after each push of the player out of a wall; between two
// walls closer than twice the push distance this would never end, so a frame has at most
// this many passes and the last one does not push.
constexpr int16_t WALL_PASSES = 16;
void object_pass();
void first_column_pass(int16_t column);
void hand_over();
void second_column_pass(int16_t column);

// Pixels run through by the column drawer and the floor and ceiling spans since start-up
// (overdraw included, see-through runs counted whole): the renderer's pixel work, for
// figures such as nanoseconds per drawn pixel.
int64_t render_drawn_pixels();
