// Shared state of the virtual PC's modules and the window backend's entry points.
// Not for programs: they use host.h.
#pragma once

#include "host.h"

#include <cstdint>

constexpr int HOST_MAX_PIXELS = 640 * 480;

struct HostMachine {
    HostConfig Config;
    bool Open = false;
    HostMode Mode = HOST_MODE_TEXT;
    uint8_t Cells[HOST_TEXT_COLUMNS * HOST_TEXT_ROWS * 2] = {};
    uint8_t Pixels[HOST_MAX_PIXELS] = {};
    uint8_t Dac[768] = {};
    bool Quit = false;
    int Fps = 12;
    bool Capture = false; // mouse capture wanted (320x200 mode only)
    void (*IdleHook)() = nullptr;
};
extern HostMachine Machine;

// The standard 16 colours as 6-bit red, green, blue.
extern const uint8_t HostStandardColours[16 * 3];

// Keyboard: resets the BIOS handler's shift states and the queue (on open).
void keyboard_reset(bool num_lock);
// Mouse: the driver's range in the current mode, and reset on a mode set.
void mouse_range(int* width, int* height);
void mouse_reset();
// The pointer position in pixels of the current mode, and whether it is shown.
bool mouse_pointer(int* px, int* py);

// Window backend (host_window.cpp). Each returns at once when no window is open.
int window_open(const HostConfig& config, const char* program);
void window_close();
void window_mode_changed();
void window_present(); // show + pace + pump
void window_pump();
void window_idle();       // show any change, wait a few ms for an event, pump
void window_mouse_warp(); // the driver moved the pointer
void window_capture_changed();
