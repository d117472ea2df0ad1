// Translation of physical keys into PC scan codes (set 1), shared by the window and the
// browser backends.
#pragma once

#include <cstdint>

// The scan code bytes of one key event of a key given by its USB HID usage (host_hid.h;
// an SDL scancode is one): E0h first for extended keys, the make code on press, the code
// | 80h on release. Returns the byte count (0 for keys the PC keyboard does not have).
int window_scan_bytes(int usage, bool down, uint8_t out[2]);
