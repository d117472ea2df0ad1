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
// a frame; the 16th pass of a frame runs with the push switched off.
int16_t wall_pass(int16_t pass);
void object_pass();
void first_column_pass(int16_t column);
void hand_over();
void second_column_pass(int16_t column);
void present_frame();

// Pixels run through by the column drawer and the floor and ceiling spans since start-up
// (overdraw included, see-through runs counted whole): the renderer's pixel work, for
// figures such as nanoseconds per drawn pixel.
int64_t render_drawn_pixels();
