// The right-hand column: mode buttons, property panels, Prev/Next, and field editing.
#include "panels.h"
#include "picking.h"

#include "edit_ops.h"
#include "gfx/gfx.h"
#include "input.h"
#include "map_view.h"
#include "model.h"
#include "textures.h"
#include "widgets.h"

#include <cstdio>
#include <cstring>

namespace {

// Draws the column to the right of the map and turns clicks in it into changes of the zone tables.
// select_mode repaints the column and picks the first record of the mode's kind; draw_panel and
// panel_click then branch on Mode to the functions for that kind. Those index the tables with
// Current unchecked, so they rely on current_valid having passed first. A panel's draw and click
// functions must agree on coordinates, since a field is edited at the very place where it is
// shown. Edits of floors, walls and objects are also copied into the templates for new records.
const char* const ModeNames[MODE_COUNT] = {"Prefs  ", "Texs   ", "Points ", "Floors ", "Walls  ",
                                           "Effects", "Objects", "       ", "       "};

// The sunken look marks a field that a click on the panel can edit; read_only draws the same
// five-digit number flat for fields that the panel only shows.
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
    draw_label(x, PANEL_TITLE_Y, text, STYLE_RAISED);
}

void type_line(int16_t flags) {
    char text[32];
    std::snprintf(text, sizeof text, " Type - %5d ", int(flags));
    draw_label(465, PANEL_TYPE_Y, text, STYLE_RAISED);
}

// Editing one plain value at its place, then showing it again.
void edit_value(int x, int y, int16_t* field) {
    // edit_number writes straight into the field, so the record has already changed when the value
    // is drawn again.
    edit_number(x, y, field, 5);
    value(x, y, *field);
}

// Editing a reference: release the old target, edit, fall back to the template's value
// when the new one is past the target table, take the new target, show it again.
void edit_reference(int x, int y, int16_t* field, RecordKind target, int16_t fallback) {
    // Releasing comes first because edit_number overwrites the field, after which the old target
    // is no longer known.
    release_ref(target, *field);
    edit_number(x, y, field, 5);
    // Only entries past the table are replaced. With 5 textures an entry of 7 becomes the
    // fallback, itself checked by template_ref, while a negative entry stays and means none.
    // Taking the reference must wait until this is settled, or the wrong record would be counted.
    if (*field >= kind_count(target)) *field = template_ref(target, fallback);
    take_ref(target, *field);
    value(x, y, *field);
}

// The Prefs panel: the palette's name and the player's start; drawing and editing both
// use these places.
constexpr int PALETTE_X = 515, PALETTE_Y = 116;
constexpr int PLAYER_X_X = 440, PLAYER_Y_X = 500, PLAYER_HEIGHT_X = 560, PLAYER_ROW_Y = 166;

void draw_prefs_panel() {
    draw_bevel(425, 110, 620, 135, STYLE_RAISED);
    draw_label(430, 116, " Palette ", STYLE_RAISED);
    draw_label(PALETTE_X, PALETTE_Y, PaletteName, STYLE_SUNKEN);
    draw_bevel(425, 140, 620, 185, STYLE_RAISED);
    draw_label(490, 145, " Player ", STYLE_RAISED);
    read_only(PLAYER_X_X, PLAYER_ROW_Y, Player.X);
    read_only(PLAYER_Y_X, PLAYER_ROW_Y, Player.Y);
    value(PLAYER_HEIGHT_X, PLAYER_ROW_Y, Player.Height);
}

// The Points list: one point per row, its number and its coordinates.
constexpr int LIST_ID_X = 440, LIST_X_X = 490, LIST_Y_X = 560;

void draw_points_panel() {
    draw_label(LIST_ID_X, PANEL_TITLE_Y, "ID", STYLE_RAISED);
    draw_label(LIST_X_X, PANEL_TITLE_Y, "- X -", STYLE_RAISED);
    draw_label(LIST_Y_X, PANEL_TITLE_Y, "- Y -", STYLE_RAISED);
    int i = 0;
    for (; i < PANEL_LIST_ROWS && Current + i < ListCount && Current + i < PointCount; i++) {
        int y = panel_row_y(i);
        const Point& p = Points[Current + i];
        draw_number(LIST_ID_X, y, int16_t(Current + i), 2, STYLE_RAISED);
        read_only(LIST_X_X, y, p.X);
        read_only(LIST_Y_X, y, p.Y);
    }
    if (i < PANEL_LIST_ROWS) {
        int y = panel_row_y(i);
        gfx_bar(426, y, 619, y + 14, LIGHT_GREY);
    }
}

// ---- the record panels: one field table per kind --------------------------------
// Floors, walls and objects show one field per panel row: a label at the left, the value
// at the right, check boxes for the flag bits below the type line. Drawing walks the
// table; a click in the rows above PANEL_FLAG_ROW edits every editable field in table
// order, a click in a flag's row toggles it.
enum FieldKind : uint8_t {
    FIELD_SHOWN,     // shown, never edited (a wall's points, an object's point; Target set)
    FIELD_VALUE,     // a plain number
    FIELD_ANGLE,     // a number reduced to 0..359 after editing
    FIELD_REFERENCE, // an index into the Target table, with its use counts
    FIELD_FLAG,      // one bit of the record's Flags, a check box
};

template <class R> struct PanelField {
    const char* Label;
    int Row;
    FieldKind Kind;
    int16_t R::*Member;
    RecordKind Target = KIND_NONE;     // FIELD_REFERENCE: the table referred to
    int16_t R::*OnlyWithout = nullptr; // editable only while this reference is none
    int16_t Bit = 0;                   // FIELD_FLAG
};

const PanelField<Floor> FloorFields[] = {
    {"Texture", 0, FIELD_REFERENCE, &Floor::Texture, KIND_TEXTURE},
    {"Effect", 1, FIELD_REFERENCE, &Floor::Effect, KIND_EFFECT},
    {"Height", 2, FIELD_VALUE, &Floor::Height},
    {"Visible", 10, FIELD_FLAG, &Floor::Flags, KIND_NONE, nullptr, FLOOR_VISIBLE},
};

const PanelField<Wall> WallFields[] = {
    {"Point #1", 0, FIELD_SHOWN, &Wall::Point1, KIND_POINT},
    {"Point #2", 1, FIELD_SHOWN, &Wall::Point2, KIND_POINT},
    {"Texture", 2, FIELD_REFERENCE, &Wall::Texture, KIND_TEXTURE},
    {"Effect", 3, FIELD_REFERENCE, &Wall::Effect, KIND_EFFECT},
    {"Top Floor", 4, FIELD_REFERENCE, &Wall::TopFloor, KIND_FLOOR},
    {"Bot Floor", 5, FIELD_REFERENCE, &Wall::BotFloor, KIND_FLOOR},
    {"Top", 6, FIELD_VALUE, &Wall::Top, KIND_NONE, &Wall::TopFloor},
    {"Bot", 7, FIELD_VALUE, &Wall::Bot, KIND_NONE, &Wall::BotFloor},
    {"Visible", 10, FIELD_FLAG, &Wall::Flags, KIND_NONE, nullptr, WALL_VISIBLE},
    {"Masked", 11, FIELD_FLAG, &Wall::Flags, KIND_NONE, nullptr, WALL_MASKED},
    {"Top Edge", 12, FIELD_FLAG, &Wall::Flags, KIND_NONE, nullptr, WALL_TOPEDGE},
    {"Bot Edge", 13, FIELD_FLAG, &Wall::Flags, KIND_NONE, nullptr, WALL_BOTEDGE},
    {"Sky Wall", 14, FIELD_FLAG, &Wall::Flags, KIND_NONE, nullptr, WALL_SKYWALL},
};

const PanelField<Object> ObjectFields[] = {
    {"Point", 0, FIELD_SHOWN, &Object::Point, KIND_POINT},
    {"Height", 1, FIELD_VALUE, &Object::Height},
    {"Angle", 2, FIELD_ANGLE, &Object::Angle},
    {"Texture", 3, FIELD_REFERENCE, &Object::Texture, KIND_TEXTURE},
};

// A kind's panel: its title, its fields, and with the names shown the place of the
// references' index boxes.
template <class R, size_t N> struct RecordPanel {
    const char* Title;
    int TitleX;
    const PanelField<R> (&Fields)[N];
    int IndexX;
};

// After "Texture"; after "Top Floor" and "Bot Floor".
const RecordPanel<Floor, 4> FloorPanel = {" Floor %02d/%02d ", 470, FloorFields, panel_index_x(7)};
const RecordPanel<Wall, 13> WallPanel = {" Wall %02d/%02d ", 470, WallFields, panel_index_x(9)};
const RecordPanel<Object, 4> ObjectPanel = {" Object %02d/%02d ", 466, ObjectFields,
                                            panel_index_x(7)};

int label_x() {
    return ShowNames ? PANEL_NAMED_LABEL_X : PANEL_LABEL_X;
}

// The style a field's value is drawn in: sunken where it can be edited.
template <class R> int field_style(const PanelField<R>& f, const R& record) {
    if (f.Kind == FIELD_SHOWN) return STYLE_FLAT;
    if (f.OnlyWithout && record.*f.OnlyWithout >= 0) return STYLE_FLAT;
    return STYLE_SUNKEN;
}

// Where a field's value is drawn and edited: references beside their names at the
// panel's index place when the names are shown, everything else at PANEL_VALUE_X.
template <class R, size_t N> int field_x(const RecordPanel<R, N>& panel, const PanelField<R>& f) {
    return ShowNames && f.Target != KIND_NONE ? panel.IndexX : PANEL_VALUE_X;
}

// A reference's index in its short box, then what it refers to, fitted to the room left.
void draw_named_reference(int x, int y, int16_t ref, RecordKind target, int style) {
    gfx_bar(x, y, PANEL_NAME_RIGHT, y + 13, LIGHT_GREY); // the edit box and the old name
    char number[8];
    std::snprintf(number, sizeof number, "%*d", PANEL_INDEX_CHARS, int(ref));
    draw_label(x, y, number, style);
    const int name_x = panel_name_x(x) + gfx_text_width(number) - 8 * PANEL_INDEX_CHARS;
    const int room = (PANEL_NAME_RIGHT + 1 - name_x) / 8;
    char name[40];
    reference_name(target, ref, room, name, sizeof name);
    draw_text(name_x, y + 3, name);
}

template <class R, size_t N>
void draw_field_value(const RecordPanel<R, N>& panel, const PanelField<R>& f, const R& record) {
    const int y = panel_row_y(f.Row);
    if (ShowNames && f.Target != KIND_NONE)
        draw_named_reference(panel.IndexX, y, record.*f.Member, f.Target, field_style(f, record));
    else
        draw_number(PANEL_VALUE_X, y, record.*f.Member, 5, field_style(f, record));
}

template <class R, size_t N>
void draw_record_panel(const RecordPanel<R, N>& panel, const R& record, int count) {
    title(panel.TitleX, panel.Title, count);
    const int16_t R::*flags = nullptr;
    for (const PanelField<R>& f : panel.Fields) {
        const int y = panel_row_y(f.Row);
        label(label_x(), y, f.Label);
        if (f.Kind == FIELD_FLAG) {
            flags = f.Member;
            draw_check_box(PANEL_CHECK_X, y, (record.*f.Member & f.Bit) != 0);
        } else {
            draw_field_value(panel, f, record);
        }
    }
    if (flags) type_line(record.*flags);
}

// One field edited at its place and shown again. A reference releases its old target,
// falls back to the template's value when the new one is past the target table, and
// takes the new target.
template <class R, size_t N>
void edit_field(const RecordPanel<R, N>& panel, const PanelField<R>& f, R& record, const R& templ) {
    const int y = panel_row_y(f.Row);
    int16_t* field = &(record.*f.Member);
    switch (f.Kind) {
    case FIELD_VALUE:
        edit_value(PANEL_VALUE_X, y, field);
        break;
    case FIELD_ANGLE: {
        edit_number(PANEL_VALUE_X, y, field, 5);
        int angle = *field % 360;
        if (angle < 0) angle += 360;
        *field = int16_t(angle);
        value(PANEL_VALUE_X, y, *field);
        break;
    }
    case FIELD_REFERENCE:
        // The edit box is wider than the short box: the name beside it goes while it is
        // open, so that none of it shows past the box.
        if (ShowNames) gfx_bar(field_x(panel, f), y, PANEL_NAME_RIGHT, y + 13, LIGHT_GREY);
        edit_reference(field_x(panel, f), y, field, f.Target, templ.*f.Member);
        if (ShowNames) draw_field_value(panel, f, record);
        break;
    default:
        break;
    }
}

// A click in panel row r. Above the flag rows every editable field is edited in table
// order; the fields that are editable only without a floor are shown again first, in the
// look the floors just chosen give them. In a flag's row the flag toggles. Returns whether
// the click edited or toggled anything.
template <class R, size_t N>
bool click_record_panel(const RecordPanel<R, N>& panel, R& record, const R& templ, int r) {
    if (r < PANEL_FLAG_ROW) {
        bool shown_again = false;
        for (const PanelField<R>& f : panel.Fields) {
            if (f.Kind == FIELD_SHOWN || f.Kind == FIELD_FLAG) continue;
            if (f.OnlyWithout && !shown_again) {
                for (const PanelField<R>& g : panel.Fields)
                    if (g.OnlyWithout) draw_field_value(panel, g, record);
                shown_again = true;
            }
            if (f.OnlyWithout && record.*f.OnlyWithout >= 0) continue;
            edit_field(panel, f, record, templ);
        }
        return true;
    }
    for (const PanelField<R>& f : panel.Fields)
        if (f.Kind == FIELD_FLAG && f.Row == r) {
            record.*f.Member = int16_t(record.*f.Member ^ f.Bit);
            draw_panel();
            return true;
        }
    return false;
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
// What an effect does, for the names beside references: its groups that are on.
void effect_name(const Effect& e, char* out, size_t size) {
    out[0] = 0;
    for (const EffectBlock& b : EffectBlocks) {
        if (!(e.Flags & b.Flag)) continue;
        const size_t n = std::strlen(out);
        std::snprintf(out + n, size - n, "%s%s", n ? "+" : "", b.Name);
    }
    if (!out[0]) std::snprintf(out, size, "still");
}

// Block g fills panel rows 1 + 2g and 2 + 2g; a click right of EFFECT_VALUES_X edits the
// values, one left of it toggles the block's flag.
constexpr int EFFECT_LEFT = 495, EFFECT_RIGHT = 555, EFFECT_CHECK_X = 440;
constexpr int EFFECT_VALUES_X = 490;
constexpr int effect_row_y(int block, int second) {
    return panel_row_y(1 + 2 * block + second);
}

void draw_effects_panel() {
    const Effect& e = Effects[Current];
    title(460, " Effect %02d/%02d ", EffectCount);
    label(467, panel_row_y(0), "Value/Min");
    label(542, panel_row_y(0), "Delta/Max");
    for (int g = 0; g < 5; g++) {
        const EffectBlock& b = EffectBlocks[g];
        const int y = effect_row_y(g, 0), y2 = effect_row_y(g, 1);
        label(430, y, b.Name);
        value(EFFECT_LEFT, y, e.Param[b.Param[0]]);
        value(EFFECT_RIGHT, y, e.Param[b.Param[1]]);
        draw_check_box(EFFECT_CHECK_X, y2, (e.Flags & b.Flag) != 0);
        value(EFFECT_LEFT, y2, e.Param[b.Param[2]]);
        value(EFFECT_RIGHT, y2, e.Param[b.Param[3]]);
    }
}

// Current names a record of the mode's kind.
bool current_valid() {
    RecordKind kind = mode_kind(Mode);
    return kind != KIND_NONE && Current >= 0 && Current < kind_count(kind);
}

// Keeps a highlight on screen for as long as the button is held. If no button is down any more, it
// waits for a key instead, and closing the window also ends that wait.
void wait_key_or_release() {
    if (read_pointer() != 0) {
        wait_buttons_released();
        return;
    }
    while (!key_waiting() && !window_closed()) wait_for_input();
    // A key that reads as 0 is followed by a second read, so that its other half is not left
    // waiting for the next reader.
    if (key_waiting() && read_key() == 0) read_key();
}

void points_click() {
    int v = list_row_index();
    if (v < 0 || v >= PointCount) return;
    int y = panel_row_y(v - Current);
    // A click on a row's X or Y types that coordinate: the one way to a place off the grid.
    if (strictly_inside(Regions[REGION_PANEL], PointerX, PointerY) && PointerX >= LIST_X_X) {
        const bool is_x = PointerX < LIST_Y_X;
        char text[16];
        std::snprintf(text, sizeof text, "%d", int(is_x ? Points[v].X : Points[v].Y));
        if (edit_text(is_x ? LIST_X_X : LIST_Y_X, y, text, 5)) {
            const int value = parse_number(text);
            move_point(int16_t(v), is_x ? value : Points[v].X, is_x ? Points[v].Y : value);
        }
        draw_panel();
        draw_map();
        return;
    }
    draw_point(Points[v].X, Points[v].Y, YELLOW);
    draw_number(LIST_ID_X, y, int16_t(v), 2, STYLE_SUNKEN);
    wait_key_or_release();
    draw_number(LIST_ID_X, y, int16_t(v), 2, STYLE_RAISED);
    draw_point(Points[v].X, Points[v].Y, RED);
}

// After a click that edited a floor, a wall or an object, its template takes the fields a
// new record copies from it.
void floors_click(int r) {
    Floor& f = Floors[Current];
    if (!click_record_panel(FloorPanel, f, FloorTemplate, r)) return;
    FloorTemplate.Flags = f.Flags;
    FloorTemplate.Height = f.Height;
    FloorTemplate.Texture = f.Texture;
    FloorTemplate.Effect = f.Effect;
}

void walls_click(int r) {
    Wall& w = Walls[Current];
    if (!click_record_panel(WallPanel, w, WallTemplate, r)) return;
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
    if (PointerX > EFFECT_VALUES_X) {
        for (int g = 0; g < 5; g++) {
            const EffectBlock& b = EffectBlocks[g];
            const int y = effect_row_y(g, 0), y2 = effect_row_y(g, 1);
            edit_value(EFFECT_LEFT, y, &e.Param[b.Param[0]]);
            edit_value(EFFECT_RIGHT, y, &e.Param[b.Param[1]]);
            edit_value(EFFECT_LEFT, y2, &e.Param[b.Param[2]]);
            edit_value(EFFECT_RIGHT, y2, &e.Param[b.Param[3]]);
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
    click_record_panel(ObjectPanel, o, ObjectTemplate, r);
    // Any click in the panel, even one below the fields, makes the object the template.
    ObjectTemplate.Spare = o.Spare;
    ObjectTemplate.Height = o.Height;
    ObjectTemplate.Angle = o.Angle;
    ObjectTemplate.Texture = o.Texture;
}

void prefs_click() {
    edit_text(PALETTE_X, PALETTE_Y, PaletteName, FILE_NAME_LENGTH);
    draw_bevel(425, 110, 620, 135, STYLE_RAISED); // a 12-character box reaches past it
    draw_label(PALETTE_X, PALETTE_Y, PaletteName, STYLE_SUNKEN);
    edit_value(PLAYER_HEIGHT_X, PLAYER_ROW_Y, &Player.Height);
}

void draw_prev_next(int prev_style, int next_style) {
    draw_label(426, 424, " << Prev   ", prev_style);
    draw_label(527, 424, "   Next >> ", next_style);
}

} // namespace

void reference_name(RecordKind kind, int16_t ref, int room, char* out, size_t size) {
    char text[48];
    if (ref < 0 || ref >= kind_count(kind)) {
        std::snprintf(text, sizeof text, "none");
    } else if (kind == KIND_TEXTURE) {
        std::snprintf(text, sizeof text, "%s", Textures[ref].Name);
    } else if (kind == KIND_POINT) {
        std::snprintf(text, sizeof text, "(%d,%d)", int(Points[ref].X), int(Points[ref].Y));
    } else if (kind == KIND_FLOOR) {
        const Floor& f = Floors[ref];
        const bool textured = f.Texture >= 0 && f.Texture < TextureCount;
        std::snprintf(text, sizeof text, "%d%s%s", int(f.Height), textured ? " " : "",
                      textured ? Textures[f.Texture].Name : "");
    } else if (kind == KIND_EFFECT) {
        effect_name(Effects[ref], text, sizeof text);
    } else {
        text[0] = 0;
    }
    // Too long: without the extension of its last word, then cut with '>' at the end.
    size_t n = std::strlen(text);
    if (room < 0) room = 0;
    if (n > size_t(room)) {
        const char* dot = std::strrchr(text, '.');
        if (dot && !std::strchr(dot, ' ')) n = size_t(dot - text);
        text[n] = 0;
    }
    if (n > size_t(room) && room > 0) {
        text[room - 1] = '>';
        text[room] = 0;
    } else if (n > size_t(room)) {
        text[0] = 0;
    }
    std::snprintf(out, size, "%s", text);
}

void select_mode() {
    // The fill stays one pixel inside the bevel and must come first, since everything drawn after
    // it lies on top.
    gfx_bar(416, 46, 629, 444, LIGHT_GREY);
    draw_bevel(415, 45, 630, 445, STYLE_RAISED);
    for (int i = REGION_MODE_BOX; i <= REGION_PREV_NEXT_BAR; i++)
        draw_bevel(Regions[i].X1, Regions[i].Y1, Regions[i].X2, Regions[i].Y2, STYLE_SUNKEN);
    // Cell row i, column j stands for mode 3 * i + j, so the centre cell is mode 4, Walls. The
    // current mode's button is drawn pressed.
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++)
            draw_label(426 + 67 * j, 54 + 15 * i, ModeNames[3 * i + j],
                       Mode == 3 * i + j ? STYLE_SUNKEN : STYLE_RAISED);
    draw_prev_next(STYLE_RAISED, STYLE_RAISED);
    // Without records Current remains -1 and draw_panel leaves the panel area blank. ListCount is
    // not touched in that case, so Current is what tells whether there is a record.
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
        // The test for -1 is needed because ListCount may still hold another mode's count, and
        // Next would otherwise step from -1 to record 0 of an empty kind.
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
        draw_record_panel(FloorPanel, Floors[Current], FloorCount);
        break;
    case MODE_WALLS:
        draw_record_panel(WallPanel, Walls[Current], WallCount);
        break;
    case MODE_EFFECTS:
        draw_effects_panel();
        break;
    case MODE_OBJECTS:
        draw_record_panel(ObjectPanel, Objects[Current], ObjectCount);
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
    // Guards the click functions below, which take Tables[Current] without a check of their own.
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
