// The wall pass: visibility, clipping to the view's edges, projection into VDraw records,
// and the player's collision and floor finding for every wall.
#include <cstdlib>

#include "render/render.h"
#include "render/render_state.h"
#include "world/collision.h"

static Fixed wall_bottom(const Wall& wall) {
    if ((wall.Flags & WALL_BOTEDGE) != 0 && wall.BotFloor != nullptr)
        return floor_height(*wall.BotFloor);
    return wall_bot_value(wall);
}

static Fixed wall_top(const Wall& wall) {
    if ((wall.Flags & WALL_TOPEDGE) != 0 && wall.TopFloor != nullptr)
        return floor_height(*wall.TopFloor);
    return wall_top_value(wall);
}

static int64_t magnitude(Fixed v) {
    return std::llabs(static_cast<int64_t>(v));
}

// Where the wall from (a1, l1) along (ea, -el) crosses the edge line left = k * ahead;
// false when it does not cross between its ends farther than the near limit.
static bool cut_at_edge(Fixed k, Fixed a1, Fixed l1, Fixed ea, Fixed el, Fixed* t, Fixed* a) {
    Fixed num = fixed_sub(l1, fixed_mul(k, a1));
    Fixed den = fixed_add(el, fixed_mul(k, ea));
    if (magnitude(den) <= magnitude(num)) return false;
    *t = fixed_div(num, den);
    if (*t <= 0 || *t >= FIXED_ONE) return false;
    *a = fixed_add(a1, fixed_mul(*t, ea));
    return *a > NEAR_LIMIT;
}

static void start_pass() {
    VDrawCount = 0;
    VLineCount = 0;
    lists_reset();
    Fixed horizon = int_to_fixed(eye_horizon());
    SkyRecord.BotRow = horizon;
    SkyRecord.TopRow = fixed_sub(horizon, Screen.FocalV);
    // A wider screen shows the sky's columns left of the 4:3 view's first as well.
    const Fixed shift = int_to_fixed(Screen.SkyShift);
    if (LookView != nullptr) {
        // The same rule for a view angle with a fraction: the remainder keeps the angle's
        // sign and its fraction.
        Fixed r = LookView->ViewAngle % int_to_fixed(72);
        SkyRecord.UStart = fixed_sub(fixed_mul(fixed_sub(int_to_fixed(72), r), SKY_RATE), shift);
        return;
    }
    int32_t view = static_cast<int32_t>(ThePlayer.Heading) + ThePlayer.LookOffset;
    int32_t r = view % 72;
    SkyRecord.UStart = fixed_sub(fixed_mul(int_to_fixed(72 - r), SKY_RATE), shift);
}

// Fills R from the wall; false when the wall is not seen.
static bool project_wall(VDraw* R, const Wall& wall, Fixed zb, Fixed zt) {
    const Fixed a1 = point_ahead(*wall.Point1), l1 = point_left(*wall.Point1);
    const Fixed a2 = point_ahead(*wall.Point2), l2 = point_left(*wall.Point2);
    R->End1 = {a1, l1};
    R->End2 = {a2, l2};
    R->UStart = 0;
    R->USpan = wall.Length;

    const Fixed ea = fixed_sub(a2, a1);
    const Fixed el = fixed_sub(l1, l2);
    Fixed t, a;
    const Fixed left_slope = Screen.LeftSlope; // 161 / 240 at 320 x 200
    if (cut_at_edge(left_slope, a1, l1, ea, el, &t, &a)) {
        R->End1 = {a, fixed_sub(l1, fixed_mul(t, el))};
        R->UStart = fixed_mul(t, wall.Length);
    }
    const Fixed right_slope = Screen.RightSlope; // -160 / 240
    if (cut_at_edge(right_slope, a1, l1, ea, el, &t, &a)) {
        R->End2 = {a, fixed_sub(l1, fixed_mul(t, el))};
        R->USpan = fixed_mul(t, wall.Length);
    }
    R->USpan = fixed_sub(R->USpan, R->UStart);

    Fixed ec = fixed_sub(R->End1.ViewLeft, R->End2.ViewLeft);
    if ((el > 0 && ec < 0) || (el < 0 && ec > 0)) return false;
    if (R->End1.ViewAhead < NEAR_LIMIT || R->End2.ViewAhead < NEAR_LIMIT) return false;
    // A wall wholly beyond one edge line is out of view. Far off to the side the 16-bit
    // screen columns of its ends could wrap and let it through the column test.
    auto left_of = [&](const VDrawEnd& e) {
        return e.ViewLeft > fixed_mul(left_slope, e.ViewAhead);
    };
    auto right_of = [&](const VDrawEnd& e) {
        return e.ViewLeft < fixed_mul(right_slope, e.ViewAhead);
    };
    if ((left_of(R->End1) && left_of(R->End2)) || (right_of(R->End1) && right_of(R->End2)))
        return false;

    R->FirstColumn = screen_column(R->End1.ViewAhead, R->End1.ViewLeft);
    R->EndColumn = screen_column(R->End2.ViewAhead, R->End2.ViewLeft);
    int32_t w = R->EndColumn - R->FirstColumn;
    // Seen or not by the columns of 320 x 200 (the shape's at 1x), so that the walls of
    // a frame are the same at every N. A first column at -1000 or less would not sort
    // above the waiting list's head.
    const int32_t first = base_screen_column(R->End1.ViewAhead, R->End1.ViewLeft);
    const int32_t end = base_screen_column(R->End2.ViewAhead, R->End2.ViewLeft);
    if (first >= Screen.BaseWidth || end <= 0 || end - first <= 0 || first <= -1000 || w <= 0)
        return false;

    const Fixed s1 = fixed_div(Screen.FocalV, R->End1.ViewAhead);
    const Fixed s2 = fixed_div(Screen.FocalV, R->End2.ViewAhead);
    const Fixed horizon = int_to_fixed(eye_horizon());
    const Fixed below = fixed_sub(eye_height(), zb);
    const Fixed above = fixed_sub(eye_height(), zt);
    R->BotRow1 = fixed_add(horizon, fixed_mul(s1, below));
    R->BotRow2 = fixed_add(horizon, fixed_mul(s2, below));
    R->TopRow1 = fixed_add(horizon, fixed_mul(s1, above));
    R->TopRow2 = fixed_add(horizon, fixed_mul(s2, above));

    const Fixed columns = int_to_fixed(w);
    R->BotStep = fixed_div(fixed_sub(R->BotRow2, R->BotRow1), columns);
    R->TopStep = fixed_div(fixed_sub(R->TopRow2, R->TopRow1), columns);
    R->DepthStep = fixed_div(fixed_sub(R->End2.ViewAhead, R->End1.ViewAhead), columns);
    R->BotRow = R->BotRow1;
    R->TopRow = R->TopRow1;
    // One column of 320 x 200 beyond the first end: N steps at N, so that the depth and
    // the order of the records at a column are those of 1x.
    R->Depth =
        fixed_add(R->End1.ViewAhead, static_cast<Fixed>(static_cast<uint32_t>(R->DepthStep) *
                                                        static_cast<uint32_t>(Screen.Scale)));

    R->FaceHeight = fixed_sub(zt, zb);
    R->Texture = wall.Texture;
    R->Effect = wall.Effect;
    R->CeilingRange.Bottom = -1;
    R->FloorRange.Bottom = -1;

    if ((R->Flags & WALL_MASKED) != 0) {
        // A picture drawn from a view never ends the run: what does not fit is left out.
        if (LookView != nullptr && VLineCount + w >= Screen.VLinePool) return false;
        R->VLines = VLines + VLineCount;
        VLineCount += w;
        if (VLineCount >= Screen.VLinePool) render_limit_failure("Out of VLines!\n");
    }
    return true;
}

// The walls into records; with collision, each wall first meets the player (push, floor
// and ceiling) and a push ends the pass at once with 1.
static int16_t walls_into_records(CollisionPass* collision) {
    start_pass();
    for (int32_t i = 0; i < WallCount; ++i) {
        const Wall& wall = Walls[i];
        if (LookView != nullptr && VDrawCount >= VDRAW_POOL - 1) break;
        VDraw* R = VDraws + VDrawCount;
        R->Flags = wall.Flags;
        R->SourceWall = &wall;
        const Fixed zb = wall_bottom(wall);
        const Fixed zt = wall_top(wall);
        if (collision != nullptr && collide_wall(collision, &wall, zb, zt) != 0) return 1;
        if (!project_wall(R, wall, zb, zt)) continue;
        R->Key = R->FirstColumn;
        list_insert(R, &WaitingHead);
        ++VDrawCount;
        if (VDrawCount >= VDRAW_POOL) render_limit_failure("Out of VDraws!\n");
    }
    return 0;
}

int16_t wall_pass(int16_t pass) {
    CollisionPass collision;
    collision_begin(&collision, pass < WALL_PASSES);
    if (walls_into_records(&collision) != 0) return 1;
    collision_end(&collision);
    return 0;
}

void view_wall_pass() {
    walls_into_records(nullptr);
}
