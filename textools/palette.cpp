#include "palette.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "dosname.h"

int read_palette(uint8_t palette[PALETTE_BYTES], const char* name) {
    std::memset(palette, 0, PALETTE_BYTES);
    std::string path = dos_find(name);
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return 0;
    size_t got = std::fread(palette, 1, PALETTE_BYTES, file);
    (void)got; // a short file leaves the rest zero
    std::fclose(file);
    return 1;
}

uint8_t nearest_colour(const uint8_t palette[PALETTE_BYTES], int red, int green, int blue) {
    int best = 16;
    int32_t best_distance = INT32_MAX;
    for (int j = 16; j < 256; ++j) {
        int32_t dr = red - palette[j * 3];
        int32_t dg = green - palette[j * 3 + 1];
        int32_t db = blue - palette[j * 3 + 2];
        int32_t distance = dr * dr + dg * dg + db * db;
        if (distance < best_distance) {
            best_distance = distance;
            best = j;
        }
    }
    return static_cast<uint8_t>(best);
}

ColourMatcher::ColourMatcher(const uint8_t palette[PALETTE_BYTES]) : Known(64 * 64 * 64, 0) {
    std::memcpy(Palette, palette, PALETTE_BYTES);
}

void build_colour_map(const uint8_t picture_palette[PALETTE_BYTES],
                      const uint8_t palette[PALETTE_BYTES], uint8_t colour_map[256]) {
    colour_map[0] = 0;
    for (int i = 1; i < 256; ++i)
        colour_map[i] = nearest_colour(palette, picture_palette[i * 3], picture_palette[i * 3 + 1],
                                       picture_palette[i * 3 + 2]);
}
