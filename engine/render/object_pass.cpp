// The object pass: a VDraw record for every object that faces the viewer on screen.
#include "render/render.h"
#include "render/render_state.h"

// A slot of VDraws is claimed only when VDrawCount grows at the end, so an object skipped on the
// way leaves its half-filled record to the next one.
void object_pass() {
    const Fixed horizon = int_to_fixed(ThePlayer.HorizonRow);
    for (int32_t i = 0; i < ObjectCount; ++i) {
        const Object& object = Objects[i];
        VDraw* R = VDraws + VDrawCount;
        const Point* P = object.Point;
        Texture* texture = object.Texture;
        R->Flags = VDRAW_OBJECT | WALL_MASKED | WALL_VISIBLE;
        R->Texture = texture;
        R->UStart = 0;
        if (texture == nullptr || P == nullptr) continue; // nothing to draw it from
        // Header.Height counts the stored columns, hence the width; each texel spans two map
        // units.
        const Fixed width = int_to_fixed(2 * texture->Header.Height);
        if (P->ViewAhead < NEAR_LIMIT) continue;

        int16_t first = screen_column(P->ViewAhead, fixed_add(P->ViewLeft, width >> 1));
        int16_t end = screen_column(P->ViewAhead, fixed_sub(P->ViewLeft, width >> 1));
        if (end <= first || first > SCREEN_WIDTH || end < 0) continue;
        // The halving undoes the two units per texel: 64 stored columns shown on 32 screen columns
        // give 128 / 32 / 2 = 2 per screen column.
        R->UStep = fixed_div(width, int_to_fixed(end - first)) >> 1;
        if (first < 0) {
            // Skips the texture columns left of the screen: first = -10 with a step of 2 starts at
            // 20.
            R->UStart = fixed_mul(int_to_fixed(-first), R->UStep);
            first = 0;
        }
        if (end > SCREEN_WIDTH) end = SCREEN_WIDTH;
        R->FirstColumn = first;
        R->EndColumn = end;

        const Fixed s = fixed_div(FOCAL_V, P->ViewAhead);
        const Fixed height = int_to_fixed(2 * texture->Header.Width);
        const Fixed below = fixed_sub(ThePlayer.Height, object.Height);
        R->BotRow = fixed_add(horizon, fixed_mul(s, below));
        // Rows grow downward: with s = 1, below = 48 and height = 64, the object reaches from 16
        // rows above the horizon to 48 below it.
        R->TopRow = fixed_add(horizon, fixed_mul(s, fixed_sub(below, height)));
        R->VStep = fixed_div(height, fixed_sub(R->BotRow, R->TopRow)) >> 1;
        R->Depth = P->ViewAhead;
        R->DepthStep = 0;
        R->BotStep = 0;
        R->TopStep = 0;
        R->Effect = nullptr;

        R->VLines = VLines + VLineCount;
        VLineCount += end - first;
        if (VLineCount >= VLINE_POOL) render_limit_failure("Out of VLines!\n");
        R->Key = first;
        list_insert(R, &WaitingHead);
        ++VDrawCount;
        // Tested as soon as the limit is reached, because the next object writes to VDraws +
        // VDrawCount before any other check.
        if (VDrawCount >= VDRAW_POOL) render_limit_failure("Out of VDraws!\n");
    }
}
