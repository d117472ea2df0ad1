// Shared state of the virtual PC's modules and the window backend's entry points.
// Not for programs: they use host.h.
#pragma once

#include "host.h"

#include <cstddef>
#include <cstdint>

constexpr int HOST_MAX_PIXELS = HOST_GRAPHICS_MAX_WIDTH * HOST_GRAPHICS_MAX_HEIGHT;
static_assert(HOST_MAX_PIXELS >= 640 * 480);

struct HostMachine {
    HostConfig Config;
    bool Open = false;
    HostMode Mode = HOST_MODE_TEXT;
    // The one HostMachine is static, so these start as zeros without an initializer;
    // one would have the start-up write every byte (and fault in every page).
    uint8_t Cells[HOST_TEXT_COLUMNS * HOST_TEXT_ROWS * 2];
    uint8_t Pixels[HOST_MAX_PIXELS];
    uint8_t Dac[768];
    bool Quit = false;
    int Fps = 12;
    bool Capture = false; // mouse capture wanted (256-colour mode only)
    void (*IdleHook)() = nullptr;
    double PacingSeconds = 0; // slept by host_present to keep the rate
};
extern HostMachine Machine;

// The standard 16 colours as 6-bit red, green, blue.
extern const uint8_t HostStandardColours[16 * 3];

// Keyboard: resets the BIOS handler's shift states and the queue (on open).
void keyboard_reset(bool num_lock);
// Mouse: the driver's range in the current mode, and reset on a mode set.
void mouse_range(int* width, int* height);
void mouse_reset();
// A scan code byte from the user's keyboard (the window's, the page's): through the key
// map of host_set_key_map while a sink is installed, then as host_feed_scan.
void keyboard_device_scan(uint8_t scan);
// Relative motion of the user's mouse (the window's grab, the page's pointer lock), before
// the sensitivity and the vertical inversion of host_set_mouse_device.
void mouse_device_motion(int dx, int dy);
// The pointer position in pixels of the current mode, and whether it is shown.
bool mouse_pointer(int* px, int* py);
// The driver's position for a pixel of the current mode (the inverse of mouse_pointer).
void mouse_driver_position(int px, int py, int* x, int* y);

// CRC-32 (the polynomial of PNG and zlib) of size bytes, continuing crc (0 to start).
uint32_t host_crc32(uint32_t crc, const uint8_t* data, size_t size);
// host_write_png without libpng: the same picture, its image data stored uncompressed.
int host_write_png_stored(const char* file, const uint8_t* indices, int width, int height,
                          const uint8_t rgb6[768]);

// The shown backend: the SDL window (host_window.cpp) or, in the browser build, the
// page's canvas (host_browser.cpp). Each returns at once when nothing is open.
HostBackend window_kind(); // HOST_WINDOW or HOST_BROWSER
int window_open(const HostConfig& config, const char* program);
void window_close();
void window_mode_changed();
void window_present();     // show + pace + pump
int window_display_rate(); // Hz, 0 when not known
void window_pump();
void window_idle();       // show any change, wait a few ms for an event, pump
void window_mouse_warp(); // the driver moved the pointer
void window_capture_changed();
// Browser only: a screenshot was saved (host_save_png) with these indices.
void window_screen_saved(const char* file, const uint8_t* indices, size_t size);
