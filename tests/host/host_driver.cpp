// A small program on the virtual PC for the window test and for looking at the screens:
//   host_driver patterns DIR   headless: writes text.png, vga256.png and vga16.png to DIR
//   host_driver show OPTIONS   the mode 13h pattern in a window with window options, each
//                              click "click X Y BUTTONS"; --graphics WxH: the 256-colour
//                              screen that size; --vga16: the mode 12h screen instead
//   host_driver window         opens the window and runs three steps, reporting on stdout:
//     text mode   - waits for one key through the BIOS queue: "bios XXXX" (and saves
//                   "direct_text.png"); when the
//                   window is closed instead, "quit requested" and exit code 3
//     mode 13h    - test pattern, presented at 30 frames a second; scan codes to the sink:
//                   "scan XX" each, and clicks, until Escape is released; then saves
//                   "direct.png" (for comparison with F12 shots)
//     mode 12h    - pointer shown, each click "click X Y BUTTONS", each key "key XXXX"
//                   from the BIOS queue, until Escape; then "done"
#include "host.h"

#include <cstdio>
#include <cstring>
#include <string>

static void text_screen() {
    host_set_mode(HOST_MODE_TEXT);
    uint8_t* cells = host_text_cells();
    auto put = [&](int column, int row, const char* text, uint8_t attribute) {
        for (int i = 0; text[i] && column + i < 80; i++) {
            cells[(row * 80 + column + i) * 2] = uint8_t(text[i]);
            cells[(row * 80 + column + i) * 2 + 1] = attribute;
        }
    };
    put(0, 0, "Korvane 0.45 - the virtual PC's own 8x8 font, doubled in height", 0x07);
    put(0, 2, " !\"#$%&'()*+,-./0123456789:;<=>?", 0x0F);
    put(0, 3, "@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_", 0x0F);
    put(0, 4, "`abcdefghijklmnopqrstuvwxyz{|}~", 0x0F);
    put(0, 6, "The quick brown fox jumps over the lazy dog.", 0x0E);
    put(0, 7, "THE QUICK BROWN FOX JUMPS OVER THE LAZY DOG!", 0x0A);
    put(0, 8, "Memory: 16384K free; Total frames: 1234", 0x07);
    put(0, 9, "Cannot open MATH file", 0x0C);
    put(0, 10, "sphinx of black quartz, judge my vow (gjpqy) [1l|I0O] {~^_`}", 0x0B);
    for (int c = 0; c < 16; c++) {
        char label[8];
        std::snprintf(label, sizeof label, " %02X ", c * 16 + (15 - c));
        put(c * 5, 12, label, uint8_t(c * 16 + (15 - c)));
    }
    put(0, 14, "Press a key to continue...", 0x07);
    put(0, 24, "row 24 ends here ->", 0x70);
    put(61, 24, "<- column 79 is X", 0x70);
    cells[(24 * 80 + 79) * 2] = 'X';
    cells[(24 * 80 + 79) * 2 + 1] = 0x4F;
}

static void vga256_screen() {
    host_set_mode(HOST_MODE_VGA256);
    uint8_t dac[768];
    for (int i = 0; i < 256; i++) { // a colour wheel of 6-bit values
        dac[i * 3] = uint8_t(i < 128 ? i / 2 : 127 - i / 2);
        dac[i * 3 + 1] = uint8_t((i * 3) & 63);
        dac[i * 3 + 2] = uint8_t(63 - i / 4);
    }
    host_set_dac(0, 256, dac);
    // Drawn for 320x200 and scaled to the screen's size; the frame is one pixel wide.
    int w = host_width(), h = host_height();
    uint8_t* pix = host_pixels();
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
            pix[y * w + x] = uint8_t((x * 320 / w / 20) + (y * 200 / h / 25) * 16);
    for (int x = 0; x < w; x++) pix[x] = pix[(h - 1) * w + x] = 255; // frame
    for (int y = 0; y < h; y++) pix[y * w] = pix[y * w + w - 1] = 255;
    for (int i = 0; i < h; i++) pix[i * w + i * w / h] = 0; // diagonal
    // A circle must look round at 4:3: radius 60 rows is 72 columns.
    for (int a = 0; a < 3600; a++) {
        double t = a * 3.14159265358979 / 1800;
        int x = 160 + int(72 * __builtin_cos(t)), y = 100 + int(60 * __builtin_sin(t));
        pix[y * h / 200 * w + x * w / 320] = 15;
    }
}

static void vga16_screen() {
    host_set_mode(HOST_MODE_VGA16);
    uint8_t* pix = host_pixels();
    std::memset(pix, 7, 640 * 480);
    for (int c = 0; c < 16; c++)
        for (int y = 400; y < 470; y++)
            for (int x = 10 + c * 38; x < 44 + c * 38; x++) pix[y * 640 + x] = uint8_t(c);
    for (int x = 0; x < 640; x++) pix[x] = pix[479 * 640 + x] = 0;
    for (int y = 0; y < 480; y++) pix[y * 640] = pix[y * 640 + 639] = 0;
    const char* lines[] = {"Zone Editor - 640x480 in 16 colours", "File  Options",
                           "Texs Points Floors Walls Effects Objects",
                           "0123456789 << Prev  Next >>"};
    for (int l = 0; l < 4; l++)
        for (int i = 0; lines[l][i]; i++) {
            const uint8_t* g = host_font_glyph(uint8_t(lines[l][i]));
            for (int r = 0; r < 8; r++)
                for (int b = 0; b < 8; b++)
                    if (g[r] & (0x80 >> b)) pix[(20 + l * 12 + r) * 640 + 20 + i * 8 + b] = 0;
        }
    for (int y = 100; y < 380; y++)
        for (int x = 100; x < 540; x += 40) pix[y * 640 + x] = 9;
}

static int LastButtons = 0;

static void report_click() {
    int x, y, buttons = host_mouse_read(&x, &y);
    if (buttons && !LastButtons) {
        std::printf("click %d %d %d\n", x, y, buttons);
        std::fflush(stdout);
    }
    LastButtons = buttons;
}

static void sink(uint8_t scan) {
    static bool prefix = false;
    std::printf("scan %02X\n", scan);
    std::fflush(stdout);
    extern bool EscapeReleased;
    if (!prefix && scan == 0x81) EscapeReleased = true;
    prefix = scan == 0xE0;
}
bool EscapeReleased = false;

static int run_window() {
    HostConfig config;
    config.Title = "HostCheck";
    config.Program = "host_driver";
    config.Fps = 30;
    if (host_open(config) != 0) return 1;
    text_screen();
    std::printf("text ready\n");
    std::fflush(stdout);
    uint16_t key = host_key_read();
    host_save_png("direct_text.png");
    std::printf("bios %04X\n", key);
    std::fflush(stdout);
    if (host_quit_requested()) {
        std::printf("quit requested\n");
        host_close();
        return 3;
    }

    vga256_screen();
    host_set_scancode_sink(sink);
    std::printf("vga256 ready\n");
    std::fflush(stdout);
    while (!EscapeReleased && !host_quit_requested()) {
        host_present();
        report_click();
    }
    host_set_scancode_sink(nullptr);
    host_save_png("direct.png");

    vga16_screen();
    host_mouse_show(true);
    std::printf("vga16 ready\n");
    std::fflush(stdout);
    while (!host_quit_requested()) {
        report_click();
        if (host_key_available()) {
            key = host_key_read();
            std::printf("key %04X\n", key);
            std::fflush(stdout);
            if (key == 0x011B) break;
            continue;
        }
        host_idle();
    }
    std::printf("done\n");
    host_close();
    return 0;
}

// The test pattern of mode 13h in a window with the given window options, until Escape
// or the window is closed; saves "direct.png" first.
static int run_show(int argc, char** argv) {
    HostConfig config;
    config.Title = "HostCheck";
    config.Program = "host_driver";
    config.Fps = 30;
    bool vga16 = false;
    for (int i = 2; i < argc; i++) {
        std::string error;
        if (std::strcmp(argv[i], "--vga16") == 0) {
            vga16 = true;
            continue;
        }
        if (std::strcmp(argv[i], "--graphics") == 0 && i + 1 < argc &&
            std::sscanf(argv[i + 1], "%dx%d", &config.GraphicsWidth, &config.GraphicsHeight) == 2) {
            i++;
            continue;
        }
        if (host_window_option(argc, argv, &i, &config, &error) != 1) {
            std::fprintf(stderr, "host_driver: bad window option %s %s\n", argv[i], error.c_str());
            return 1;
        }
    }
    if (host_open(config) != 0) return 1;
    if (vga16)
        vga16_screen();
    else
        vga256_screen();
    host_save_png("direct.png");
    host_set_scancode_sink(sink);
    std::printf("%s ready\n", vga16 ? "vga16" : "vga256");
    std::fflush(stdout);
    while (!EscapeReleased && !host_quit_requested()) {
        host_present();
        report_click();
    }
    host_close();
    return 0;
}

int main(int argc, char** argv) {
    if (argc >= 2 && std::strcmp(argv[1], "show") == 0) return run_show(argc, argv);
    if (argc == 3 && std::strcmp(argv[1], "patterns") == 0) {
        HostConfig config;
        config.Backend = HOST_HEADLESS;
        if (host_open(config) != 0) return 1;
        std::string dir = argv[2];
        text_screen();
        int failed = host_save_png((dir + "/text.png").c_str());
        vga256_screen();
        failed |= host_save_png((dir + "/vga256.png").c_str());
        vga16_screen();
        failed |= host_save_png((dir + "/vga16.png").c_str());
        host_close();
        return failed ? 1 : 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "window") == 0) return run_window();
    std::fprintf(stderr, "usage: host_driver patterns DIR | window | show OPTIONS\n");
    return 1;
}
