// PNG screenshots: 8-bit palette pictures of the program's own indices with the DAC
// palette, written to a temporary name and renamed over the target when complete.
#include "host_internal.h"

#include <png.h>

#include "common/png_library.h"

#include <cstdio>
#include <string>
#include <vector>

#include "common/safe_file.h"

// Writes the current screen, or any buffer of colour indices, as a palette PNG. host_save_png
// renders the screen and passes it to host_write_png, which opens a temporary file, lets
// write_rows encode it and replaces the target only if every step succeeded. The helper here
// scales 6-bit colour to the full 8-bit range: 63 becomes 252 + 3 = 255, and 21 becomes 85.
static uint8_t widen(uint8_t v6) {
    return uint8_t((v6 & 63) * 4 + (v6 & 63) / 16);
}

// libpng reports errors by longjmp: nothing with a destructor lives in this frame.
static bool write_rows(FILE* out, png_bytep* rows, int width, int height, const uint8_t* rgb6) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    // A libpng error in any call below lands here with a nonzero value. The file stays open, since
    // the caller owns and closes it.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_color palette[256];
    for (int i = 0; i < 256; i++) {
        palette[i].red = widen(rgb6[i * 3]);
        palette[i].green = widen(rgb6[i * 3 + 1]);
        palette[i].blue = widen(rgb6[i * 3 + 2]);
    }
    png_init_io(png, out);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_PALETTE,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_PLTE(png, info, palette, 256);
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

int host_write_png(const char* file, const uint8_t* indices, int width, int height,
                   const uint8_t rgb6[768]) {
    if (!file || !file[0] || !indices || width <= 0 || height <= 0 || width > 65536 ||
        height > 65536)
        return -1;
    // Without libpng the same picture is written with its data stored, not compressed.
    if (!png_library_load(nullptr))
        return host_write_png_stored(file, indices, width, height, rgb6);
    SafeFile out;
    if (!safe_open(&out, file)) return -1;
    std::vector<png_bytep> rows(static_cast<size_t>(height));
    for (int y = 0; y < height; y++)
        rows[size_t(y)] = const_cast<png_bytep>(indices) + size_t(y) * width;
    if (!write_rows(out.File, rows.data(), width, height, rgb6)) return -1; // out is removed
    return safe_commit(&out) ? 0 : -1;
}

int host_save_png(const char* file) {
    static uint8_t screen[HOST_MAX_PIXELS];
    host_screen_indices(screen);
    int width = host_width(), height = host_height();
    int k = Machine.Config.ShotScale;
    if (k <= 1) return host_write_png(file, screen, width, height, Machine.Dac);
    // N times wider; at 4:3 N times as tall times the pixel's shape (three quarters of
    // the width at 320x200), each output row taking the screen row it falls in (320x200
    // at N = 5 is exactly 5 x 6 per pixel).
    int big_w = width * k;
    int num = 1, den = 1;
    host_pixel_shape(&num, &den);
    int big_h = Machine.Config.Aspect == HOST_ASPECT_4_3 ? int(int64_t(height) * k * num / den)
                                                         : height * k;
    std::vector<uint8_t> big(size_t(big_w) * size_t(big_h));
    for (int y = 0; y < big_h; y++) {
        const uint8_t* from = screen + size_t(int64_t(y) * height / big_h) * width;
        uint8_t* to = big.data() + size_t(y) * big_w;
        for (int x = 0; x < big_w; x++) to[x] = from[x / k];
    }
    return host_write_png(file, big.data(), big_w, big_h, Machine.Dac);
}
