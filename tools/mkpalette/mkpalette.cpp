// mkpalette: writes the shared palette file (4,864 bytes).
//
//   mkpalette PALETTE.PAL
//   mkpalette --from PICTURE... PALETTE.PAL
//
// With --from, entries 17 to 255 are fitted to the colours of the pictures (GIF or PNG)
// instead, and to their darker shades; entries 0 to 15 and the black of entry 16 stay.
//
// Entries 0 to 15 are the standard 16 colours. Entries 16 to 255 are ramps of related
// hues from dark to light, one family for each kind of surface the textures show
// (stone, metal, brick, wood, grass, water, sky, fire, with a little violet), so that a picture's
// shading finds neighbouring entries of one ramp. The 16 shade tables darken every entry step by
// step: table 0 holds the full colours, table 15 is nearly black, and each entry is the nearest of
// the colours 16 to 255 to the darkened colour.
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include <vector>

#include "common/dos_find.h"
#include "common/safe_file.h"
#include "convert.h"
#include "fit.h"
#include "palette.h"
#include "pngfile.h"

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

static void build_ramps() {
    std::memcpy(Palette, Standard, sizeof(Standard));
    int next = 16;
    for (const Ramp& ramp : Ramps) {
        fill_ramp(ramp, next);
        next += ramp.Count;
    }
}

static void build_shades() {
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

// ---- the palette fitted to pictures ------------------------------------------------

constexpr size_t MOST_PIXELS = 1 << 24; // a picture of 4096 x 4096
// How much the darker shades of the pictures' colours count, all levels together,
// against the colours themselves: the engine shows most surfaces some way off.
constexpr double DARK_SHARE = 0.5;
constexpr int DARK_LEVELS[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};

static int six_bits(uint8_t v) {
    return (v * 63 + 127) / 255;
}

static bool read_whole_file(const std::string& path, std::vector<uint8_t>* bytes, int* error) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        *error = errno;
        return false;
    }
    uint8_t buffer[1 << 16];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof(buffer), file)) > 0)
        bytes->insert(bytes->end(), buffer, buffer + got);
    bool ok = !std::ferror(file);
    *error = ok ? 0 : EIO;
    std::fclose(file);
    return ok;
}

// Adds the opaque pixels of the picture to the histogram of 6-bit colours. False after
// a message when it cannot be used.
static bool count_colours(const std::string& name, std::vector<double>* histogram) {
    std::vector<uint8_t> bytes;
    int error = 0;
    if (!read_whole_file(dos_find(name), &bytes, &error)) {
        std::fprintf(stderr, "mkpalette: cannot read %s: %s\n", name.c_str(), std::strerror(error));
        return false;
    }
    static std::vector<uint8_t> src(MOST_PIXELS);
    static SourcePicture picture;
    std::string reason;
    if (!decode_picture_memory(bytes.data(), bytes.size(), MOST_PIXELS, src.data(), &picture,
                               &reason)) {
        std::fprintf(stderr, "mkpalette: cannot use %s file %s: %s\n", picture.Kind, name.c_str(),
                     reason.c_str());
        return false;
    }
    size_t pixels = static_cast<size_t>(picture.Columns) * static_cast<size_t>(picture.Rows);
    for (size_t i = 0; i < pixels; ++i) {
        const uint8_t* c;
        if (picture.TrueColour) {
            c = &picture.Rgba[i * 4];
            if (c[3] < 128) continue;
        } else {
            if (picture.SeeThrough[src[i]]) continue;
            c = &picture.Colours[src[i] * 3];
        }
        (*histogram)[(six_bits(c[0]) << 12) | (six_bits(c[1]) << 6) | six_bits(c[2])] += 1.0;
    }
    return true;
}

// Hue and lightness order, so that the fitted entries lie in ramps like the ramps' do.
static bool earlier(const uint8_t* a, const uint8_t* b) {
    auto key = [](const uint8_t* c, float* hue, float* light) {
        float lab[3];
        oklab_of(c[0], c[1], c[2], lab);
        float chroma = std::sqrt(lab[1] * lab[1] + lab[2] * lab[2]);
        // Greys first, then twelve hue sectors.
        *hue = chroma < 0.03f
                   ? -1.0f
                   : std::floor((std::atan2(lab[2], lab[1]) + 3.14159265f) * 12.0f / 6.2831853f);
        *light = lab[0];
    };
    float ha, la, hb, lb;
    key(a, &ha, &la);
    key(b, &hb, &lb);
    if (ha != hb) return ha < hb;
    return la < lb;
}

static bool build_fitted(const std::vector<std::string>& pictures) {
    std::vector<double> histogram(64 * 64 * 64, 0.0);
    for (const std::string& name : pictures)
        if (!count_colours(name, &histogram)) return false;
    // The darker shades, as the shade tables will ask for them.
    std::vector<double> dark(histogram.size(), 0.0);
    double total = 0;
    for (size_t c = 0; c < histogram.size(); ++c) {
        if (histogram[c] <= 0) continue;
        total += histogram[c];
        int rgb[3] = {static_cast<int>(c >> 12), static_cast<int>((c >> 6) & 63),
                      static_cast<int>(c & 63)};
        for (int level : DARK_LEVELS) {
            int keep = 16 - level, d[3];
            for (int k = 0; k < 3; ++k) d[k] = (rgb[k] * keep + 8) / 16;
            dark[(d[0] << 12) | (d[1] << 6) | d[2]] +=
                histogram[c] * DARK_SHARE / (sizeof(DARK_LEVELS) / sizeof(DARK_LEVELS[0]));
        }
    }
    if (total <= 0) {
        std::fprintf(stderr, "mkpalette: the pictures have no opaque pixel\n");
        return false;
    }
    std::vector<ColourSample> samples;
    for (size_t c = 0; c < histogram.size(); ++c) {
        double weight = histogram[c] + dark[c];
        if (weight <= 0 || c == 0) continue; // black is entry 16 already
        samples.push_back({{static_cast<uint8_t>(c >> 12), static_cast<uint8_t>((c >> 6) & 63),
                            static_cast<uint8_t>(c & 63)},
                           weight});
    }

    std::memcpy(Palette, Standard, sizeof(Standard));
    Palette[16][0] = Palette[16][1] = Palette[16][2] = 0;
    const int free_entries = 256 - 17;
    uint8_t fitted[256 - 17][3];
    int count = fit_colours(samples, free_entries, fitted);
    // Each colour once (rounding may join two, and black is entry 16); the entries left
    // over become greys, then the colours of a coarse cube, that the palette lacks.
    std::vector<bool> present(64 * 64 * 64, false);
    present[0] = true;
    int filled = 0;
    auto take = [&](int r, int g, int b) {
        size_t key = (static_cast<size_t>(r) << 12) | (g << 6) | b;
        if (filled == free_entries || present[key]) return;
        present[key] = true;
        Palette[17 + filled][0] = static_cast<uint8_t>(r);
        Palette[17 + filled][1] = static_cast<uint8_t>(g);
        Palette[17 + filled][2] = static_cast<uint8_t>(b);
        ++filled;
    };
    for (int i = 0; i < count; ++i) take(fitted[i][0], fitted[i][1], fitted[i][2]);
    for (int step : {8, 4, 2, 1})
        for (int v = step; v < 64; v += step) take(v, v, v);
    for (int r = 0; r < 64; r += 21)
        for (int g = 0; g < 64; g += 21)
            for (int b = 0; b < 64; b += 21) take(r, g, b);
    for (int r = 0; r < 64 && filled < free_entries; ++r)
        for (int g = 0; g < 64; ++g)
            for (int b = 0; b < 64; ++b) take(r, g, b);
    uint8_t sorted[256 - 17][3];
    std::memcpy(sorted, &Palette[17], sizeof(sorted));
    std::vector<int> order(free_entries);
    for (int i = 0; i < free_entries; ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return earlier(sorted[a], sorted[b]); });
    for (int i = 0; i < free_entries; ++i) std::memcpy(Palette[17 + i], sorted[order[i]], 3);
    return true;
}

static bool is_picture(const std::string& name) {
    FILE* file = std::fopen(name.c_str(), "rb");
    if (!file) return false;
    uint8_t head[8] = {0};
    size_t got = std::fread(head, 1, sizeof(head), file);
    std::fclose(file);
    return (got >= 3 && std::memcmp(head, "GIF", 3) == 0) || png_signature(head, got);
}

#ifndef KORVANE_VERSION
#define KORVANE_VERSION "0"
#endif

static const char* const Usage = "Usage: mkpalette PALETTE.PAL\n"
                                 "       mkpalette --from PICTURE... PALETTE.PAL\n";

int main(int argc, char** argv) {
    if (argc == 2 && std::string(argv[1]) == "--help") {
        std::printf("%s"
                    "Writes the shared palette with its 16 shade tables. With --from, its\n"
                    "colours 17 to 255 are fitted to the GIF or PNG pictures given (and to\n"
                    "their darker shades); 0 to 15 stay the standard colours, 16 black.\n"
                    "  --help, --version  this text; the version\n",
                    Usage);
        return 0;
    }
    if (argc == 2 && std::string(argv[1]) == "--version") {
        std::printf("mkpalette %s\n", KORVANE_VERSION);
        return 0;
    }
    // An option other than --from is a mistake, not the name of a palette to make.
    if (argc == 2 && argv[1][0] == '-' && std::string(argv[1]) != "--from") {
        std::fprintf(stderr, "mkpalette: unknown option '%s'; try 'mkpalette --help'\n", argv[1]);
        return 1;
    }
    std::vector<std::string> pictures;
    bool from = argc >= 2 && std::string(argv[1]) == "--from";
    if (from) {
        for (int i = 2; i + 1 < argc; ++i) pictures.push_back(argv[i]);
        if (pictures.empty()) {
            std::fprintf(stderr, "%s", Usage);
            return 1;
        }
    } else if (argc != 2) {
        std::fprintf(stderr, "%s", Usage);
        return 1;
    }
    const char* output = argv[argc - 1];
    if (output[0] == '-' || output[0] == 0) {
        std::fprintf(stderr, "%s", Usage);
        return 1;
    }
    int total = 16;
    for (const Ramp& ramp : Ramps) total += ramp.Count;
    if (total != 256) {
        std::fprintf(stderr, "mkpalette: the ramps give %d colours, not 256\n", total);
        return 1;
    }
    if (from) {
        // The palette is named last; a picture there means it was left out.
        if (is_picture(output)) {
            std::fprintf(stderr, "mkpalette: %s is a picture; name the palette file last\n",
                         output);
            return 1;
        }
        if (!build_fitted(pictures)) return 1;
    } else {
        build_ramps();
    }
    build_shades();

    SafeFile out;
    if (!safe_open(&out, output) || !safe_write(&out, Palette, sizeof(Palette)) ||
        !safe_write(&out, Shades, sizeof(Shades)) || !safe_commit(&out)) {
        std::fprintf(stderr, "mkpalette: cannot write %s: %s\n", output,
                     out.Error != 0 ? std::strerror(out.Error) : "the write failed");
        return 1;
    }
    return 0;
}
