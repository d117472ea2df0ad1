#include "palette.h"

#include <cmath>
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

bool read_palette_file(const char* name, std::vector<uint8_t>* bytes) {
    bytes->assign(PALETTE_FILE_BYTES, 0);
    FILE* file = std::fopen(dos_find(name).c_str(), "rb");
    if (!file) {
        bytes->clear();
        return false;
    }
    size_t got = std::fread(bytes->data(), 1, bytes->size(), file);
    std::fclose(file);
    bytes->resize(got);
    return true;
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

static float linear_of(int six_bits) {
    double s = six_bits / 63.0;
    return static_cast<float>(s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4));
}

void oklab_of(int red, int green, int blue, float lab[3]) {
    double r = linear_of(red), g = linear_of(green), b = linear_of(blue);
    double l = std::cbrt(0.4122214708 * r + 0.5363325363 * g + 0.0514459929 * b);
    double m = std::cbrt(0.2119034982 * r + 0.6806995451 * g + 0.1073969566 * b);
    double s = std::cbrt(0.0883024619 * r + 0.2817188376 * g + 0.6299787005 * b);
    lab[0] = static_cast<float>(0.2104542553 * l + 0.7936177850 * m - 0.0040720468 * s);
    lab[1] = static_cast<float>(1.9779984951 * l - 2.4285922050 * m + 0.4505937099 * s);
    lab[2] = static_cast<float>(0.0259040371 * l + 0.7827717662 * m - 0.8086757660 * s);
}

ColourMatcher::ColourMatcher(const uint8_t palette[PALETTE_BYTES], ColourMetric metric)
    : Metric(metric), Known(64 * 64 * 64, 0) {
    std::memcpy(Palette, palette, PALETTE_BYTES);
    for (int c = 0; c < CANDIDATES; ++c) {
        const uint8_t* entry = palette + (16 + c) * 3;
        for (int k = 0; k < 3; ++k) Rgb[k][c] = entry[k];
        float lab[3] = {0, 0, 0};
        // The display takes the low six bits of each component.
        if (metric == ColourMetric::OkLab)
            oklab_of(entry[0] & 63, entry[1] & 63, entry[2] & 63, lab);
        for (int k = 0; k < 3; ++k) Lab[k][c] = lab[k];
    }
}

// The first of the smallest distances, as an entry: the smallest is found first (a
// reduction that runs many candidates at a time), then its first place.
template <class T> static uint8_t first_smallest(const T* distance, int count) {
    T smallest = distance[0];
    for (int c = 1; c < count; ++c) smallest = distance[c] < smallest ? distance[c] : smallest;
    int best = 0;
    while (distance[best] != smallest) ++best;
    return static_cast<uint8_t>(16 + best);
}

uint8_t ColourMatcher::search(int red, int green, int blue) const {
    if (Metric == ColourMetric::OkLab) {
        float lab[3];
        oklab_of(red, green, blue, lab);
        alignas(64) float distance[CANDIDATES];
        for (int c = 0; c < CANDIDATES; ++c) {
            float dl = lab[0] - Lab[0][c], da = lab[1] - Lab[1][c], db = lab[2] - Lab[2][c];
            distance[c] = dl * dl + da * da + db * db;
        }
        return first_smallest(distance, CANDIDATES);
    }
    // The distance of nearest_colour, candidates in the same order.
    alignas(64) int32_t distance[CANDIDATES];
    for (int c = 0; c < CANDIDATES; ++c) {
        int32_t dr = red - Rgb[0][c], dg = green - Rgb[1][c], db = blue - Rgb[2][c];
        distance[c] = dr * dr + dg * dg + db * db;
    }
    return first_smallest(distance, CANDIDATES);
}

void build_colour_map(const uint8_t picture_palette[PALETTE_BYTES],
                      const uint8_t palette[PALETTE_BYTES], uint8_t colour_map[256]) {
    colour_map[0] = 0;
    for (int i = 1; i < 256; ++i)
        colour_map[i] = nearest_colour(palette, picture_palette[i * 3], picture_palette[i * 3 + 1],
                                       picture_palette[i * 3 + 2]);
}
