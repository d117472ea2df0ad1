// Translation of the window's keys into PC scan codes (set 1).
#pragma once

#include <cstdint>

// The scan code bytes of one key event of an SDL scancode (E0h first for extended
// keys; make code on press, code | 80h on release). Returns the byte count (0 for
// keys the PC keyboard does not have).
int window_scan_bytes(int sdl_scancode, bool down, uint8_t out[2]);
