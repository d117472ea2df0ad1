// The browser's physical key names (KeyboardEvent.code) as USB HID usages, so that the
// page's keys become the same scan codes as the window's (window_scan_bytes).
#pragma once

// The usage of a key code name ("KeyA", "ArrowUp", "Numpad8", ...), 0 for names the PC
// keyboard has no key for. The names are those of a US keyboard's positions.
int browser_key_usage(const char* code);
