// The point transform: every point into the player's view and movement frames.
#include "render/render.h"
#include "render/render_state.h"

// Each point's offset from the player is rotated twice, since the view and movement directions
// have separate sines and cosines; project_wall later reads the view pair through point_ahead and
// point_left.
void transform_points() {
    const Fixed view_sin = ThePlayer.ViewSin;
    const Fixed view_cos = ThePlayer.ViewCos;
    const Fixed move_sin = ThePlayer.MoveSin;
    const Fixed move_cos = ThePlayer.MoveCos;
    for (int32_t i = 0; i < PointCount; ++i) {
        Point& p = Points[i];
        Fixed dx = fixed_sub(p.X, ThePlayer.X);
        Fixed dy = fixed_sub(p.Y, ThePlayer.Y);
        // With sine -1 and cosine 0, an offset of dx 0, dy 10 gives ahead 10, left 0.
        p.ViewAhead = fixed_sub(fixed_mul(dx, view_cos), fixed_mul(dy, view_sin));
        p.ViewLeft = fixed_add(fixed_mul(dy, view_cos), fixed_mul(dx, view_sin));
        p.BodyAhead = fixed_sub(fixed_mul(dx, move_cos), fixed_mul(dy, move_sin));
        p.BodyLeft = fixed_add(fixed_mul(dy, move_cos), fixed_mul(dx, move_sin));
        // Signed 32-bit squares and sum; far points wrap as the arithmetic gives.
        uint32_t a = static_cast<uint32_t>(fixed_int(p.BodyAhead));
        uint32_t l = static_cast<uint32_t>(fixed_int(p.BodyLeft));
        // Unsigned products keep overflow defined, and negative inputs still square correctly: -3
        // and 4 give 25.
        int32_t sum = static_cast<int32_t>(a * a + l * l);
        p.Distance = int_to_fixed(int_sqrt(sum));
    }
}

// Needs LookView set, as render_view does first. Points stays unwritten; results share its
// indices, which point_ahead relies on.
void transform_view() {
    const RenderView& view = *LookView;
    for (int32_t i = 0; i < PointCount; ++i) {
        const Point& p = Points[i];
        Fixed dx = fixed_sub(p.X, view.X);
        Fixed dy = fixed_sub(p.Y, view.Y);
        view.Points[i].Ahead = fixed_sub(fixed_mul(dx, view.ViewCos), fixed_mul(dy, view.ViewSin));
        view.Points[i].Left = fixed_add(fixed_mul(dy, view.ViewCos), fixed_mul(dx, view.ViewSin));
    }
}
