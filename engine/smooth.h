// Smooth motion: pictures between two steps. The world keeps its steps; between the
// frames of two steps the window shows pictures of the world interpolated between them,
// drawn from a view (render_view) so that they only look. docs/engine.md gives the rule.
#pragma once

#include <cstdint>

#include "core/fixed_math.h"
#include "render/render.h"

// The largest number of pictures a step (--smooth N).
constexpr int32_t SMOOTH_MAX = 1000;

// The limits of the motion that one step makes; a larger difference between two steps
// is a jump, shown at once.
constexpr Fixed SMOOTH_JUMP_POSITION = 64 * FIXED_ONE; // X or Y
constexpr Fixed SMOOTH_JUMP_HEIGHT = 64 * FIXED_ONE;
constexpr int32_t SMOOTH_JUMP_HEADING = 90;  // degrees, the difference taken round the circle
constexpr int32_t SMOOTH_JUMP_LOOK = 90;     // degrees
constexpr int32_t SMOOTH_JUMP_HORIZON = 100; // rows

// Start-up, after the memory report: room for the values of a step and for one picture's
// view (its heights, points and pixels), from the heap, for the zone as loaded; the
// world as it is now is kept as the first step. Ends the run with a message when the
// heap has not that much.
void smooth_allocate();
// The bytes smooth_allocate takes from the heap for the zone as it is now.
int32_t smooth_bytes();
// After a step's frame is drawn: its values become the earlier step of the next pictures.
void smooth_keep_step();
// The fraction of the way from the earlier step to the later one of picture k of n
// (0 < k < n): floor(k * 65536 / n).
Fixed smooth_fraction(int32_t k, int32_t n);
// The view of the picture at that fraction between the kept step and the world as it is
// now (the later step), into the buffers of smooth_allocate.
const RenderView& smooth_view(Fixed fraction);
// Draws picture k of n after the kept step into the view's pixels and presents it.
void smooth_draw(int32_t k, int32_t n);

// The sine and cosine of an angle in degrees with a fraction: the table's entries of the
// whole degrees below and above, joined by a straight line.
Fixed sin_fixed_deg(Fixed angle);
Fixed cos_fixed_deg(Fixed angle);
