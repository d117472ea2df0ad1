// Video modes and the DAC palette.
#include <cstring>

#include "core/screen.h"
#include "host/host.h"
#include "platform/platform.h"

uint8_t* VgaWindow = nullptr;
void (*PresentOverlay)(uint8_t* screen) = nullptr;

void set_graphics_mode() {
    host_set_mode(HOST_MODE_VGA256);
    VgaWindow = host_pixels();
    VideoMode = 0x13;
}

void set_text_mode() {
    host_set_mode(HOST_MODE_TEXT); // the screen comes back cleared
    TextWindow = host_text_cells();
    VideoMode = 3;
    text_set_cursor(0, 0);
}

void present_frame(const uint8_t* frame) {
    if (VgaWindow != nullptr) {
        std::memcpy(VgaWindow, frame, static_cast<size_t>(Screen.pixels()));
        if (PresentOverlay != nullptr) PresentOverlay(VgaWindow);
    }
    host_present();
}

void palette_upload(const uint8_t* palette) {
    // One burst of 256 entries of red, green, blue; the machine shows them with the
    // next presented frame, so there is no retrace to wait for.
    host_set_dac(0, 256, palette);
}
