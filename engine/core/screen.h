// The screen the renderer draws: 320 x 200 as the engine always drew it, N times that in
// both directions (--hires N), and wider at the same height (--wide). Every screen
// quantity of the renderer comes from here; docs/engine.md ("Higher resolutions and
// widescreen") gives each rule.
#pragma once

#include <cstdint>

#include "core/fixed_math.h"

// The shapes of the screen by their columns at 1x: 4:3 is the classic 320.
constexpr int32_t SCREEN_BASE_HEIGHT = 200;
constexpr int32_t SCREEN_CLASSIC_WIDTH = 320;
constexpr int32_t SCREEN_SCALE_MAX = 4;

struct ScreenShape {
    const char* Name;  // "4:3", "16:10", "16:9", "21:9"
    int32_t BaseWidth; // columns at 1x
};
// The four shapes, 4:3 first; count in *count.
const ScreenShape* screen_shapes(int32_t* count);
// The shape of that name, or null.
const ScreenShape* screen_shape_named(const char* name);
// "4:3, 16:10, 16:9 or 21:9", for messages.
const char* screen_shape_names();

struct ScreenGeometry {
    int32_t Scale = 1;                        // N, 1 to 4
    int32_t BaseWidth = SCREEN_CLASSIC_WIDTH; // columns at 1x
    int32_t Width = SCREEN_CLASSIC_WIDTH;     // BaseWidth x N
    int32_t Height = SCREEN_BASE_HEIGHT;      // 200 x N
    int32_t Centre = 160;                     // Width / 2: the column of the view direction
    Fixed FocalH = 240 * FIXED_ONE;           // 240 N: columns per unit of left / ahead
    Fixed FocalV = 200 * FIXED_ONE;           // 200 N: rows per unit of height / ahead
    // The edge lines left = slope x ahead: (Centre + N) / 240N and -Centre / 240N.
    Fixed LeftSlope = 43963, RightSlope = -43690;
    // The rays through the screen's edges: D504h ahead and this much to the side,
    // 8E00h x (BaseWidth / 2) / 160.
    Fixed RayAhead = 0xD504, RaySide = 0x8E00;
    // The sky's texture columns left of the 4:3 view's first: (BaseWidth - 320) / 2.
    int32_t SkyShift = 0;
    // VLine entries: 8 x BaseWidth x N + 98 x (N - 1); a frame may use one fewer.
    int32_t VLinePool = 2560;
    // Keys of the heads and tails of the lists ordered by column: -1000 N and 1000 N.
    int16_t ColumnKeyLimit = 1000;

    // 320 x 200: the renderer's buffers are exactly those of old.
    bool classic() const { return Scale == 1 && BaseWidth == SCREEN_CLASSIC_WIDTH; }
    int32_t pixels() const { return Width * Height; }
};
extern ScreenGeometry Screen;

// Sets the screen for N (1 to 4) and the shape's columns at 1x (an even number from
// 320 to 560); false, with the screen unchanged, for any other.
bool screen_setup(int32_t scale, int32_t base_width);
