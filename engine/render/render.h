// The renderer's entry points, in the order render_frame calls them, and the parts of
// start-up that concern its own buffers and fixed records.
#pragma once

#include <cstdint>

#include "core/fixed_math.h"

extern uint8_t* Pix; // Screen.Width x Screen.Height frame, row after row

// The view-frame coordinates of one point in a picture drawn from a view.
struct ViewPoint {
    Fixed Ahead, Left;
};

// What a picture is drawn from when it is not a step's frame: the eye, its direction and
// the world's moving values as the picture shows them. The frame of a step is drawn from
// the player and the world's own records; a picture drawn from a view reads these in
// their place and writes only into the renderer's buffers, the view's points and its
// pixels. Arrays are by record index (Floors, Walls, Effects, Points) and hold at least
// the zone's counts.
struct RenderView {
    Fixed X, Y, Height;
    Fixed ViewAngle;    // Heading + LookOffset in degrees, with a fraction (the sky)
    int32_t HorizonRow; // the screen's row (the player's HorizonRow times N at a step)
    Fixed ShadeDistance;
    Fixed ViewSin, ViewCos; // of -ViewAngle
    Fixed LeftRayX, LeftRayY, RightRayX, RightRayY;
    const Fixed* FloorHeights;
    const Fixed* WallBots;
    const Fixed* WallTops;
    const Fixed* OffsetsU;
    const Fixed* OffsetsV;
    const Fixed* FadeValues;
    ViewPoint* Points; // written by the picture's transform
    uint8_t* Pixels;   // Screen.Width x Screen.Height: where the picture is drawn
};

// A picture from a view, in the order of a frame but with nothing of the step: no
// animation, no collision and no floor finding, and no frame counted. Allocates nothing.
void render_view(const RenderView& view);

// Start-up: allocate VDraws, VLines, HLines and Pix (each with its message on failure)
// for the screen (core/screen.h) and give them their start values. At 320 x 200 these
// four are all the renderer takes from the heap; any other screen takes its table of
// the columns' view rays too.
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
// The same for the picture of a view (LookView): the view frame only, into its points.
void transform_view();
// The wall pass of a picture drawn from a view: the projection alone, no collision and
// no floor finding.
void view_wall_pass();
void object_pass();
void first_column_pass(int16_t column);
void hand_over();
void second_column_pass(int16_t column);

// Pixels run through by the column drawer and the floor and ceiling spans since start-up
// (overdraw included, see-through runs counted whole): the renderer's pixel work, for
// figures such as nanoseconds per drawn pixel.
int64_t render_drawn_pixels();
