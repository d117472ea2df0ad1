// Placing points, walls, objects and the player start on the map, appending textures,
// floors and effects, and deleting records without leaving a dangling reference.
#include "edit_ops.h"

#include "gfx/gfx.h"
#include "input.h"
#include "map_view.h"
#include "model.h"
#include "panels.h"
#include "picking.h"
#include "prompt.h"
#include "textures.h"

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
    const int16_t p = find_point(CursorX, CursorY);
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
    const int16_t a = find_point(CursorX, CursorY);
    if (a >= PointCount) return;

    int16_t b = a;
    for (;;) {
        if (window_closed()) return;
        const int buttons = read_pointer();
        if (pointer_in_map()) {
            track_cursor();
            // The rubber band: drawn and at once erased, leaving black traces.
            draw_segment(Points[a].X, Points[a].Y, CursorX, CursorY, YELLOW);
            draw_segment(Points[a].X, Points[a].Y, CursorX, CursorY, BLACK);
        }
        const bool key = key_waiting();
        if (buttons == 0 && !key) {
            wait_for_input();
            continue;
        }
        const int k = key ? read_key() : -1;
        if (buttons & BUTTON_LEFT) {
            b = find_point(CursorX, CursorY);
            if (b < PointCount && b != a) break;
        }
        if (k == 27 || (buttons & BUTTON_RIGHT)) return;
        // A click beside any point or on the first point keeps the band going; let the
        // machine move on while a button is held.
        wait_for_input();
    }

    const int index = append_wall(a, b);
    if (index < 0) return;
    Current = int16_t(index);
    ListCount = WallCount;
}

void map_click(int buttons) {
    if (buttons & BUTTON_LEFT) {
        switch (Mode) {
        case MODE_PREFS:
            Player.X = CursorX;
            Player.Y = CursorY;
            break;
        case MODE_POINTS:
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
