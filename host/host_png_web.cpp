// Screenshots in the browser build: written without libpng, and each one reported to
// the page with the checksum of its indices.
#include "host_internal.h"

int host_write_png(const char* file, const uint8_t* indices, int width, int height,
                   const uint8_t rgb6[768]) {
    return host_write_png_stored(file, indices, width, height, rgb6);
}

int host_save_png(const char* file) {
    static uint8_t screen[HOST_MAX_PIXELS];
    host_screen_indices(screen);
    size_t size = size_t(host_width()) * host_height();
    if (host_write_png(file, screen, host_width(), host_height(), Machine.Dac) != 0) return -1;
    window_screen_saved(file, screen, size);
    return 0;
}
