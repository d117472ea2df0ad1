// Mouse driver and console keyboard services.
#include "input.h"

#include "platform.h"

int PointerX = 0, PointerY = 0, PointerButtons = 0;

namespace {
// -1 means nothing is pending, so even a scan code of 0 can be held.
int PendingScan = -1; // the scan code that follows a 0 from read_key
}

bool reset_mouse(int* buttons) {
    PendingScan = -1;
    if (!platform_mouse_present()) {
        if (buttons) *buttons = 0;
        return false;
    }
    if (buttons) *buttons = 2;
    platform_mouse_show(false);
    platform_mouse_set_position(320, 240); // a reset puts the pointer in the middle
    return true;
}

void show_pointer() {
    platform_mouse_show(true);
}
void hide_pointer() {
    platform_mouse_show(false);
}

int read_pointer() {
    int x = 0, y = 0;
    int buttons = platform_mouse_read(&x, &y);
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
    return PendingScan >= 0 || platform_key_available();
}

int read_key() {
    if (PendingScan >= 0) {
        int scan = PendingScan;
        PendingScan = -1;
        return scan;
    }
    uint16_t key = platform_key_read();
    int ch = key & 0xFF;
    // Grey keys carry E0h as their character; like a console read they are extended keys.
    if (ch == 0 || ch == 0xE0) {
        PendingScan = key >> 8;
        return 0;
    }
    return ch;
}

void discard_keys() {
    while (key_waiting()) read_key();
}

void wait_for_input() {
    platform_idle();
}

bool window_closed() {
    return platform_quit_requested();
}
