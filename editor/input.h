// Mouse and keyboard services of the editor (the picking rules are in picking.h).
//
// Everything is polled: read_pointer updates the pointer state, key_waiting looks
// without consuming anything, read_key waits. Every polling loop that finds nothing new
// calls wait_for_input, which lets the machine idle (and an input script advance).
#pragma once

#include <cstdint>

enum MouseButton : int { BUTTON_LEFT = 1, BUTTON_RIGHT = 2, BUTTON_MIDDLE = 4 };

// Pointer state of the last read_pointer.
extern int PointerX, PointerY, PointerButtons;

bool reset_mouse(int* buttons); // whether a mouse is present; button count into *buttons
void show_pointer();
void hide_pointer();
int read_pointer(); // updates PointerX, PointerY, PointerButtons; returns the button mask
void wait_buttons_released();

bool key_waiting();    // never waits, never consumes
int read_key();        // waits; a character, or 0 followed by the scan code
void discard_keys();   // reads every key already waiting
void wait_for_input(); // nothing new: idle until something may have changed
bool window_closed();  // the user closed the window: every wait gives up

// Characters of the Ctrl keys the editor knows.
enum ControlCharacter : int {
    CTRL_Y = 0x19,
    CTRL_Z = 0x1A,
};

// Scan codes of the extended keys the editor knows.
enum ScanCode : int {
    SCAN_F8 = 0x42,
    SCAN_F9 = 0x43,
    SCAN_ALT_X = 0x2D,
    SCAN_HOME = 0x47,
    SCAN_UP = 0x48,
    SCAN_LEFT = 0x4B,
    SCAN_RIGHT = 0x4D,
    SCAN_END = 0x4F,
    SCAN_DOWN = 0x50,
    SCAN_INSERT = 0x52,
    SCAN_DELETE = 0x53,
};
