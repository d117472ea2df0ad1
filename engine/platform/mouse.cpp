// The mouse driver as the engine uses it: presence, position, motion in mickeys and the
// steering settings that the player control reads.
#include "host/host.h"
#include "platform/platform.h"

uint8_t MousePresent = 0;
uint8_t MouseSteering = 0;
int32_t MouseThresholdX = 0;
int32_t MouseThresholdY = 0;

int32_t detect_mouse() {
    return host_mouse_present() ? 0 : -1;
}

int32_t read_mouse_position(int32_t* x, int32_t* y) {
    int px = 0, py = 0;
    int buttons = host_mouse_read(&px, &py);
    *x = static_cast<int16_t>(px);
    *y = static_cast<int16_t>(py);
    return buttons;
}

int32_t read_mouse_motion(int32_t* dx, int32_t* dy) {
    int mx = 0, my = 0;
    host_mouse_motion(&mx, &my);
    *dx = static_cast<int16_t>(mx);
    *dy = static_cast<int16_t>(my);
    int px = 0, py = 0;
    return host_mouse_read(&px, &py); // the buttons come from a following status call
}

void set_mouse_position(int32_t x, int32_t y) {
    host_mouse_set_position(x, y);
}

void setup_mouse() {
    if (detect_mouse() == 0) {
        MousePresent = 1;
        MouseSteering = 1;
        MouseThresholdX = 32;
        MouseThresholdY = 32;
    } else {
        MousePresent = 0;
        MouseSteering = 0;
    }
}
