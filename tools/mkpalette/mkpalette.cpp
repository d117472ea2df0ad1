// mkpalette: writes the shared palette file (4,864 bytes).
//
//   mkpalette PALETTE.PAL
//
// Entries 0 to 15 are the standard 16 colours. Entries 16 to 255 are ramps of related
// hues from dark to light, one family for each kind of surface the textures show
// (stone, metal, brick, wood, grass, water, sky, fire, with a little violet), so that a picture's
// shading finds neighbouring entries of one ramp. The 16 shade tables darken every entry step by
// step: table 0 holds the full colours, table 15 is nearly black, and each entry is the nearest of
// the colours 16 to 255 to the darkened colour.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "common/safe_file.h"

struct Rgb {
    double R, G, B; // 8-bit scale
};

struct Ramp {
    int Count;
    int Anchors;
    Rgb Anchor[6]; // dark to light
};

// The families, darkest anchor first. The counts add up to 240.
static const Ramp Ramps[] = {
    {14, 2, {{0, 0, 0}, {255, 255, 255}}},                                     // neutral grey
    {16, 4, {{22, 19, 16}, {98, 90, 80}, {178, 168, 152}, {240, 234, 222}}},   // warm stone
    {14, 4, {{10, 14, 22}, {66, 78, 96}, {146, 160, 182}, {226, 234, 246}}},   // steel
    {14, 4, {{34, 8, 4}, {120, 34, 20}, {178, 66, 44}, {230, 150, 120}}},      // brick red
    {10, 4, {{30, 0, 10}, {120, 10, 40}, {200, 40, 80}, {250, 150, 180}}},     // crimson, rose
    {12, 4, {{34, 16, 4}, {136, 64, 26}, {206, 116, 58}, {246, 190, 136}}},    // terracotta
    {14, 4, {{20, 11, 5}, {74, 44, 22}, {128, 84, 48}, {190, 140, 92}}},       // dark wood
    {14, 4, {{44, 32, 16}, {124, 100, 62}, {196, 166, 114}, {248, 232, 190}}}, // sand, light wood
    {12, 4, {{30, 20, 0}, {118, 78, 0}, {200, 138, 10}, {250, 218, 80}}},      // amber, ochre, gold
    {12, 4, {{16, 20, 6}, {72, 80, 30}, {150, 160, 70}, {205, 208, 150}}},     // moss, olive
    {10,
     5,
     {{40, 36, 20},
      {100, 92, 56},
      {160, 150, 96},
      {214, 204, 140},
      {250, 244, 200}}}, // cream, so that bright flames darken without turning green
    {14, 4, {{0, 22, 0}, {30, 90, 16}, {62, 142, 40}, {170, 230, 110}}},   // grass
    {12, 4, {{24, 34, 0}, {96, 150, 0}, {168, 216, 30}, {230, 250, 150}}}, // leaf, yellow-green
    {14, 4, {{0, 6, 34}, {12, 48, 108}, {40, 108, 180}, {120, 180, 232}}}, // deep water
    {10, 4, {{0, 22, 26}, {14, 84, 96}, {40, 150, 166}, {160, 226, 232}}}, // teal water
    {16, 4, {{40, 70, 140}, {90, 140, 210}, {150, 195, 240}, {235, 245, 255}}}, // sky
    {6, 4, {{20, 0, 30}, {80, 30, 120}, {150, 90, 200}, {220, 190, 250}}},      // violet, dusk
    {14, 4, {{30, 0, 0}, {120, 6, 0}, {210, 40, 0}, {255, 100, 0}}},            // fire, embers
    // flame
    {12,
     6,
     {{150, 44, 0},
      {246, 128, 8},
      {255, 186, 16},
      {255, 236, 40},
      {255, 244, 140},
      {255, 255, 225}}},
};

static const uint8_t Standard[16][3] = {
    {0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},  {42, 0, 0},   {42, 0, 42},
    {42, 21, 0},  {42, 42, 42}, {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
    {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63},
};

static uint8_t Palette[256][3];
static uint8_t Shades[16][256];

static uint8_t to_six_bits(double v) {
    long n = std::lround(v * 63.0 / 255.0);
    return static_cast<uint8_t>(n < 0 ? 0 : (n > 63 ? 63 : n));
}

// Samples a ramp at Count evenly spaced points along its anchors.
static void fill_ramp(const Ramp& ramp, int first) {
    for (int i = 0; i < ramp.Count; ++i) {
        double t = ramp.Count == 1 ? 0.0 : static_cast<double>(i) / (ramp.Count - 1);
        double span = t * (ramp.Anchors - 1);
        int k = static_cast<int>(span);
        if (k >= ramp.Anchors - 1) k = ramp.Anchors - 2;
        double f = span - k;
        const Rgb& a = ramp.Anchor[k];
        const Rgb& b = ramp.Anchor[k + 1];
        Palette[first + i][0] = to_six_bits(a.R + (b.R - a.R) * f);
        Palette[first + i][1] = to_six_bits(a.G + (b.G - a.G) * f);
        Palette[first + i][2] = to_six_bits(a.B + (b.B - a.B) * f);
    }
}

static int brightness(const uint8_t* c) {
    return 30 * c[0] + 59 * c[1] + 11 * c[2];
}

// The nearest of the colours 16 to 255 no brighter than limit; ties to the lower index.
// The distance weighs the components as the eye does, so that a darkened colour keeps
// its hue and its lightness rather than drifting to grey.
static uint8_t nearest(int r, int g, int b, int limit) {
    int best = -1;
    long best_distance = 0;
    for (int j = 16; j < 256; ++j) {
        if (brightness(Palette[j]) > limit) continue;
        long dr = r - Palette[j][0], dg = g - Palette[j][1], db = b - Palette[j][2];
        // The last two terms keep the balance of red to green and green to blue, so that
        // a darkened yellow stays yellow rather than turning olive.
        long drg = dr - dg, dgb = dg - db;
        long distance = 3 * dr * dr + 4 * dg * dg + 2 * db * db + 4 * drg * drg + dgb * dgb;
        if (best < 0 || distance < best_distance) {
            best_distance = distance;
            best = j;
        }
    }
    return static_cast<uint8_t>(best < 0 ? 16 : best);
}

static void build_palette() {
    std::memcpy(Palette, Standard, sizeof(Standard));
    int next = 16;
    for (const Ramp& ramp : Ramps) {
        fill_ramp(ramp, next);
        next += ramp.Count;
    }
    // Level L keeps (16 - L) / 16 of each component: table 15 is a sixteenth. No level
    // is brighter than the one before it, so a colour fades steadily with distance.
    for (int c = 0; c < 256; ++c) {
        int limit = 1 << 30;
        for (int level = 0; level < 16; ++level) {
            int keep = 16 - level;
            int r = (Palette[c][0] * keep + 8) / 16;
            int g = (Palette[c][1] * keep + 8) / 16;
            int b = (Palette[c][2] * keep + 8) / 16;
            Shades[level][c] = nearest(r, g, b, limit);
            limit = brightness(Palette[Shades[level][c]]);
        }
    }
}

static_assert(sizeof(Palette) + sizeof(Shades) == 4864);

int main(int argc, char** argv) {
    if (argc == 2 && std::string(argv[1]) == "--help") {
        std::printf(
            "Usage: mkpalette PALETTE.PAL\nWrites the shared palette with its 16 shade tables.\n");
        return 0;
    }
    if (argc != 2 || argv[1][0] == '-' || argv[1][0] == 0) {
        std::fprintf(stderr, "Usage: mkpalette PALETTE.PAL\n");
        return 1;
    }
    int total = 16;
    for (const Ramp& ramp : Ramps) total += ramp.Count;
    if (total != 256) {
        std::fprintf(stderr, "mkpalette: the ramps give %d colours, not 256\n", total);
        return 1;
    }
    build_palette();

    SafeFile out;
    if (!safe_open(&out, argv[1]) || !safe_write(&out, Palette, sizeof(Palette)) ||
        !safe_write(&out, Shades, sizeof(Shades)) || !safe_commit(&out)) {
        std::fprintf(stderr, "mkpalette: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
