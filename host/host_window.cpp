#include "host_internal.h"
#include <cstdio>
int window_open(const HostConfig&, const char* program) {
    std::fprintf(stderr, "%s: cannot open a window (no display?); try --headless\n", program);
    return -1;
}
void window_close() {}
void window_mode_changed() {}
void window_present() {}
void window_pump() {}
void window_idle() {}
void window_mouse_warp() {}
void window_capture_changed() {}
