// Picking rules: regions, mode box cells, panel rows, list rows and points.
#include "fixture.h"

#include "input.h"
#include "model.h"
#include "picking.h"

// Checks how pixel positions turn into screen regions, cells and rows, and how keys, buttons and
// scripted events reach the reading calls. Region, cell and panel row tests pass coordinates
// directly and need no fixture; the others set editor globals or feed events, so they run on
// Picking. A fed mouse move counts only after read_pointer, which must come before list_row_index
// because that call takes no position. In the scripted tests wait_for_input moves the script on,
// one event per call.
class Picking : public EditorTest {};

// Border pixels belong to no region: the menu bar spans X 6 to 634, so 5 and 635 both give
// REGION_NONE.
TEST(Regions, StrictInsideAndBorders) {
    struct Case {
        int X, Y, Region;
    } cases[] = {
        {6, 21, REGION_MENU_BAR},   {5, 26, REGION_NONE},
        {634, 31, REGION_MENU_BAR}, {635, 26, REGION_NONE},
        {11, 46, REGION_MAP_VIEW},  {410, 200, REGION_NONE},
        {415, 200, REGION_NONE},    {421, 51, REGION_MODE_BOX},
        {500, 100, REGION_NONE},    {500, 103, REGION_NONE},
        {500, 106, REGION_PANEL},   {624, 414, REGION_PANEL},
        {500, 415, REGION_NONE},    {500, 430, REGION_PREV_NEXT_BAR},
        {100, 460, REGION_NONE},    {0, 0, REGION_NONE},
        {639, 479, REGION_NONE},
    };
    for (const Case& c : cases) EXPECT_EQ(region_at(c.X, c.Y), c.Region) << c.X << "," << c.Y;
}

// Cells count row by row, three to a row: (500, 99) is column 1 of row 2, so 2 * 3 + 1 = 7. The
// rows differ in height: Y 67 to 83 is 17 pixels, 51 to 66 only 16.
TEST(ModeBox, Cells) {
    struct Case {
        int X, Y, Cell;
    } cases[] = {
        {421, 51, 0}, {488, 60, 0}, {489, 60, 1}, {556, 60, 1}, {557, 60, 2},
        {624, 60, 2}, {421, 66, 0}, {421, 67, 3}, {421, 83, 3}, {421, 84, 6},
        {421, 99, 6}, {624, 99, 8}, {500, 99, 7},
    };
    for (const Case& c : cases) EXPECT_EQ(mode_box_cell(c.X, c.Y), c.Cell) << c.X << "," << c.Y;
}

// Rows are 15 pixels high except row 0, which spans Y 121 to 149. The values fit (Y - 135) / 15
// rounded toward zero: 121 gives -14 / 15 = 0, 120 gives -1. A position outside the panel also
// gives 0, so the result alone cannot tell it from row 0.
TEST(PanelRow, Rows) {
    struct Case {
        int X, Y, Row;
    } cases[] = {
        {500, 125, 0},  // 20 below the top
        {500, 110, -1}, // 5 below the top
        {500, 106, -1}, {500, 120, -1}, {500, 121, 0},  {500, 149, 0},
        {500, 150, 1},  {500, 164, 1},  {500, 165, 2},  {500, 285, 10},
        {500, 299, 10}, {500, 300, 11}, {500, 414, 18}, {500, 415, 0}, // outside
        {420, 200, 0},  {300, 125, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(panel_row(c.X, c.Y), c.Row) << c.X << "," << c.Y;
}

// The index is Current plus the pointer's row, held to the last entry: row 1 with Current 2 gives
// 3, while row 10 of five entries gives 4.
TEST_F(Picking, ListRowIndexClampsToTheList) {
    Mode = MODE_POINTS;
    PointCount = 5;
    ListCount = 5;
    Current = 0;
    struct Case {
        int X, Y, Current, Index;
    } cases[] = {
        {500, 135 + 15 * 10, 0, 4},                                     // row 10 of a 5-point list
        {500, 150, 0, 1},           {500, 150, 2, 3}, {500, 110, 1, 1}, // above row 0
        {300, 300, 3, 3}, // outside the panel: the first row shown
        {500, 414, 0, 4},
    };
    for (const Case& c : cases) {
        host_feed_mouse_move(c.X, c.Y);
        read_pointer();
        Current = int16_t(c.Current);
        EXPECT_EQ(list_row_index(), c.Index) << c.Y;
    }
    // With 40 entries the list's end no longer limits the index; the 18 shown rows do.
    ListCount = 40;
    PointCount = 40;
    Current = 0;
    host_feed_mouse_move(500, 414); // row 18 counts as the last shown row, 17
    read_pointer();
    EXPECT_EQ(list_row_index(), 17);
}

TEST_F(Picking, FindPointIsExactAndTakesTheLowestIndex) {
    PointCount = 3;
    Points[0] = {4096, 4096, 0};
    Points[1] = {128, 256, 0};
    Points[2] = {128, 256, 0}; // only a loaded file can do this
    EXPECT_EQ(find_point(4096, 4096), 0);
    EXPECT_EQ(find_point(128, 256), 1);
    // No match returns PointCount, so callers must compare with it.
    EXPECT_EQ(find_point(256, 128), 3);
    EXPECT_EQ(find_point(4096, 4097), 3);
    // Points[0] still holds the position, but an empty list gives 0, which here means not found.
    PointCount = 0;
    EXPECT_EQ(find_point(4096, 4096), 0);
}

// Each fed word has the scan code in its high byte and the character in its low byte. Keys without
// a character take two reads.
TEST_F(Picking, KeysAreCharactersOrZeroThenScanCode) {
    host_feed_key(0x1E61); // a
    host_feed_key(0x4800); // Up
    host_feed_key(0x48E0); // grey Up, E0h in the character byte
    host_feed_key(0x2D00); // Alt+X
    EXPECT_TRUE(key_waiting());
    EXPECT_EQ(read_key(), 'a');
    EXPECT_EQ(read_key(), 0);
    EXPECT_EQ(read_key(), 0x48);
    EXPECT_EQ(read_key(), 0);
    EXPECT_EQ(read_key(), 0x48);
    EXPECT_TRUE(key_waiting());
    EXPECT_EQ(read_key(), 0);
    EXPECT_TRUE(key_waiting()); // the scan code is still to come
    EXPECT_EQ(read_key(), 0x2D);
    EXPECT_FALSE(key_waiting());
}

TEST_F(Picking, LookingForKeysNeverAdvancesTheScript) {
    script("key a");
    for (int i = 0; i < 10; i++) EXPECT_FALSE(key_waiting());
    wait_for_input();
    EXPECT_TRUE(key_waiting());
    EXPECT_EQ(read_key(), 'a');
}

TEST_F(Picking, MouseButtonsAndRelease) {
    script("move 300 200\npress left\npress right\nrelease left\nrelease right");
    wait_for_input();
    EXPECT_EQ(read_pointer(), 0);
    EXPECT_EQ(PointerX, 300);
    EXPECT_EQ(PointerY, 200);
    wait_for_input();
    // Both presses have now run, but neither release has; wait_buttons_released has to work
    // through those itself.
    wait_for_input();
    EXPECT_EQ(read_pointer(), BUTTON_LEFT | BUTTON_RIGHT);
    wait_buttons_released();
    EXPECT_EQ(read_pointer(), 0);
    EXPECT_EQ(starved(), 0);
}
