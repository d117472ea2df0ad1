// Placing points, walls, objects and the player start on the map, appending textures,
// floors and effects, and deleting records without leaving a dangling reference.
#include "edit_ops.h"

#include "gfx/gfx.h"
#include "input.h"
#include "map_view.h"
#include "model.h"
#include "panels.h"
#include "picking.h"
#include "platform.h"
#include "prompt.h"
#include "textures.h"

#include <cmath>
#include <string>

namespace {

const char* kind_name(RecordKind kind) {
    switch (kind) {
    case KIND_TEXTURE:
        return "texture";
    case KIND_POINT:
        return "point";
    case KIND_FLOOR:
        return "floor";
    case KIND_WALL:
        return "wall";
    case KIND_EFFECT:
        return "effect";
    case KIND_OBJECT:
        return "object";
    default:
        return "record";
    }
}

std::string record_name(RecordKind kind, int v) {
    return std::string(kind_name(kind)) + " " + std::to_string(v);
}

// The first record that refers to record v of a kind: "wall 3", or empty.
std::string first_user(RecordKind kind, int16_t v) {
    for (int i = 0; i < WallCount; ++i) {
        const Wall& w = Walls[i];
        const bool uses = (kind == KIND_POINT && (w.Point1 == v || w.Point2 == v)) ||
                          (kind == KIND_TEXTURE && w.Texture == v) ||
                          (kind == KIND_EFFECT && w.Effect == v) ||
                          (kind == KIND_FLOOR && (w.TopFloor == v || w.BotFloor == v));
        if (uses) return record_name(KIND_WALL, i);
    }
    for (int i = 0; i < FloorCount; ++i)
        if ((kind == KIND_TEXTURE && Floors[i].Texture == v) ||
            (kind == KIND_EFFECT && Floors[i].Effect == v))
            return record_name(KIND_FLOOR, i);
    for (int i = 0; i < ObjectCount; ++i)
        if ((kind == KIND_POINT && Objects[i].Point == v) ||
            (kind == KIND_TEXTURE && Objects[i].Texture == v))
            return record_name(KIND_OBJECT, i);
    return {};
}

// "The walls are full (49)" and the like.
void say_full(RecordKind kind, int limit) {
    show_message(std::string("No more ") + kind_name(kind) + "s: the table is full (" +
                 std::to_string(limit) + ")");
}

} // namespace

void add_point() {
    if (PointCount >= POINT_LIMIT) return say_full(KIND_POINT, POINT_LIMIT);
    if (find_point(CursorX, CursorY) < PointCount) return; // two points never share a place
    append_point(CursorX, CursorY);
    ListCount = PointCount;
    // Scroll the list so that the new point shows in its last row.
    if (Current < 0) Current = 0;
    if (PointCount - PANEL_LIST_ROWS >= Current) Current = int16_t(PointCount - PANEL_LIST_ROWS);
}

void add_object() {
    if (ObjectCount >= TABLE_LIMIT) return say_full(KIND_OBJECT, TABLE_LIMIT);
    wait_buttons_released();
    const int16_t p = point_near_pointer();
    // Only a free point will do: no wall end, no other object.
    if (p >= PointCount) return;
    if (Points[p].Uses > 0) {
        const std::string user = first_user(KIND_POINT, p);
        return show_message(record_name(KIND_POINT, p) +
                            (user.rfind("object", 0) == 0 ? " already has " : " is used by ") +
                            user);
    }
    const int index = append_object(p);
    if (index < 0) return;
    Current = int16_t(index);
    ListCount = ObjectCount;
}

static bool pointer_in_map() {
    return strictly_inside(Regions[REGION_MAP_VIEW], PointerX, PointerY);
}

void add_wall() {
    if (WallCount >= TABLE_LIMIT) return say_full(KIND_WALL, TABLE_LIMIT);
    wait_buttons_released();
    const int16_t a = point_near_pointer();
    if (a >= PointCount) return;

    // The rubber band from the first point to the cursor stays on the screen, with the
    // pointer, until the wall is finished or given up; the map is drawn again under it.
    int16_t b = a;
    int16_t band_x = -1, band_y = -1;
    bool done = false;
    show_pointer();
    while (!done) {
        if (window_closed()) break;
        const int buttons = read_pointer();
        if (pointer_in_map()) {
            track_cursor();
            if (CursorX != band_x || CursorY != band_y) {
                hide_pointer();
                draw_map();
                draw_segment(Points[a].X, Points[a].Y, CursorX, CursorY, YELLOW);
                show_pointer();
                band_x = CursorX, band_y = CursorY;
            }
        }
        const bool key = key_waiting();
        if (buttons == 0 && !key) {
            wait_for_input();
            continue;
        }
        const int k = key ? read_key() : -1;
        if (k == 0) read_key();
        if (buttons & BUTTON_LEFT) {
            if (!pointer_in_map()) break; // a click outside the map gives the wall up
            b = point_near_pointer();
            if (b < PointCount && b != a) done = true;
        }
        if (k == 27 || (buttons & BUTTON_RIGHT)) break;
        // A click beside any point or on the first point keeps the band going; let the
        // machine move on while a button is held.
        if (!done) wait_for_input();
    }
    hide_pointer();
    if (!done) {
        draw_map(); // the band goes
        return;
    }

    const int index = append_wall(a, b);
    if (index < 0) return;
    Current = int16_t(index);
    ListCount = WallCount;
}

void measure_walls_of(int16_t p) {
    for (int i = 0; i < WallCount; ++i) {
        Wall& w = Walls[i];
        if (w.Point1 != p && w.Point2 != p) continue;
        const double dx = double(Points[w.Point2].X) - double(Points[w.Point1].X);
        const double dy = double(Points[w.Point2].Y) - double(Points[w.Point1].Y);
        w.Length = std::sqrt(dx * dx + dy * dy);
    }
}

bool move_point(int16_t p, int x, int y) {
    if (p < 0 || p >= PointCount) return false;
    if (x < 0 || x > 8192 || y < 0 || y > 8192) {
        show_message("The map goes from 0 to 8192");
        return false;
    }
    for (int16_t i = 0; i < PointCount; ++i)
        if (i != p && Points[i].X == x && Points[i].Y == y) {
            show_message(record_name(KIND_POINT, i) + " is already there");
            return false;
        }
    Points[p].X = int16_t(x), Points[p].Y = int16_t(y);
    measure_walls_of(p);
    return true;
}

// The outline of a point being moved: the point and its walls in yellow.
static void draw_moving_point(int16_t p) {
    draw_map();
    for (int i = 0; i < WallCount; ++i) {
        const Wall& w = Walls[i];
        if (w.Point1 == p || w.Point2 == p)
            draw_segment(Points[w.Point1].X, Points[w.Point1].Y, Points[w.Point2].X,
                         Points[w.Point2].Y, YELLOW);
    }
    draw_point(Points[p].X, Points[p].Y, YELLOW);
}

// Moves what follows the snapped cursor while the left button is held: a point (its
// walls and any object on it go along) or the player's start.
static void drag(int16_t point) {
    int16_t last_x = CursorX, last_y = CursorY;
    const int16_t from_x = point >= 0 ? Points[point].X : Player.X;
    const int16_t from_y = point >= 0 ? Points[point].Y : Player.Y;
    show_pointer();
    while ((read_pointer() & BUTTON_LEFT) && !window_closed()) {
        if (pointer_in_map()) {
            track_cursor();
            if (CursorX != last_x || CursorY != last_y) {
                last_x = CursorX, last_y = CursorY;
                hide_pointer();
                if (point >= 0) {
                    Points[point].X = CursorX, Points[point].Y = CursorY;
                    draw_moving_point(point);
                } else {
                    Player.X = CursorX, Player.Y = CursorY;
                    draw_map();
                }
                show_pointer();
            }
        }
        wait_for_input();
    }
    hide_pointer();
    if (point < 0) return;
    // Two points never share a place: a point dropped on another goes back.
    const int16_t x = Points[point].X, y = Points[point].Y;
    for (int16_t i = 0; i < PointCount; ++i)
        if (i != point && Points[i].X == x && Points[i].Y == y) {
            Points[point].X = from_x, Points[point].Y = from_y;
            show_message(record_name(KIND_POINT, i) + " is already there");
            break;
        }
    measure_walls_of(point);
}

// Ctrl+left click or the middle button on the map: the object or wall under the pointer
// becomes the current record of its mode; in Points mode the list scrolls to the point.
static void select_on_map() {
    wait_buttons_released();
    if (Mode == MODE_POINTS) {
        const int16_t p = point_near_pointer();
        if (p < PointCount) {
            Current = p;
            ListCount = PointCount;
        }
        return;
    }
    const int16_t o = object_near_pointer();
    const int16_t w = o < ObjectCount ? WallCount : wall_near_pointer();
    if (o >= ObjectCount && w >= WallCount) return;
    const int16_t mode = o < ObjectCount ? MODE_OBJECTS : MODE_WALLS;
    if (Mode != mode) {
        Mode = mode;
        select_mode();
    }
    Current = o < ObjectCount ? o : w;
    ListCount = kind_count(mode_kind(Mode));
}

void map_click(int buttons) {
    if ((buttons & BUTTON_MIDDLE) || ((buttons & BUTTON_LEFT) && platform_ctrl_held())) {
        select_on_map();
        draw_panel();
        draw_map();
        return;
    }
    if (buttons & BUTTON_LEFT) {
        switch (Mode) {
        case MODE_PREFS:
            Player.X = CursorX;
            Player.Y = CursorY;
            drag(-1);
            break;
        case MODE_POINTS:
            if (const int16_t p = point_near_pointer(); p < PointCount)
                drag(p);
            else
                add_point();
            break;
        case MODE_WALLS:
            add_wall();
            break;
        case MODE_OBJECTS:
            add_object();
            break;
        default:
            break;
        }
        draw_panel();
        draw_map();
    }
    if (buttons & BUTTON_RIGHT) recentre_view();
}

void insert_record() {
    int index = -1;
    switch (Mode) {
    case MODE_TEXS:
        index = append_texture();
        break;
    case MODE_FLOORS:
        index = append_floor();
        break;
    case MODE_EFFECTS:
        index = append_effect();
        break;
    default:
        return;
    }
    if (index < 0) return say_full(mode_kind(Mode), TABLE_LIMIT);
    Current = int16_t(index);
    ListCount = kind_count(mode_kind(Mode));
    draw_panel();
    // A new texture is named at once, as by a click in its panel.
    if (Mode == MODE_TEXS) texs_panel_click();
}

// Every reference to record `from` of a kind becomes `to`.
static void renumber(int16_t& ref, int16_t from, int16_t to) {
    if (ref == from) ref = to;
}

// Template references at or beyond the new count n are pulled back to n - 1.
static void pull_back(int16_t& ref, int16_t n) {
    if (ref >= n) ref = int16_t(n - 1);
}

bool delete_kind_record(int mode, int v) {
    const RecordKind kind = mode_kind(mode);
    if (kind == KIND_NONE) return false;
    const int16_t count = kind_count(kind);
    if (v < 0 || v >= count) return false;
    if (const int16_t* uses = uses_of(kind, int16_t(v)); uses && *uses > 0) return false;

    const int16_t n = int16_t(count - 1);
    const int16_t to = int16_t(v);
    switch (kind) {
    case KIND_TEXTURE:
        TextureCount = n;
        pull_back(WallTemplate.Texture, n);
        pull_back(FloorTemplate.Texture, n);
        pull_back(ObjectTemplate.Texture, n);
        if (n == 0) break;
        Textures[v] = Textures[n];
        for (int i = 0; i < FloorCount; ++i) renumber(Floors[i].Texture, n, to);
        for (int i = 0; i < WallCount; ++i) renumber(Walls[i].Texture, n, to);
        for (int i = 0; i < ObjectCount; ++i) renumber(Objects[i].Texture, n, to);
        break;
    case KIND_POINT:
        PointCount = n;
        if (n == 0) break;
        Points[v] = Points[n];
        for (int i = 0; i < WallCount; ++i) {
            renumber(Walls[i].Point1, n, to);
            renumber(Walls[i].Point2, n, to);
        }
        for (int i = 0; i < ObjectCount; ++i) renumber(Objects[i].Point, n, to);
        break;
    case KIND_FLOOR:
        release_ref(KIND_TEXTURE, Floors[v].Texture);
        release_ref(KIND_EFFECT, Floors[v].Effect);
        FloorCount = n;
        pull_back(WallTemplate.TopFloor, n);
        pull_back(WallTemplate.BotFloor, n);
        if (n == 0) break;
        Floors[v] = Floors[n];
        for (int i = 0; i < WallCount; ++i) {
            renumber(Walls[i].TopFloor, n, to);
            renumber(Walls[i].BotFloor, n, to);
        }
        break;
    case KIND_WALL: {
        const Wall& w = Walls[v];
        release_ref(KIND_POINT, w.Point1);
        release_ref(KIND_POINT, w.Point2);
        release_ref(KIND_TEXTURE, w.Texture);
        release_ref(KIND_EFFECT, w.Effect);
        release_ref(KIND_FLOOR, w.TopFloor);
        release_ref(KIND_FLOOR, w.BotFloor);
        WallCount = n;
        if (n > 0) Walls[v] = Walls[n];
        break;
    }
    case KIND_EFFECT:
        EffectCount = n;
        pull_back(FloorTemplate.Effect, n);
        pull_back(WallTemplate.Effect, n);
        if (n == 0) break;
        Effects[v] = Effects[n];
        for (int i = 0; i < FloorCount; ++i) renumber(Floors[i].Effect, n, to);
        for (int i = 0; i < WallCount; ++i) renumber(Walls[i].Effect, n, to);
        break;
    case KIND_OBJECT:
        release_ref(KIND_POINT, Objects[v].Point);
        release_ref(KIND_TEXTURE, Objects[v].Texture);
        ObjectCount = n;
        if (n > 0) Objects[v] = Objects[n];
        break;
    default:
        return false;
    }
    return true;
}

void delete_record() {
    const RecordKind kind = mode_kind(Mode);
    if (kind == KIND_NONE || Current == -1) return;
    const int v = Mode == MODE_POINTS ? list_row_index() : Current;
    if (const int16_t* uses = v >= 0 && v < kind_count(kind) ? uses_of(kind, int16_t(v)) : nullptr;
        uses && *uses > 0) {
        const std::string user = first_user(kind, int16_t(v));
        return show_message(record_name(kind, v) + " is used by " +
                            (user.empty() ? std::string("a template") : user));
    }
    if (!delete_kind_record(Mode, v)) return;

    const int16_t n = kind_count(kind);
    if (n == 0) {
        Current = -1;
        select_mode();
        draw_map();
        return;
    }
    ListCount = n;
    if (Current >= ListCount) Current = int16_t(ListCount - 1);
    draw_panel();
    draw_map();
}
