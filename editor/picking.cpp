// The picking rules of the editor.
#include "picking.h"

#include "input.h"
#include "map_view.h"
#include "model.h"

#include <cmath>
#include <cstdlib>

bool strictly_inside(const RegionRect& r, int x, int y) {
    // The comparisons are strict, so a position on a region's border line is outside it, on all
    // four sides.
    return r.X1 < x && x < r.X2 && r.Y1 < y && y < r.Y2;
}

int region_at(int x, int y) {
    int found = REGION_NONE;
    // The loop runs on after a match, so where regions overlap the one with the highest index
    // wins.
    for (int i = 0; i < REGION_COUNT; i++)
        if (strictly_inside(Regions[i], x, y)) found = i;
    return found;
}

int mode_box_cell(int x, int y) {
    const RegionRect& box = Regions[REGION_MODE_BOX];
    // Integer thirds of the box: with a width of 90, offsets 0 to 29 give column 0 and 30 to 59
    // give column 1. An offset equal to the width gives 3, which the clamps below bring back to 2.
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
    // Because of the truncation, a position less than one row height above PANEL_ROW_TOP still
    // gives row 0, not -1.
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
    // With no current record Current is -1, so the result can be negative; points_click checks it
    // against both ends of the table before using it.
    int v = Current + r;
    if (v > ListCount - 1) v = ListCount - 1;
    return v;
}

int16_t find_point(int16_t x, int16_t y) {
    // Runs to PointCount when nothing matches, and callers test for that value. Of several points
    // at the same place the lowest index is returned.
    int16_t i = 0;
    while (i < PointCount && !(Points[i].X == x && Points[i].Y == y)) i++;
    return i;
}

namespace {

// Where the pointer stands for a world position: its screen pixel when it picks it.
int pick_x(int wx) {
    return MAP_PICK_LEFT + world_to_screen_x(wx);
}
int pick_y(int wy) {
    return MAP_PICK_TOP + world_to_screen_y(wy);
}

// The distance from the pointer to a segment, in screen pixels.
double pointer_to_segment(int ax, int ay, int bx, int by) {
    const double dx = bx - ax, dy = by - ay, px = PointerX - ax, py = PointerY - ay;
    const double length2 = dx * dx + dy * dy;
    // The position along the segment of the point nearest the pointer, 0 at a and 1 at b. A
    // segment of zero length takes 0, which avoids dividing by zero and measures to a.
    double t = length2 > 0 ? (px * dx + py * dy) / length2 : 0;
    // Clamping keeps the nearest point on the segment. From (0,0) to (10,0) with the pointer at
    // (13,4), t is 1.3, becomes 1, and the distance is 5.
    t = t < 0 ? 0 : t > 1 ? 1 : t;
    return std::hypot(px - t * dx, py - t * dy);
}

} // namespace

int16_t point_near_pointer() {
    if (!strictly_inside(Regions[REGION_MAP_VIEW], PointerX, PointerY)) return PointCount;
    const int16_t exact = find_point(CursorX, CursorY);
    if (exact < PointCount) return exact;
    int16_t best = PointCount;
    // One past the radius, since the test below is strict: a distance of 3 is picked and 4 is not.
    // On a tie the lower index stays.
    int best_distance = PICK_RADIUS + 1;
    for (int16_t i = 0; i < PointCount; i++) {
        // The larger of the two axis distances, so the area that picks a point is a square around
        // it.
        const int d = std::max(std::abs(pick_x(Points[i].X) - PointerX),
                               std::abs(pick_y(Points[i].Y) - PointerY));
        if (d < best_distance) best = i, best_distance = d;
    }
    return best;
}

int16_t object_near_pointer() {
    if (!strictly_inside(Regions[REGION_MAP_VIEW], PointerX, PointerY)) return ObjectCount;
    for (int16_t i = 0; i < ObjectCount; i++) {
        const int16_t p = Objects[i].Point;
        // An object whose point is not in the table has no place on the map and must be skipped
        // before Points is indexed.
        if (p < 0 || p >= PointCount) continue;
        // The first object within 5 pixels is returned, even if a later one is nearer.
        if (std::hypot(pick_x(Points[p].X) - PointerX, pick_y(Points[p].Y) - PointerY) <= 5)
            return i;
    }
    return ObjectCount;
}

int16_t wall_near_pointer() {
    if (!strictly_inside(Regions[REGION_MAP_VIEW], PointerX, PointerY)) return WallCount;
    int16_t best = WallCount;
    // Distances here are fractional, so the half pixel lets in lines a little beyond PICK_RADIUS,
    // up to but not including 3.5.
    double best_distance = PICK_RADIUS + 0.5;
    for (int16_t i = 0; i < WallCount; i++) {
        const Wall& w = Walls[i];
        if (w.Point1 < 0 || w.Point1 >= PointCount || w.Point2 < 0 || w.Point2 >= PointCount)
            continue;
        const Point &a = Points[w.Point1], &b = Points[w.Point2];
        const double d = pointer_to_segment(pick_x(a.X), pick_y(a.Y), pick_x(b.X), pick_y(b.Y));
        if (d < best_distance) best = i, best_distance = d;
    }
    return best;
}
