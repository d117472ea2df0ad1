// The shared palette that mkpalette makes and the build installs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "fixtures.h"

namespace {

// Reads the installed palette file and checks its bytes: 256 colours of three 6-bit values, then
// 16 shade tables of 256 indices, 768 + 4096 = 4864 bytes in all. The first test also runs
// mkpalette again and expects the same file. The others take the colours as given and measure how
// well they serve, by the brightness and distance of the entries that stand in for darkened or
// typical surface colours. The tests assert the size before they index further.
std::vector<uint8_t> built_palette() {
    return read_file(PALETTE_FILE);
}

TEST(PaletteFile, LayoutAndStandardColours) {
    std::vector<uint8_t> p = built_palette();
    ASSERT_EQ(p.size(), 4864u);
    // The standard 16 colours in 6-bit values, built from the levels 0, 21, 42 and 63. Entry 6
    // breaks the pattern: its green is 21, which makes it brown instead of dark yellow.
    const uint8_t standard[16][3] = {
        {0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},  {42, 0, 0},   {42, 0, 42},
        {42, 21, 0},  {42, 42, 42}, {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
        {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63},
    };
    for (int i = 0; i < 16; ++i)
        for (int k = 0; k < 3; ++k) EXPECT_EQ(p[i * 3 + k], standard[i][k]) << i;
    for (int i = 0; i < 768; ++i) ASSERT_LE(p[i], 63) << i;
    // mkpalette makes the same file again.
    std::string dir = make_temp_dir();
    // The name is relative, so the output lands in the temporary directory. The listing below then
    // shows that no other file is left behind.
    RunResult r = run_program(MKPALETTE, {"OUT.PAL"}, dir);
    EXPECT_EQ(r.ExitCode, 0) << r.Output;
    EXPECT_EQ(read_file(dir + "/OUT.PAL"), p);
    EXPECT_EQ(list_dir(dir), std::vector<std::string>{"OUT.PAL"});
    remove_tree(dir);
}

// The weights add up to 1, so the result stays on the 6-bit scale: black gives 0 and white gives
// 63.
double brightness(const std::vector<uint8_t>& p, int c) {
    return 0.30 * p[c * 3] + 0.59 * p[c * 3 + 1] + 0.11 * p[c * 3 + 2];
}

TEST(PaletteFile, ShadeTablesDarkenLevelByLevel) {
    std::vector<uint8_t> p = built_palette();
    ASSERT_EQ(p.size(), 4864u);
    // The last index, level 15 and colour 255, is 768 + 3840 + 255 = 4863, the final byte of the
    // file.
    auto shade = [&](int level, int c) { return p[768 + 256 * level + c]; };
    // Starts at 16 because shade tables never hold an index below 16; the first 16 colours
    // therefore cannot map to themselves.
    for (int c = 16; c < 256; ++c) EXPECT_EQ(shade(0, c), c) << "table 0 holds the full colours";
    double worst = 0, sum = 0;
    int count = 0;
    for (int level = 0; level < 16; ++level)
        for (int c = 0; c < 256; ++c) {
            ASSERT_GE(shade(level, c), 16) << level << " " << c;
            if (level > 0) {
                EXPECT_LE(brightness(p, shade(level, c)), brightness(p, shade(level - 1, c)))
                    << level << " " << c;
            }
            if (c >= 1 && c < 16) continue; // textures never hold these
            // The chosen colour is near the darkened one.
            double keep = (16.0 - level) / 16.0, d = 0;
            for (int k = 0; k < 3; ++k) {
                double e = p[c * 3 + k] * keep - p[shade(level, c) * 3 + k];
                d += e * e;
            }
            worst = std::max(worst, std::sqrt(d));
            sum += std::sqrt(d);
            ++count;
        }
    // The worst case may be far off for a single colour, while the mean over 16 levels of 241
    // colours has to stay small.
    EXPECT_LT(worst, 14.0);
    EXPECT_LT(sum / count, 3.0);
    std::printf("shade error: worst %.2f, mean %.2f (6-bit units)\n", worst, sum / count);
    // At level 15 a sixteenth of the brightness is left, about 3.9 for white, so 5.0 leaves a
    // little room for the nearest match.
    for (int c = 0; c < 256; ++c) EXPECT_LE(brightness(p, shade(15, c)), 5.0) << c;
}

// Colours typical of the demo's surfaces find a close entry among 16 to 255.
TEST(PaletteFile, SurfaceColoursMatchClosely) {
    std::vector<uint8_t> p = built_palette();
    ASSERT_EQ(p.size(), 4864u);
    const struct {
        const char* Name;
        int R, G, B; // 8-bit
    } colours[] = {
        {"brick", 150, 60, 40},        {"mortar", 180, 170, 150}, {"stone", 120, 118, 110},
        {"dark stone", 50, 48, 45},    {"wood", 130, 85, 45},     {"pale wood", 200, 160, 110},
        {"steel", 140, 150, 165},      {"rust", 140, 70, 30},     {"grass", 60, 140, 40},
        {"dry grass", 150, 160, 70},   {"water", 30, 80, 160},    {"shallow water", 40, 150, 170},
        {"sky", 110, 160, 230},        {"cloud", 235, 240, 250},  {"fire", 250, 140, 20},
        {"flame core", 255, 240, 140}, {"ember", 150, 20, 0},
    };
    for (const auto& c : colours) {
        double best = 1e9;
        for (int j = 16; j < 256; ++j) {
            // Dividing by 4.0 brings the 8-bit values to the palette's scale and keeps the
            // fraction: brick's red of 150 becomes 37.5.
            double dr = c.R / 4.0 - p[j * 3], dg = c.G / 4.0 - p[j * 3 + 1],
                   db = c.B / 4.0 - p[j * 3 + 2];
            best = std::min(best, std::sqrt(dr * dr + dg * dg + db * db));
        }
        EXPECT_LT(best, 4.0) << c.Name;
    }
}

} // namespace
