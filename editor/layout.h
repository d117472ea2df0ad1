// The editor's screen layout in one place: the regions that clicks are dispatched by,
// the map's drawing area and picking origin, the boxes of the bottom line and the rows of
// the property panel. Drawing and picking both read these.
#pragma once

struct RegionRect {
    int X1, Y1, X2, Y2; // corners included when drawn; picking takes the inside only
};

// Screen regions in dispatch order (a click goes to the last region strictly holding it).
enum Region : int {
    REGION_NONE = -1,
    REGION_MENU_BAR = 0,
    REGION_MAP_VIEW = 1,
    REGION_MODE_BOX = 2,
    REGION_PANEL = 3,
    REGION_PREV_NEXT_BAR = 4,
    REGION_COUNT = 5,
};
inline constexpr RegionRect Regions[REGION_COUNT] = {
    {5, 20, 635, 32},     // MenuBar
    {10, 45, 410, 445},   // MapView
    {420, 50, 625, 100},  // ModeBox
    {420, 105, 625, 415}, // Panel
    {420, 420, 625, 440}, // PrevNextBar
};

// ---- the map ------------------------------------------------------------------------
// The drawing area inside MapView's frame, in screen pixels; the map is drawn in a
// viewport on it, so world (ViewX, ViewY) lands at drawing-area pixel (MAP_HALF_VIEW,
// MAP_HALF_VIEW), that is screen (211, 246).
constexpr int MAP_LEFT = 11, MAP_TOP = 46, MAP_RIGHT = 409, MAP_BOTTOM = 444;
constexpr int MAP_HALF_VIEW = 200;
// The pointer is measured from MapView's frame corner (10, 45), one pixel up and left of
// the drawing area: the pointer at screen (210, 245) is world (ViewX, ViewY), so a point
// drawn at screen (x, y) is picked with the pointer at (x - 1, y - 1). The editor has
// always picked this way, and the recorded input scripts (and the zones they build) rely
// on it, so it is kept.
constexpr int MAP_PICK_LEFT = Regions[REGION_MAP_VIEW].X1;
constexpr int MAP_PICK_TOP = Regions[REGION_MAP_VIEW].Y1;

// ---- the bottom line ----------------------------------------------------------------
constexpr RegionRect PROMPT_BOX = {184, 450, 630, 470};
constexpr RegionRect COORDINATE_BOX = {10, 450, 179, 470};
constexpr int PROMPT_TEXT_X = 188, PROMPT_TEXT_Y = 456; // "File: ", "Grid: "
constexpr int PROMPT_FIELD_X = 238, PROMPT_FIELD_Y = 454;

// ---- the property panel -------------------------------------------------------------
// Row r of the panel starts at screen y PANEL_ROW_TOP + PANEL_ROW_HEIGHT * r; a click's row
// is counted from the same place (rows above it are negative).
constexpr int PANEL_TITLE_Y = 115;
constexpr int PANEL_ROW_TOP = Regions[REGION_PANEL].Y1 + 30;
constexpr int PANEL_ROW_HEIGHT = 15;
constexpr int PANEL_LIST_ROWS = 18; // rows of the Points list
constexpr int panel_row_y(int row) {
    return PANEL_ROW_TOP + PANEL_ROW_HEIGHT * row;
}
// The record panels (floors, walls, objects): a label and a value in each row, check boxes
// for the flag bits from PANEL_FLAG_ROW on, with the " Type - n " line above them.
constexpr int PANEL_LABEL_X = 440, PANEL_VALUE_X = 550, PANEL_CHECK_X = 580;
constexpr int PANEL_FLAG_ROW = 10;
// With the names beside the numbers (ShowNames) the labels start at PANEL_NAMED_LABEL_X,
// and a reference's index stands in a box two characters wide three pixels after the
// panel's longest reference label, followed four pixels on by what it refers to, which
// ends at PANEL_NAME_RIGHT at the latest. The plain values and the check boxes stay where
// they are.
constexpr int PANEL_NAMED_LABEL_X = 428;
constexpr int PANEL_INDEX_CHARS = 2;
constexpr int PANEL_NAME_RIGHT = 617;
constexpr int panel_index_x(int longest_label) {
    return PANEL_NAMED_LABEL_X + 2 + 8 * longest_label + 3;
}
constexpr int panel_name_x(int index_x) {
    return index_x + 8 * PANEL_INDEX_CHARS + 4 + 4;
}
constexpr int panel_name_room(int index_x) { // in characters
    return (PANEL_NAME_RIGHT + 1 - panel_name_x(index_x)) / 8;
}
constexpr int PANEL_TYPE_Y = panel_row_y(PANEL_FLAG_ROW) - 20;
