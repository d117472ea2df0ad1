// Placeholders until the data model, editing operations, texture list and load/save
// arrive; this whole file goes away with them.
#include "edit_ops.h"
#include "map_view.h"
#include "model.h"
#include "panels.h"
#include "screen.h"
#include "textures.h"
#include "zone_io.h"

#include <cstring>

// Holds the storage for the zone and the editing state, with just enough behaviour to start the
// editor and show its screen. editor_init sets the start values and paints everything, while
// mode_kind and kind_count tell the panels which table to index and how far. Inserting, deleting,
// saving, loading and the Texs panel do nothing here.
Point Points[POINT_CAPACITY];
Texture Textures[TABLE_CAPACITY];
Floor Floors[TABLE_CAPACITY];
Wall Walls[TABLE_CAPACITY];
Effect Effects[TABLE_CAPACITY];
Object Objects[TABLE_CAPACITY];
int16_t PointCount, TextureCount, FloorCount, WallCount, EffectCount, ObjectCount;
char PaletteName[NAME_SIZE];
PlayerStart Player;
char ZoneName[NAME_SIZE];
int16_t Mode, Current = -1, ListCount, MenuLevel, ViewX = 4096, ViewY = 4096, Zoom = 16,
              GridStep = 128;
bool ShowGrid, QuitRequested;
int16_t CursorX, CursorY;
Floor FloorTemplate;
Wall WallTemplate;
Object ObjectTemplate;

RecordKind mode_kind(int mode) {
    // Indexed by mode, whose order differs from the kinds: mode 1 is textures and mode 2 points.
    // Modes 7 and 8 lie past the table and give KIND_NONE through the range test.
    static const RecordKind kinds[] = {KIND_NONE, KIND_TEXTURE, KIND_POINT, KIND_FLOOR,
                                       KIND_WALL, KIND_EFFECT,  KIND_OBJECT};
    return mode >= 0 && mode < 7 ? kinds[mode] : KIND_NONE;
}
int16_t kind_count(RecordKind kind) {
    switch (kind) {
    case KIND_POINT:
        return PointCount;
    case KIND_TEXTURE:
        return TextureCount;
    case KIND_FLOOR:
        return FloorCount;
    case KIND_WALL:
        return WallCount;
    case KIND_EFFECT:
        return EffectCount;
    case KIND_OBJECT:
        return ObjectCount;
    default:
        return 0;
    }
}
// With these two empty, editing a reference leaves the Uses counts unchanged.
void take_ref(RecordKind, int16_t) {}
void release_ref(RecordKind, int16_t) {}

// The names and Mode are set before drawing, because draw_title prints ZoneName and select_mode
// fills the column for Mode.
void editor_init() {
    MenuLevel = Mode = 0;
    Current = -1;
    ListCount = 0;
    std::strcpy(ZoneName, "NONAME.ZON");
    std::strcpy(PaletteName, "PALETTE.PAL");
    Player = {4096, 4096, 64};
    draw_screen_frame();
    draw_title();
    draw_map();
    draw_menu_bar();
    select_mode();
}

void map_click(int buttons) {
    if (buttons & 2) recentre_view();
}
void insert_record() {}
void delete_record() {}
void save_zone() {}
void load_zone() {}
void draw_texs_panel() {}
void texs_panel_click() {}
