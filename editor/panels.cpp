// The right-hand column: mode buttons, property panels, Prev/Next, and field editing.
#include "panels.h"
#include "picking.h"

#include "gfx/gfx.h"
#include "input.h"
#include "map_view.h"
#include "model.h"
#include "textures.h"
#include "widgets.h"

#include <cstdio>

namespace {

const char* const ModeNames[MODE_COUNT] = {"Prefs  ", "Texs   ", "Points ", "Floors ", "Walls  ",
                                           "Effects", "Objects", "       ", "       "};

void value(int x, int y, int16_t v) {
    draw_number(x, y, v, 5, STYLE_SUNKEN);
}
void read_only(int x, int y, int16_t v) {
    draw_number(x, y, v, 5, STYLE_FLAT);
}
void label(int x, int y, const char* text) {
    draw_label(x, y, text, STYLE_FLAT);
}

void title(int x, const char* format, int count) {
    char text[32];
    std::snprintf(text, sizeof text, format, int(Current), count - 1);
    draw_label(x, 115, text, STYLE_RAISED);
}

void type_line(int16_t flags) {
    char text[32];
    std::snprintf(text, sizeof text, " Type - %5d ", int(flags));
    draw_label(465, 265, text, STYLE_RAISED);
}

// Editing one plain value at its place, then showing it again.
void edit_value(int x, int y, int16_t* field) {
    edit_number(x, y, field, 5);
    value(x, y, *field);
}

// Editing a reference: release the old target, edit, fall back to the template's value
// when the new one is past the target table, take the new target, show it again.
void edit_reference(int x, int y, int16_t* field, RecordKind target, int16_t fallback) {
    release_ref(target, *field);
    edit_number(x, y, field, 5);
    if (*field >= kind_count(target)) *field = template_ref(target, fallback);
    take_ref(target, *field);
    value(x, y, *field);
}

void draw_prefs_panel() {
    draw_bevel(425, 110, 620, 135, STYLE_RAISED);
    draw_label(430, 116, " Palette ", STYLE_RAISED);
    draw_label(515, 116, PaletteName, STYLE_SUNKEN);
    draw_bevel(425, 140, 620, 185, STYLE_RAISED);
    draw_label(490, 145, " Player ", STYLE_RAISED);
    read_only(440, 166, Player.X);
    read_only(500, 166, Player.Y);
    value(560, 166, Player.Height);
}

int point_row_y(int i) {
    return 135 + 15 * i;
}

void draw_points_panel() {
    draw_label(440, 115, "ID", STYLE_RAISED);
    draw_label(490, 115, "- X -", STYLE_RAISED);
    draw_label(560, 115, "- Y -", STYLE_RAISED);
    int i = 0;
    for (; i <= 17 && Current + i < ListCount && Current + i < PointCount; i++) {
        int y = point_row_y(i);
        const Point& p = Points[Current + i];
        draw_number(440, y, int16_t(Current + i), 2, STYLE_RAISED);
        read_only(490, y, p.X);
        read_only(560, y, p.Y);
    }
    if (i < 18) {
        int y = point_row_y(i);
        gfx_bar(426, y, 619, y + 14, LIGHT_GREY);
    }
}

void draw_floors_panel() {
    const Floor& f = Floors[Current];
    title(470, " Floor %02d/%02d ", FloorCount);
    label(440, 135, "Texture");
    value(550, 135, f.Texture);
    label(440, 150, "Effect");
    value(550, 150, f.Effect);
    label(440, 165, "Height");
    value(550, 165, f.Height);
    type_line(f.Flags);
    label(440, 285, "Visible");
    draw_check_box(580, 285, f.Flags & FLOOR_VISIBLE);
}

void draw_wall_top_bot(const Wall& w) {
    draw_number(550, 225, w.Top, 5, w.TopFloor < 0 ? STYLE_SUNKEN : STYLE_FLAT);
    draw_number(550, 240, w.Bot, 5, w.BotFloor < 0 ? STYLE_SUNKEN : STYLE_FLAT);
}

const char* const WallFlagNames[5] = {"Visible", "Masked", "Top Edge", "Bot Edge", "Sky Wall"};

void draw_walls_panel() {
    const Wall& w = Walls[Current];
    title(470, " Wall %02d/%02d ", WallCount);
    label(440, 135, "Point #1");
    read_only(550, 135, w.Point1);
    label(440, 150, "Point #2");
    read_only(550, 150, w.Point2);
    label(440, 165, "Texture");
    value(550, 165, w.Texture);
    label(440, 180, "Effect");
    value(550, 180, w.Effect);
    label(440, 195, "Top Floor");
    value(550, 195, w.TopFloor);
    label(440, 210, "Bot Floor");
    value(550, 210, w.BotFloor);
    label(440, 225, "Top");
    label(440, 240, "Bot");
    draw_wall_top_bot(w);
    type_line(w.Flags);
    for (int b = 0; b < 5; b++) {
        label(440, 285 + 15 * b, WallFlagNames[b]);
        draw_check_box(580, 285 + 15 * b, (w.Flags >> b) & 1);
    }
}

// The effect panel's blocks in screen order: flag, name, and the parameters shown in the
// first row (left, right) and the second row (left, right).
struct EffectBlock {
    uint32_t Flag;
    const char* Name;
    int Param[4];
};
const EffectBlock EffectBlocks[5] = {
    {EFFECT_TEXMOVE, "TexMove", {PARAM_TEX_U, PARAM_TEX_DU, PARAM_TEX_V, PARAM_TEX_DV}},
    {EFFECT_FADING, "Fading", {PARAM_FADE_VALUE, PARAM_FADE_DELTA, PARAM_FADE_MIN, PARAM_FADE_MAX}},
    {EFFECT_TOPMOVE, "TopMove", {PARAM_TOP_VALUE, PARAM_TOP_DELTA, PARAM_TOP_MIN, PARAM_TOP_MAX}},
    {EFFECT_BOTMOVE, "BotMove", {PARAM_BOT_VALUE, PARAM_BOT_DELTA, PARAM_BOT_MIN, PARAM_BOT_MAX}},
    {EFFECT_HMOVE, "HMove", {PARAM_H_VALUE, PARAM_H_DELTA, PARAM_H_MIN, PARAM_H_MAX}},
};
constexpr int EFFECT_LEFT = 495, EFFECT_RIGHT = 555;

void draw_effects_panel() {
    const Effect& e = Effects[Current];
    title(460, " Effect %02d/%02d ", EffectCount);
    label(467, 135, "Value/Min");
    label(542, 135, "Delta/Max");
    for (int g = 0; g < 5; g++) {
        const EffectBlock& b = EffectBlocks[g];
        int y = 150 + 30 * g;
        label(430, y, b.Name);
        value(EFFECT_LEFT, y, e.Param[b.Param[0]]);
        value(EFFECT_RIGHT, y, e.Param[b.Param[1]]);
        draw_check_box(440, y + 15, (e.Flags & b.Flag) != 0);
        value(EFFECT_LEFT, y + 15, e.Param[b.Param[2]]);
        value(EFFECT_RIGHT, y + 15, e.Param[b.Param[3]]);
    }
}

void draw_objects_panel() {
    const Object& o = Objects[Current];
    title(466, " Object %02d/%02d ", ObjectCount);
    label(440, 135, "Point");
    read_only(550, 135, o.Point);
    label(440, 150, "Height");
    value(550, 150, o.Height);
    label(440, 165, "Angle");
    value(550, 165, o.Angle);
    label(440, 180, "Texture");
    value(550, 180, o.Texture);
}

// Current names a record of the mode's kind.
bool current_valid() {
    RecordKind kind = mode_kind(Mode);
    return kind != KIND_NONE && Current >= 0 && Current < kind_count(kind);
}

void wait_key_or_release() {
    if (read_pointer() != 0) {
        wait_buttons_released();
        return;
    }
    while (!key_waiting() && !window_closed()) wait_for_input();
    if (key_waiting() && read_key() == 0) read_key();
}

void points_click() {
    int v = list_row_index();
    if (v < 0 || v >= PointCount) return;
    int y = point_row_y(v - Current);
    draw_point(Points[v].X, Points[v].Y, YELLOW);
    draw_number(440, y, int16_t(v), 2, STYLE_SUNKEN);
    wait_key_or_release();
    draw_number(440, y, int16_t(v), 2, STYLE_RAISED);
    draw_point(Points[v].X, Points[v].Y, RED);
}

void floors_click(int r) {
    Floor& f = Floors[Current];
    if (r < 10) {
        edit_reference(550, 135, &f.Texture, KIND_TEXTURE, FloorTemplate.Texture);
        edit_reference(550, 150, &f.Effect, KIND_EFFECT, FloorTemplate.Effect);
        edit_value(550, 165, &f.Height);
    } else if (r == 10) {
        f.Flags = int16_t(f.Flags ^ FLOOR_VISIBLE);
        draw_panel();
    } else {
        return;
    }
    FloorTemplate.Flags = f.Flags;
    FloorTemplate.Height = f.Height;
    FloorTemplate.Texture = f.Texture;
    FloorTemplate.Effect = f.Effect;
}

void walls_click(int r) {
    Wall& w = Walls[Current];
    if (r < 10) {
        edit_reference(550, 165, &w.Texture, KIND_TEXTURE, WallTemplate.Texture);
        edit_reference(550, 180, &w.Effect, KIND_EFFECT, WallTemplate.Effect);
        edit_reference(550, 195, &w.TopFloor, KIND_FLOOR, WallTemplate.TopFloor);
        edit_reference(550, 210, &w.BotFloor, KIND_FLOOR, WallTemplate.BotFloor);
        draw_wall_top_bot(w); // their look follows the floors just chosen
        if (w.TopFloor < 0) edit_value(550, 225, &w.Top);
        if (w.BotFloor < 0) edit_value(550, 240, &w.Bot);
    } else if (r <= 14) {
        w.Flags = int16_t(w.Flags ^ (1 << (r - 10)));
        draw_panel();
    } else {
        return;
    }
    WallTemplate.Flags = w.Flags;
    WallTemplate.Texture = w.Texture;
    WallTemplate.Effect = w.Effect;
    WallTemplate.Top = w.Top;
    WallTemplate.Bot = w.Bot;
    WallTemplate.TopFloor = w.TopFloor;
    WallTemplate.BotFloor = w.BotFloor;
}

void effects_click(int r) {
    Effect& e = Effects[Current];
    if (PointerX > 490) {
        for (int g = 0; g < 5; g++) {
            const EffectBlock& b = EffectBlocks[g];
            int y = 150 + 30 * g;
            edit_value(EFFECT_LEFT, y, &e.Param[b.Param[0]]);
            edit_value(EFFECT_RIGHT, y, &e.Param[b.Param[1]]);
            edit_value(EFFECT_LEFT, y + 15, &e.Param[b.Param[2]]);
            edit_value(EFFECT_RIGHT, y + 15, &e.Param[b.Param[3]]);
        }
        return;
    }
    int g = (r - 1) / 2; // truncated toward zero: rows 0 to 2 give block 0
    if (g >= 0 && g <= 4) {
        e.Flags ^= EffectBlocks[g].Flag;
        draw_panel();
    }
}

void objects_click(int r) {
    Object& o = Objects[Current];
    if (r < 10) {
        edit_value(550, 150, &o.Height);
        edit_number(550, 165, &o.Angle, 5);
        int angle = o.Angle % 360;
        if (angle < 0) angle += 360;
        o.Angle = int16_t(angle);
        value(550, 165, o.Angle);
        edit_reference(550, 180, &o.Texture, KIND_TEXTURE, ObjectTemplate.Texture);
    }
    ObjectTemplate.Spare = o.Spare;
    ObjectTemplate.Height = o.Height;
    ObjectTemplate.Angle = o.Angle;
    ObjectTemplate.Texture = o.Texture;
}

void prefs_click() {
    edit_text(515, 116, PaletteName, 11);
    draw_label(515, 116, PaletteName, STYLE_SUNKEN);
    edit_value(560, 166, &Player.Height);
}

void draw_prev_next(int prev_style, int next_style) {
    draw_label(426, 424, " << Prev   ", prev_style);
    draw_label(527, 424, "   Next >> ", next_style);
}

} // namespace

void select_mode() {
    gfx_bar(416, 46, 629, 444, LIGHT_GREY);
    draw_bevel(415, 45, 630, 445, STYLE_RAISED);
    for (int i = REGION_MODE_BOX; i <= REGION_PREV_NEXT_BAR; i++)
        draw_bevel(Regions[i].X1, Regions[i].Y1, Regions[i].X2, Regions[i].Y2, STYLE_SUNKEN);
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++)
            draw_label(426 + 67 * j, 54 + 15 * i, ModeNames[3 * i + j],
                       Mode == 3 * i + j ? STYLE_SUNKEN : STYLE_RAISED);
    draw_prev_next(STYLE_RAISED, STYLE_RAISED);
    Current = -1;
    RecordKind kind = mode_kind(Mode);
    if (kind != KIND_NONE && kind_count(kind) > 0) {
        Current = 0;
        ListCount = kind_count(kind);
    }
    draw_panel();
}

void mode_click() {
    Mode = int16_t(mode_box_cell(PointerX, PointerY));
    select_mode();
    draw_map();
}

void prev_next_click() {
    if (PointerX < 522) {
        draw_label(426, 424, " << Prev   ", STYLE_SUNKEN);
        if (Current > 0) Current--;
    } else {
        draw_label(527, 424, "   Next >> ", STYLE_SUNKEN);
        if (Current != -1 && Current < ListCount - 1) Current++;
    }
    draw_panel();
    wait_buttons_released();
    draw_prev_next(STYLE_RAISED, STYLE_RAISED);
}

void draw_panel() {
    if (Mode == MODE_PREFS) {
        draw_prefs_panel();
        return;
    }
    if (!current_valid()) return;
    draw_bevel(425, 110, 620, 410, STYLE_RAISED);
    switch (Mode) {
    case MODE_TEXS:
        draw_texs_panel();
        break;
    case MODE_POINTS:
        draw_points_panel();
        break;
    case MODE_FLOORS:
        draw_floors_panel();
        break;
    case MODE_WALLS:
        draw_walls_panel();
        break;
    case MODE_EFFECTS:
        draw_effects_panel();
        break;
    case MODE_OBJECTS:
        draw_objects_panel();
        break;
    default:
        break;
    }
}

void panel_click() {
    if (Mode == MODE_PREFS) {
        prefs_click();
        return;
    }
    if (!current_valid()) return;
    int r = panel_row();
    switch (Mode) {
    case MODE_TEXS:
        texs_panel_click();
        break;
    case MODE_POINTS:
        points_click();
        break;
    case MODE_FLOORS:
        floors_click(r);
        break;
    case MODE_WALLS:
        walls_click(r);
        break;
    case MODE_EFFECTS:
        effects_click(r);
        break;
    case MODE_OBJECTS:
        objects_click(r);
        break;
    default:
        break;
    }
}
