#include "core/screen.h"

#include <cstring>

ScreenGeometry Screen;

namespace {

// At 1x the view keeps the 4:3 view's height and vertical scale: a screen pixel is 1.2
// times as tall as wide, so a shape of A:B takes 200 x 1.2 x A / B columns, made even.
const ScreenShape Shapes[] = {
    {"4:3", 320},
    {"16:10", 384},
    {"16:9", 426},
    {"21:9", 560},
};

} // namespace

const ScreenShape* screen_shapes(int32_t* count) {
    *count = static_cast<int32_t>(sizeof Shapes / sizeof Shapes[0]);
    return Shapes;
}

const ScreenShape* screen_shape_named(const char* name) {
    for (const ScreenShape& shape : Shapes)
        if (std::strcmp(shape.Name, name) == 0) return &shape;
    return nullptr;
}

const char* screen_shape_names() {
    return "4:3, 16:10, 16:9 or 21:9";
}

bool screen_setup(int32_t scale, int32_t base_width) {
    if (scale < 1 || scale > SCREEN_SCALE_MAX || base_width < SCREEN_CLASSIC_WIDTH ||
        base_width > 560 || base_width % 2 != 0)
        return false;
    ScreenGeometry s;
    s.Scale = scale;
    s.BaseWidth = base_width;
    s.Width = base_width * scale;
    s.Height = SCREEN_BASE_HEIGHT * scale;
    s.Centre = s.Width / 2;
    s.FocalH = int_to_fixed(240 * scale);
    s.FocalV = int_to_fixed(200 * scale);
    s.LeftSlope = fixed_div(int_to_fixed(s.Centre + scale), s.FocalH);
    s.RightSlope = fixed_div(int_to_fixed(-s.Centre), s.FocalH);
    s.RayAhead = 0xD504;
    s.RaySide = static_cast<Fixed>(0x8E00 * (base_width / 2) / 160);
    s.SkyShift = (base_width - SCREEN_CLASSIC_WIDTH) / 2;
    s.VLinePool = 8 * base_width * scale + 98 * (scale - 1);
    s.ColumnKeyLimit = static_cast<int16_t>(1000 * scale);
    Screen = s;
    return true;
}
