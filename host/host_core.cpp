// The virtual PC's machine state: open and close, video modes, the DAC, and the
// dispatch of presenting and idling to the window backend.
#include "host_internal.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Holds the single machine state and passes display work on to the window backend. host_open fills
// the state, and a mode change resets the cells or pixels, the palette and the mouse; the program
// then draws into the buffers and calls host_present. host_screen_indices turns either kind of
// buffer into one colour index per pixel. With the headless backend, presenting, pumping and the
// window's part of idling are skipped.
HostMachine Machine;

const uint8_t HostStandardColours[16 * 3] = {
    0,  0,  0,  0,  0,  42, 0,  42, 0,  0,  42, 42, 42, 0,  0,  42, 0,  42, 42, 21, 0,  42, 42, 42,
    21, 21, 21, 21, 21, 63, 21, 63, 21, 21, 63, 63, 63, 21, 21, 63, 21, 63, 63, 63, 21, 63, 63, 63,
};

static void load_standard_palette() {
    std::memset(Machine.Dac, 0, sizeof Machine.Dac);
    std::memcpy(Machine.Dac, HostStandardColours, sizeof HostStandardColours);
}

// The bytes of Pixels that a graphics mode has used since the start; the others are
// still zero.
static size_t PixelsUsed = 0;

// Works from Machine.Mode and the configured size, so both must be set before the call.
static void clear_mode_buffer() {
    if (Machine.Mode == HOST_MODE_TEXT) {
        for (int i = 0; i < HOST_TEXT_COLUMNS * HOST_TEXT_ROWS; i++) {
            Machine.Cells[i * 2] = ' ';
            Machine.Cells[i * 2 + 1] = 0x07;
        }
    } else {
        size_t size = size_t(host_width()) * size_t(host_height());
        // Clearing the larger of the new and the last graphics size also wipes what a bigger mode
        // left: going from 640x480 to 320x200 clears 307200 bytes, not 64000. Text mode leaves
        // PixelsUsed alone for the next graphics mode.
        std::memset(Machine.Pixels, 0, std::max(size, PixelsUsed));
        PixelsUsed = size;
    }
}

int host_open(const HostConfig& config) {
    if (Machine.Open) host_close();
    Machine.Config = config;
    // A size the machine cannot show is the standard one.
    int& gw = Machine.Config.GraphicsWidth;
    int& gh = Machine.Config.GraphicsHeight;
    // Both sizes are replaced together, so 0x400 also ends as 320x200. The upper limits keep a
    // frame within Pixels.
    if (gw < 1 || gh < 1 || gw > HOST_GRAPHICS_MAX_WIDTH || gh > HOST_GRAPHICS_MAX_HEIGHT) {
        gw = 320;
        gh = 200;
    }
    Machine.Fps = std::max(0, config.Fps);
    Machine.PacingSeconds = 0;
    Machine.Quit = false;
    Machine.Capture = config.CaptureMouse;
    Machine.Mode = HOST_MODE_TEXT;
    clear_mode_buffer();
    load_standard_palette();
    keyboard_reset(false);
    mouse_reset();
    host_mouse_set_present(true);
    if (config.Backend == HOST_WINDOW) {
        Machine.Config.Backend = window_kind();
        const char* program = config.Program && config.Program[0] ? config.Program
                              : config.Title && config.Title[0]   ? config.Title
                                                                  : "host";
        // On failure Open stays false, though the rest of the state has already been reset.
        if (window_open(Machine.Config, program) != 0) return -1;
    }
    Machine.Open = true;
    return 0;
}

void host_close() {
    window_close();
    Machine.Open = false;
    host_memory_block(0);
}

HostBackend host_backend() {
    return Machine.Config.Backend;
}

void host_set_mode(HostMode mode) {
    // The mode comes first because the clearing below depends on it; the window hears last, when
    // buffer and palette already fit the new mode.
    Machine.Mode = mode;
    clear_mode_buffer();
    load_standard_palette();
    mouse_reset();
    window_mode_changed();
}

HostMode host_mode() {
    return Machine.Mode;
}
uint8_t* host_text_cells() {
    return Machine.Cells;
}
uint8_t* host_pixels() {
    return Machine.Pixels;
}

int host_width() {
    return Machine.Mode == HOST_MODE_VGA256 ? Machine.Config.GraphicsWidth : 640;
}

int host_height() {
    switch (Machine.Mode) {
    case HOST_MODE_VGA256:
        return Machine.Config.GraphicsHeight;
    case HOST_MODE_VGA16:
        return 480;
    default:
        return 400;
    }
}

// The ratio is pixel height to width: 320 * 5 by 200 * 6 is 1600 by 1200, which is 4:3.
void host_pixel_shape(int* num, int* den) {
    switch (Machine.Mode) {
    case HOST_MODE_VGA16:
        *num = 1, *den = 1;
        break;
    default: // 320x200 on a 4:3 monitor, and text's 640x400 alike
        *num = 6, *den = 5;
        break;
    }
}

void host_set_dac(int first, int count, const uint8_t* rgb6) {
    if (!rgb6) return;
    for (int i = 0; i < count; i++) {
        int entry = first + i;
        // Entries outside the DAC are skipped but still use up their source bytes: with first =
        // -2, entry 0 takes bytes 6 to 8.
        if (entry < 0 || entry > 255) continue;
        for (int c = 0; c < 3; c++) Machine.Dac[entry * 3 + c] = rgb6[i * 3 + c] & 63;
    }
}

void host_get_dac(uint8_t rgb6[768]) {
    std::memcpy(rgb6, Machine.Dac, 768);
}

void host_present() {
    if (Machine.Config.Backend != HOST_HEADLESS) window_present();
}

void host_set_fps(int fps) {
    Machine.Fps = std::max(0, fps);
}

int host_display_rate() {
    return Machine.Config.Backend == HOST_HEADLESS ? 0 : window_display_rate();
}

void host_screen_indices(uint8_t* out) {
    int width = host_width(), height = host_height();
    if (Machine.Mode != HOST_MODE_TEXT) {
        std::memcpy(out, Machine.Pixels, size_t(width) * height);
        if (Machine.Mode == HOST_MODE_VGA16)
            for (int i = 0; i < width * height; i++) out[i] &= 15;
        return;
    }
    for (int row = 0; row < HOST_TEXT_ROWS; row++) {
        for (int column = 0; column < HOST_TEXT_COLUMNS; column++) {
            const uint8_t* cell = Machine.Cells + (row * HOST_TEXT_COLUMNS + column) * 2;
            const uint8_t* glyph = host_font_glyph(cell[0]);
            // All four upper bits choose the background, so attribute 0x1F is colour 15 on colour
            // 1, and bit 7 selects colours 8 to 15 instead of blinking.
            uint8_t fg = cell[1] & 15, bg = cell[1] >> 4;
            for (int y = 0; y < 16; y++) {
                // Each of the glyph's 8 rows is drawn twice to fill 16 lines; the top bit is the
                // leftmost pixel.
                uint8_t bits = glyph[y / 2];
                uint8_t* line = out + size_t(row * 16 + y) * width + column * 8;
                for (int x = 0; x < 8; x++) line[x] = (bits & (0x80 >> x)) ? fg : bg;
            }
        }
    }
}

void host_set_idle_hook(void (*hook)()) {
    Machine.IdleHook = hook;
}

void host_pump() {
    if (Machine.Config.Backend != HOST_HEADLESS) window_pump();
}

void host_idle() {
    if (Machine.IdleHook) Machine.IdleHook();
    if (Machine.Config.Backend != HOST_HEADLESS) window_idle();
}

bool host_quit_requested() {
    return Machine.Quit;
}

static void (*MessageHook)(const char*) = nullptr;

void host_set_message_hook(void (*hook)(const char* line)) {
    MessageHook = hook;
}

void host_message(const char* line) {
    if (MessageHook) {
        MessageHook(line);
        return;
    }
    std::printf("%s\n", line);
    std::fflush(stdout);
}

double host_pacing_seconds() {
    return Machine.PacingSeconds;
}

void host_clear_quit() {
    Machine.Quit = false;
}

void host_set_capture_mouse(bool on) {
    Machine.Capture = on;
    window_capture_changed();
}

static void* MemoryBlock = nullptr;
static size_t MemorySize = 0; // 0: as much as the computer gives

void host_set_memory_size(size_t bytes) {
    MemorySize = bytes;
}

void* host_memory_block(size_t bytes) {
    // The previous block goes first, even when the new request is then refused, so each call
    // invalidates the earlier pointer. Zero bytes only frees, which host_close relies on.
    std::free(MemoryBlock);
    MemoryBlock =
        bytes && (MemorySize == 0 || bytes <= MemorySize) ? std::calloc(bytes, 1) : nullptr;
    return MemoryBlock;
}
