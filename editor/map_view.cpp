// The map view: world<->screen rules, drawing the zone, the snapped cursor and the view.
#include "map_view.h"

#include "gfx/gfx.h"
#include "input.h"
#include "model.h"
#include "title_menu.h"
#include "widgets.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

// Turns zone coordinates into pixels and back, and paints the zone from the tables through those
// rules. The view centre and Zoom drive both directions, so a change to either is followed by
// keep_view_inside and then draw_map. Pointer positions come in as screen pixels, become world
// units and are snapped to the grid before they reach CursorX and CursorY. Drawing in the map area
// happens between begin_map and end_map, while the coordinate box and the prompt are drawn outside
// that pair.
constexpr int MAP_SIZE = 8192;
constexpr int HALF_VIEW = MAP_HALF_VIEW;

int16_t ShownX = 0, ShownY = 0; // the pair the coordinate box shows

// Guards the divisions in the world-to-screen functions: a zero or negative Zoom counts as 1.
int zoom() {
    return Zoom > 0 ? Zoom : 1;
}

// Until end_map, coordinates are relative to MAP_LEFT, MAP_TOP, which is what world_to_screen_x
// and world_to_screen_y return.
void begin_map() {
    gfx_set_viewport(MAP_LEFT, MAP_TOP, MAP_RIGHT, MAP_BOTTOM, true);
}
void end_map() {
    gfx_reset_viewport();
}

void point_mark(int sx, int sy, uint8_t colour) {
    gfx_rectangle(sx - 1, sy - 1, sx + 1, sy + 1, colour);
}

void segment(int ax, int ay, int bx, int by, uint8_t colour) {
    int x1 = world_to_screen_x(ax), y1 = world_to_screen_y(ay);
    int x2 = world_to_screen_x(bx), y2 = world_to_screen_y(by);
    gfx_line(x1, y1, x2, y2, colour);
    int dx = x2 - x1, dy = y2 - y1;
    double len = std::sqrt(double(dx) * dx + double(dy) * dy);
    // Points that fall on the same pixel give length 0, so this test also prevents a division by
    // zero.
    if (len > 1) {
        // (tx, ty) is the direction scaled to 6 pixels, and (-ty, tx) turns it a quarter. A line
        // from (0, 0) to (10, 0) gets a tick from (5, 0) to (5, 6), so the tick shows which end is
        // the first point.
        int tx = int(dx / len * 6), ty = int(dy / len * 6);
        int mx = (x1 + x2) / 2, my = (y1 + y2) / 2;
        gfx_line(mx, my, mx - ty, my + tx, colour);
    }
}

bool valid_point(int16_t p) {
    return p >= 0 && p < PointCount;
}

void draw_grid() {
    int step = GridStep > 0 ? GridStep : 4096;
    for (int y = 0; y <= MAP_SIZE; y += step) {
        int sy = world_to_screen_y(y);
        if (sy < 0 || sy > MAP_BOTTOM - MAP_TOP) continue; // the whole row is clipped
        for (int x = 0; x <= MAP_SIZE; x += step) {
            int sx = world_to_screen_x(x);
            if (sx < 0 || sx > MAP_RIGHT - MAP_LEFT) continue;
            // The lighter centre lines appear only if the step lands on 4096 exactly: 128 does,
            // while 100 goes from 4000 to 4100.
            gfx_pixel(sx, sy, (x == 4096 || y == 4096) ? LIGHT_GREEN : GREEN);
        }
    }
}

} // namespace

// Division truncates toward zero, so at zoom 16 world offsets from -15 to 15 all land on the
// centre pixel.
int world_to_screen_x(int wx) {
    return (wx - ViewX) / zoom() + HALF_VIEW;
}
// The subtraction is reversed compared with x because world y grows upwards and screen y
// downwards.
int world_to_screen_y(int wy) {
    return (ViewY - wy) / zoom() + HALF_VIEW;
}
int screen_to_world_x(int px) {
    return (px - MAP_PICK_LEFT - HALF_VIEW) * zoom() + ViewX;
}
int screen_to_world_y(int py) {
    return ViewY - (py - MAP_PICK_TOP - HALF_VIEW) * zoom();
}

// Rounds to the nearest multiple by adding half a step first: with step 128, 191 gives 128 and 192
// gives 256.
int16_t snap_to_grid(int w) {
    int g = GridStep;
    if (g <= 0) return int16_t(w);
    return int16_t((w + g / 2) / g * g);
}

// The centre must stay half a view away from the map's edges. The upper limits are applied last,
// so they win if the view is wider than the map.
void keep_view_inside() {
    int half = zoom() * HALF_VIEW;
    if (ViewX - half < 0) ViewX = int16_t(half);
    if (ViewY - half < 0) ViewY = int16_t(half);
    if (ViewX + half > MAP_SIZE) ViewX = int16_t(MAP_SIZE - half);
    if (ViewY + half > MAP_SIZE) ViewY = int16_t(MAP_SIZE - half);
}

void draw_point(int16_t wx, int16_t wy, uint8_t colour) {
    begin_map();
    point_mark(world_to_screen_x(wx), world_to_screen_y(wy), colour);
    end_map();
}

void draw_segment(int ax, int ay, int bx, int by, uint8_t colour) {
    begin_map();
    segment(ax, ay, bx, by, colour);
    end_map();
}

// Later layers cover earlier ones: grid, objects, walls, points, player. It uses point_mark and
// segment directly, because draw_point and draw_segment would reset the viewport halfway through.
void draw_map() {
    begin_map();
    gfx_bar(0, 0, MAP_RIGHT - MAP_LEFT, MAP_BOTTOM - MAP_TOP, BLACK);
    if (ShowGrid) draw_grid();

    auto object_mark = [](int i, uint8_t colour) {
        const Object& o = Objects[i];
        if (!valid_point(o.Point)) return;
        const Point& p = Points[o.Point];
        gfx_circle(world_to_screen_x(p.X), world_to_screen_y(p.Y), 4, colour);
    };
    for (int i = 0; i < ObjectCount; i++) object_mark(i, Mode == MODE_OBJECTS ? RED : LIGHT_GREY);
    // The current record is drawn a second time, after its neighbours, so that none of them covers
    // the yellow.
    if (Mode == MODE_OBJECTS && Current >= 0 && Current < ObjectCount) object_mark(Current, YELLOW);

    auto wall_mark = [](int i, uint8_t colour) {
        const Wall& w = Walls[i];
        if (!valid_point(w.Point1) || !valid_point(w.Point2)) return;
        const Point& a = Points[w.Point1];
        const Point& b = Points[w.Point2];
        segment(a.X, a.Y, b.X, b.Y, colour);
    };
    for (int i = 0; i < WallCount; i++) wall_mark(i, Mode == MODE_WALLS ? RED : LIGHT_GREY);
    if (Mode == MODE_WALLS && Current >= 0 && Current < WallCount) wall_mark(Current, YELLOW);

    for (int i = 0; i < PointCount; i++)
        point_mark(world_to_screen_x(Points[i].X), world_to_screen_y(Points[i].Y),
                   Mode == MODE_POINTS ? RED : LIGHT_GREY);

    int px = world_to_screen_x(Player.X), py = world_to_screen_y(Player.Y);
    uint8_t colour = Mode == MODE_PREFS ? YELLOW : LIGHT_BLUE;
    point_mark(px, py, colour);
    gfx_circle(px, py, 4, colour);
    end_map();
}

void track_cursor() {
    CursorX = snap_to_grid(screen_to_world_x(PointerX));
    CursorY = snap_to_grid(screen_to_world_y(PointerY));
    // The cursor is already updated here; only the repaint is skipped while the snapped pair stays
    // the same.
    if (CursorX == ShownX && CursorY == ShownY) return;
    char text[32];
    std::snprintf(text, sizeof text, "X: %05d - Y: %05d", int(CursorX), int(CursorY));
    gfx_bar(15, 456, 173, 464, LIGHT_GREY);
    draw_bevel(14, 454, 174, 466, STYLE_SUNKEN);
    draw_text(18, 457, text);
    ShownX = CursorX, ShownY = CursorY;
}

void reset_cursor_box() {
    ShownX = ShownY = 0;
}

void recentre_view() {
    ViewX = CursorX, ViewY = CursorY;
    keep_view_inside();
    draw_map();
}

void zoom_in() {
    if (Zoom > 1) Zoom = int16_t(Zoom / 2);
    keep_view_inside();
    draw_map();
}

void zoom_out() {
    Zoom = int16_t(Zoom * 2 > 16 ? 16 : Zoom * 2);
    keep_view_inside();
    // Keeps the step at 4 pixels or more: going from zoom 8 to 16 raises a step of 32 to 64.
    // Zooming in lowers this minimum, so zoom_in needs no such check.
    if (GridStep < Zoom * 4) GridStep = int16_t(Zoom * 4);
    draw_map();
}

void zoom_at_pointer(int notches) {
    // Must be read before Zoom changes, since this is the position to hold in place.
    const int wx = screen_to_world_x(PointerX), wy = screen_to_world_y(PointerY);
    for (; notches > 0 && Zoom > 1; --notches) Zoom = int16_t(Zoom / 2);
    for (; notches < 0 && Zoom < 16; ++notches) Zoom = int16_t(Zoom * 2);
    if (GridStep < Zoom * 4) GridStep = int16_t(Zoom * 4);
    // Solves screen_to_world_x for ViewX. With the pointer 100 pixels right of centre, ViewX 4096
    // and zoom 16, wx is 5696; at zoom 8 the centre becomes 5696 - 800 = 4896. Near the map's edge
    // keep_view_inside may still shift the result.
    ViewX = int16_t(wx - (PointerX - MAP_PICK_LEFT - HALF_VIEW) * zoom());
    ViewY = int16_t(wy + (PointerY - MAP_PICK_TOP - HALF_VIEW) * zoom());
    keep_view_inside();
    draw_map();
}

void ask_grid_step() {
    draw_text(PROMPT_TEXT_X, PROMPT_TEXT_Y, "Grid: ");
    char text[16];
    std::snprintf(text, sizeof text, "%d", int(GridStep));
    edit_text(PROMPT_FIELD_X, PROMPT_FIELD_Y, text, 5);
    int step = parse_number(text);
    // Limited while still an int, because five typed digits can exceed int16_t. At zoom 16, 10
    // becomes 64 and 9000 becomes 4096.
    if (step < Zoom * 4) step = Zoom * 4;
    if (step > 4096) step = 4096;
    GridStep = int16_t(step);
    clear_prompt();
    draw_map();
}
