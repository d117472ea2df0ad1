// The object pass: a VDraw record for every object that faces the viewer on screen.
#include "render/render.h"
#include "render/render_state.h"

// Projects objects as flat upright pictures: columns from the distances ahead and to the left,
// rows from the eye height and horizon. A record is built in the next free VDraws slot, which
// counts as taken only at the end, so a skipped object's slot is reused. The rest join the waiting
// list by first column.
void object_pass() {
    const Fixed horizon = int_to_fixed(eye_horizon());
    const Fixed eye = eye_height();
    for (int32_t i = 0; i < ObjectCount; ++i) {
        const Object& object = Objects[i];
        // A picture drawn from a view never ends the run: what does not fit is left out.
        if (LookView != nullptr && VDrawCount >= VDRAW_POOL - 1) break;
        VDraw* R = VDraws + VDrawCount;
        const Point* P = object.Point;
        Texture* texture = object.Texture;
        R->Flags = VDRAW_OBJECT | WALL_MASKED | WALL_VISIBLE;
        R->Texture = texture;
        R->UStart = 0;
        if (texture == nullptr || P == nullptr) continue; // nothing to draw it from
        // Header.Height counts stored columns, each two units wide: 64 columns make 128 units.
        const Fixed width = int_to_fixed(2 * texture->Header.Height);
        const Fixed ahead = point_ahead(*P), left = point_left(*P);
        if (ahead < NEAR_LIMIT) continue;

        int16_t first = screen_column(ahead, fixed_add(left, width >> 1));
        int16_t end = screen_column(ahead, fixed_sub(left, width >> 1));
        // Seen or not by the columns at 1x, as walls are (wall_pass.cpp).
        const int32_t first1 = base_screen_column(ahead, fixed_add(left, width >> 1));
        const int32_t end1 = base_screen_column(ahead, fixed_sub(left, width >> 1));
        if (end1 <= first1 || first1 > Screen.BaseWidth || end1 < 0 || end <= first) continue;
        // Halved because a column is two units wide: 128 units over 32 pixels give 4, so 2 columns
        // a pixel. Worked out before clipping, so a cut-off picture keeps its scale.
        R->UStep = fixed_div(width, int_to_fixed(end - first)) >> 1;
        if (first < 0) {
            // With 10 pixels off the left edge and a step of 2, drawing starts at texture column
            // 20.
            R->UStart = fixed_mul(int_to_fixed(-first), R->UStep);
            first = 0;
        }
        if (end > Screen.Width) end = static_cast<int16_t>(Screen.Width);
        R->FirstColumn = first;
        R->EndColumn = end;

        const Fixed s = fixed_div(Screen.FocalV, ahead);
        const Fixed height = int_to_fixed(2 * texture->Header.Width);
        const Fixed below = fixed_sub(eye, object.Height);
        R->BotRow = fixed_add(horizon, fixed_mul(s, below));
        R->TopRow = fixed_add(horizon, fixed_mul(s, fixed_sub(below, height)));
        R->VStep = fixed_div(height, fixed_sub(R->BotRow, R->TopRow)) >> 1;
        R->Depth = ahead;
        R->DepthStep = 0;
        R->BotStep = 0;
        R->TopStep = 0;
        R->Effect = nullptr;

        // The same limit as the failure below, tested before VLineCount grows, so a view loses the
        // object instead.
        if (LookView != nullptr && VLineCount + (end - first) >= Screen.VLinePool) continue;
        R->VLines = VLines + VLineCount;
        VLineCount += end - first;
        if (VLineCount >= Screen.VLinePool) render_limit_failure("Out of VLines!\n");
        R->Key = first;
        list_insert(R, &WaitingHead);
        ++VDrawCount;
        if (VDrawCount >= VDRAW_POOL) render_limit_failure("Out of VDraws!\n");
    }
}
