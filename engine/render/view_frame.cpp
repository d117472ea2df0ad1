// A picture drawn from a view: the renderer's passes as in a step's frame, reading the
// eye and the world's moving values from the view and drawing into its pixels.
#include "render/render.h"
#include "render/render_state.h"

const RenderView* LookView = nullptr;

void render_view(const RenderView& view) {
    LookView = &view;
    transform_view();
    view_wall_pass();
    object_pass();
    const int16_t columns = static_cast<int16_t>(Screen.Width);
    for (int16_t column = 0; column < columns; ++column) first_column_pass(column);
    hand_over();
    for (int16_t column = 0; column < columns; ++column) second_column_pass(column);
    LookView = nullptr;
}
