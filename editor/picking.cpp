// The picking rules of the editor.
#include "picking.h"

#include "input.h"
#include "model.h"

bool strictly_inside(const RegionRect& r, int x, int y) {
    return r.X1 < x && x < r.X2 && r.Y1 < y && y < r.Y2;
}

int region_at(int x, int y) {
    int found = REGION_NONE;
    for (int i = 0; i < REGION_COUNT; i++)
        if (strictly_inside(Regions[i], x, y)) found = i;
    return found;
}

int mode_box_cell(int x, int y) {
    const RegionRect& box = Regions[REGION_MODE_BOX];
    int column = (x - box.X1) * 3 / (box.X2 - box.X1);
    int row = (y - box.Y1) * 3 / (box.Y2 - box.Y1);
    if (column > 2) column = 2;
    if (row > 2) row = 2;
    if (column < 0) column = 0;
    if (row < 0) row = 0;
    return row * 3 + column;
}

int panel_row(int x, int y) {
    const RegionRect& panel = Regions[REGION_PANEL];
    if (!strictly_inside(panel, x, y)) return 0;
    return (y - PANEL_ROW_TOP) / PANEL_ROW_HEIGHT; // C++ division truncates toward zero
}

int panel_row() {
    return panel_row(PointerX, PointerY);
}

int list_row_index() {
    if (!strictly_inside(Regions[REGION_PANEL], PointerX, PointerY)) return Current;
    int r = panel_row();
    if (r < 0) r = 0;
    if (r > PANEL_LIST_ROWS - 1) r = PANEL_LIST_ROWS - 1;
    int v = Current + r;
    if (v > ListCount - 1) v = ListCount - 1;
    return v;
}

int16_t find_point(int16_t x, int16_t y) {
    int16_t i = 0;
    while (i < PointCount && !(Points[i].X == x && Points[i].Y == y)) i++;
    return i;
}
