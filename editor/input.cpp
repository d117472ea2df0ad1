// Mouse driver and console keyboard services, and the picking rules.
#include "input.h"

#include "host/host.h"
#include "model.h"

int PointerX = 0, PointerY = 0, PointerButtons = 0;

// The order must match the Region values, since those are used as indices here. Edges are excluded
// by strictly_inside, so MapView accepts x from 11 to 409.
const RegionRect Regions[5] = {
    {5, 20, 635, 32},     // MenuBar
    {10, 45, 410, 445},   // MapView
    {420, 50, 625, 100},  // ModeBox
    {420, 105, 625, 415}, // Panel
    {420, 420, 625, 440}, // PrevNextBar
};

namespace {
// -1 means nothing is pending, so even a scan code of 0 can be held.
int PendingScan = -1; // the scan code that follows a 0 from read_key
}

bool reset_mouse(int* buttons) {
    PendingScan = -1;
    if (!host_mouse_present()) {
        if (buttons) *buttons = 0;
        return false;
    }
    if (buttons) *buttons = 2;
    host_mouse_show(false);
    host_mouse_set_position(320, 240); // a reset puts the pointer in the middle
    return true;
}

void show_pointer() {
    host_mouse_show(true);
}
void hide_pointer() {
    host_mouse_show(false);
}

int read_pointer() {
    int x = 0, y = 0;
    int buttons = host_mouse_read(&x, &y);
    // Only the left, right and middle bits are kept; any other bit would keep
    // wait_buttons_released waiting.
    PointerX = x, PointerY = y, PointerButtons = buttons & 7;
    return PointerButtons;
}

void wait_buttons_released() {
    while (read_pointer() != 0) {
        // Without this check, closing the window with a button held could leave the loop running.
        if (window_closed()) return;
        wait_for_input();
    }
}

bool key_waiting() {
    // A held scan code counts as waiting, so discard_keys cannot stop halfway through an extended
    // key.
    return PendingScan >= 0 || host_key_available();
}

int read_key() {
    if (PendingScan >= 0) {
        int scan = PendingScan;
        PendingScan = -1;
        return scan;
    }
    uint16_t key = host_key_read();
    int ch = key & 0xFF;
    // Grey keys carry E0h as their character; like a console read they are extended keys.
    if (ch == 0 || ch == 0xE0) {
        // The high byte is kept for the next call. A key word of 0x4800 is returned as 0, then as
        // 0x48.
        PendingScan = key >> 8;
        return 0;
    }
    return ch;
}

void discard_keys() {
    while (key_waiting()) read_key();
}

void wait_for_input() {
    host_idle();
}

bool window_closed() {
    return host_quit_requested();
}

bool strictly_inside(const RegionRect& r, int x, int y) {
    return r.X1 < x && x < r.X2 && r.Y1 < y && y < r.Y2;
}

int region_at(int x, int y) {
    int found = REGION_NONE;
    // The loop does not stop at the first match, so a later region would win an overlap.
    for (int i = 0; i < 5; i++)
        if (strictly_inside(Regions[i], x, y)) found = i;
    return found;
}

int mode_box_cell(int x, int y) {
    const RegionRect& box = Regions[REGION_MODE_BOX];
    // The box is split into thirds by integer arithmetic. It is 205 wide, so x = 488 gives 204 /
    // 205 = 0 and x = 489 gives 207 / 205 = 1.
    int column = (x - box.X1) * 3 / (box.X2 - box.X1);
    int row = (y - box.Y1) * 3 / (box.Y2 - box.Y1);
    // The clamps keep the cell in 0 to 8 even for a point outside the box.
    if (column > 2) column = 2;
    if (row > 2) row = 2;
    if (column < 0) column = 0;
    if (row < 0) row = 0;
    return row * 3 + column;
}

int panel_row(int x, int y) {
    const RegionRect& panel = Regions[REGION_PANEL];
    if (!strictly_inside(panel, x, y)) return 0;
    // Rows are 15 pixels high, counted from y = 135. Because of the truncation, y from 106 to 120
    // gives -1, but 121 to 134 already gives 0, and 150 gives 1.
    return (y - panel.Y1 - 30) / 15; // C++ division truncates toward zero
}

int panel_row() {
    return panel_row(PointerX, PointerY);
}

// The list is taken to start at Current, so the row is an offset from it. With Current 5, row 3
// and 7 entries, the result is cut from 8 to 6; an empty list gives -1 for a pointer inside Panel.
int list_row_index() {
    if (!strictly_inside(Regions[REGION_PANEL], PointerX, PointerY)) return Current;
    int r = panel_row();
    if (r < 0) r = 0;
    if (r > 17) r = 17;
    int v = Current + r;
    if (v > ListCount - 1) v = ListCount - 1;
    return v;
}

int16_t find_point(int16_t x, int16_t y) {
    int16_t i = 0;
    while (i < PointCount && !(Points[i].X == x && Points[i].Y == y)) i++;
    // When no point matches, this is PointCount, so callers must compare the result with
    // PointCount before using it as an index.
    return i;
}
