// The shared palette that mkpalette makes and the build installs.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <random>

#include "fixtures.h"

namespace {

// Checks the 4864-byte palette in two ways: as the build installs it, and as MKPALETTE fits it to
// pictures given after --from. The bytes are 256 colours of three 6-bit parts, then 16 shade
// tables of 256 entry numbers. check_shades judges the tables of the installed and the fitted
// palettes by the same limits, and mean_error measures how well a palette serves given pictures,
// so that a fitted one can be set against the installed one. The fitting tests work in a directory
// of their own that FitDir makes and removes.
std::vector<uint8_t> built_palette() {
    return read_file(PALETTE_FILE);
}

TEST(PaletteFile, LayoutAndStandardColours) {
    std::vector<uint8_t> p = built_palette();
    // 768 colour bytes and 16 * 256 = 4096 table bytes make 4864. The assertion ends the test here
    // on any other size, since the loops below index without a check.
    ASSERT_EQ(p.size(), 4864u);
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
    RunResult r = run_program(MKPALETTE, {"OUT.PAL"}, dir);
    EXPECT_EQ(r.ExitCode, 0) << r.Output;
    EXPECT_EQ(read_file(dir + "/OUT.PAL"), p);
    // A listing of exactly one name shows that the program leaves no temporary or extra file
    // beside its output.
    EXPECT_EQ(list_dir(dir), std::vector<std::string>{"OUT.PAL"});
    remove_tree(dir);
}

// The weights add up to 1, so a colour of 6-bit parts gives 0 to 63. Entry 6, which is 42, 21, 0,
// gives 12.6 + 12.39 + 0 = 24.99.
double brightness(const std::vector<uint8_t>& p, int c) {
    return 0.30 * p[c * 3] + 0.59 * p[c * 3 + 1] + 0.11 * p[c * 3 + 2];
}

// Every shade table is usable: table 0 holds the full colours, no level is brighter than
// the one before, each entry is near the darkened colour, and the last is nearly black.
void check_shades(const std::vector<uint8_t>& p, double worst_limit, double mean_limit) {
    ASSERT_EQ(p.size(), 4864u);
    // Table level starts at 768 + 256 * level, so shade(5, 20) is byte 768 + 1280 + 20 = 2068.
    auto shade = [&](int level, int c) { return p[768 + 256 * level + c]; };
    // Entries below 16 are left out because they cannot map to themselves: the loop below demands
    // a result of 16 or more for them too.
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
            // keep falls from 1 at level 0 over 0.5 at level 8 to 1/16 at level 15, where a part
            // of 63 is wanted as about 3.9.
            for (int k = 0; k < 3; ++k) {
                double e = p[c * 3 + k] * keep - p[shade(level, c) * 3 + k];
                d += e * e;
            }
            worst = std::max(worst, std::sqrt(d));
            sum += std::sqrt(d);
            ++count;
        }
    EXPECT_LT(worst, worst_limit);
    EXPECT_LT(sum / count, mean_limit);
    std::printf("shade error: worst %.2f, mean %.2f (6-bit units)\n", worst, sum / count);
    // White darkened to 1/16 has a brightness of about 3.9, so 5.0 leaves roughly one unit for the
    // nearest entry being off. Entries 1 to 15 are held to it as well.
    for (int c = 0; c < 256; ++c) EXPECT_LE(brightness(p, shade(15, c)), 5.0) << c;
}

TEST(PaletteFile, ShadeTablesDarkenLevelByLevel) {
    check_shades(built_palette(), 14.0, 3.0);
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
            double dr = c.R / 4.0 - p[j * 3], dg = c.G / 4.0 - p[j * 3 + 1],
                   db = c.B / 4.0 - p[j * 3 + 2];
            best = std::min(best, std::sqrt(dr * dr + dg * dg + db * db));
        }
        EXPECT_LT(best, 4.0) << c.Name;
    }
}

// ---- mkpalette --from ----

const uint8_t Standard[16][3] = {
    {0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},  {42, 0, 0},   {42, 0, 42},
    {42, 21, 0},  {42, 42, 42}, {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
    {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63},
};

// googletest builds a new FitDir for each test and calls TearDown even after a fatal assertion, so
// no test sees files of another.
struct FitDir : ::testing::Test {
    std::string Dir;
    void SetUp() override { Dir = make_temp_dir(); }
    void TearDown() override { remove_tree(Dir); }
    std::string path(const std::string& name) const { return Dir + "/" + name; }
};

// Mean distance (6-bit RGB) of the pictures' pixels to their nearest entry, the entry
// darkened through shade table level.
double mean_error(const std::vector<uint8_t>& p, const std::vector<std::vector<uint16_t>>& rgb,
                  int level) {
    double sum = 0;
    size_t n = 0;
    for (const auto& samples : rgb)
        for (size_t i = 0; i + 2 < samples.size(); i += 3) {
            double c[3] = {samples[i] * 63 / 255.0, samples[i + 1] * 63 / 255.0,
                           samples[i + 2] * 63 / 255.0};
            int best = 16;
            double best_d = 1e9;
            for (int j = 16; j < 256; ++j) {
                double d = 0;
                for (int k = 0; k < 3; ++k) d += (c[k] - p[j * 3 + k]) * (c[k] - p[j * 3 + k]);
                if (d < best_d) best_d = d, best = j;
            }
            // The entry is chosen once at full light and then sent through the table, as a stored
            // texel would be, so the error holds both the palette's and the table's share.
            int s = p[768 + 256 * level + best];
            double keep = (16.0 - level) / 16.0, d = 0;
            for (int k = 0; k < 3; ++k) d += std::pow(c[k] * keep - p[s * 3 + k], 2);
            sum += std::sqrt(d);
            ++n;
        }
    return sum / static_cast<double>(n);
}

TEST_F(FitDir, AFewColoursAreKeptExactly) {
    // Thirty colours over two pictures, one a GIF whose colour 0 (see-through) is left
    // out, one an RGBA PNG whose see-through pixels are left out.
    std::vector<std::array<uint8_t, 3>> colours;
    // The parts are 6-bit values. Because 37 is odd, i * 37 mod 64 differs for all thirty i, so no
    // colour occurs twice; i = 1 gives 37, 16, 32.
    for (int i = 0; i < 30; ++i)
        colours.push_back({static_cast<uint8_t>((i * 37) % 64),
                           static_cast<uint8_t>((i * 11 + 5) % 64),
                           static_cast<uint8_t>((i * 23 + 9) % 64)});
    TestGif gif;
    gif.Width = 15;
    gif.Height = 4;
    gif.Colours.assign(768, 0);
    gif.Colours[0] = 255; // colour 0: never in the palette
    // Colours 0 to 14 go to GIF entries 1 to 15. Adding 31 before dividing by 63 rounds to the
    // nearest 8-bit value: 37 becomes 9466 / 63 = 150, which scales back to 37.06.
    for (int i = 0; i < 15; ++i)
        for (int k = 0; k < 3; ++k)
            gif.Colours[(i + 1) * 3 + k] = static_cast<uint8_t>((colours[i][k] * 255 + 31) / 63);
    // Index 0 turns up at pixels 0, 16, 32 and 48, so the see-through colour really occurs in the
    // picture.
    for (int p = 0; p < 60; ++p) gif.Pixels.push_back(static_cast<uint8_t>(p % 16));
    ASSERT_TRUE(write_gif(path("a.gif"), gif));
    TestPng png;
    png.Width = 15;
    png.Height = 2;
    png.ColourType = 6;
    for (int p = 0; p < 30; ++p) {
        const std::array<uint8_t, 3>& c = colours[15 + p % 15];
        for (int k = 0; k < 3; ++k)
            png.Samples.push_back(static_cast<uint16_t>((c[k] * 255 + 31) / 63));
        png.Samples.push_back(p < 15 ? 255 : 0);
        // Alpha has just been pushed, so the second sample from the end is blue. No opaque pixel
        // has a blue of 63, as 6-bit 15 gives 61 and 16 gives 65.
        if (p >= 15) png.Samples[png.Samples.size() - 2] = 63; // see-through: left out
    }
    ASSERT_TRUE(write_png(path("b.png"), png));

    RunResult r = run_program(MKPALETTE, {"--from", "a.gif", "b.png", "ART.PAL"}, Dir);
    ASSERT_EQ(r.ExitCode, 0) << r.Output;
    EXPECT_EQ(r.Output, "");
    std::vector<uint8_t> p = read_file(path("ART.PAL"));
    ASSERT_EQ(p.size(), 4864u);
    for (int i = 0; i < 16; ++i)
        for (int k = 0; k < 3; ++k) EXPECT_EQ(p[i * 3 + k], Standard[i][k]) << i;
    EXPECT_EQ(std::vector<uint8_t>(p.begin() + 48, p.begin() + 51),
              (std::vector<uint8_t>{0, 0, 0}));
    for (const auto& c : colours) {
        bool found = false;
        for (int j = 17; j < 256 && !found; ++j)
            found = std::equal(c.begin(), c.end(), p.begin() + j * 3);
        EXPECT_TRUE(found) << int(c[0]) << "," << int(c[1]) << "," << int(c[2]);
    }
    check_shades(p, 14.0, 3.0);
    for (int i = 0; i < 768; ++i) ASSERT_LE(p[i], 63) << i;
}

TEST_F(FitDir, PhotoLikeArtKeepsItsColoursBetterThanTheSharedPalette) {
    std::mt19937 rng(17);
    std::vector<std::vector<uint16_t>> rgb;
    for (int n = 0; n < 2; ++n) {
        TestPng png;
        png.Width = 120;
        png.Height = 90;
        for (int y = 0; y < png.Height; ++y)
            for (int x = 0; x < png.Width; ++x) {
                // One grain of -4 to 4 shifts all three parts alike. With it red stays within 66
                // to 234, green within 26 to 154 and blue within 26 to 214.
                double grain = static_cast<double>(rng() % 9) - 4.0;
                double v[3] = {150 + 80 * std::sin(x * 0.05 + n + std::sin(y * 0.04) * 2) + grain,
                               90 + 60 * std::cos(y * 0.06 - x * 0.02 + n) + grain,
                               120 + 90 * std::sin((x + 2 * y) * 0.02 - n) + grain};
                for (double c : v)
                    png.Samples.push_back(
                        static_cast<uint16_t>(std::clamp(std::lround(c), 0L, 255L)));
            }
        rgb.push_back(png.Samples);
        ASSERT_TRUE(write_png(path("art" + std::to_string(n) + ".png"), png));
    }
    RunResult r = run_program(MKPALETTE, {"--from", "art0.png", "art1.png", "ART.PAL"}, Dir);
    ASSERT_EQ(r.ExitCode, 0) << r.Output;
    std::vector<uint8_t> fitted = read_file(path("ART.PAL")), shared = built_palette();
    check_shades(fitted, 14.0, 3.0);
    for (int level : {0, 5, 10, 15}) {
        double ours = mean_error(fitted, rgb, level), theirs = mean_error(shared, rgb, level);
        std::printf("level %2d: mean error %.2f fitted, %.2f shared\n", level, ours, theirs);
        // At full light the fitted palette must cut the error by more than 40 percent: against 3.0
        // shared it needs less than 1.8. Darker levels need only a lower value, as their colours
        // lie closer together.
        EXPECT_LT(ours, level == 0 ? theirs * 0.6 : theirs) << "level " << level;
    }
}

TEST_F(FitDir, PicturesThatCannotBeUsed) {
    TestGif gif = noise_gif(4, 4, 8, 3);
    ASSERT_TRUE(write_gif(path("ok.gif"), gif));
    write_file(path("bad.gif"), {'G', 'I', 'F', '8', '9', 'a'});
    TestGif clear;
    clear.Width = clear.Height = 2;
    clear.Colours.assign(768, 9);
    clear.Pixels.assign(4, 0); // only colour 0: nothing opaque
    ASSERT_TRUE(write_gif(path("clear.gif"), clear));
    // The last name is the palette to write. A picture in that place is refused, and a single name
    // after --from leaves no picture to read, which brings the usage text.
    struct Case {
        std::vector<std::string> Args;
        const char* Message;
    } cases[] = {
        {{"--from", "ok.gif", "gone.png", "OUT.PAL"},
         "mkpalette: cannot read gone.png: No such file or directory\n"},
        {{"--from", "bad.gif", "OUT.PAL"},
         "mkpalette: cannot use GIF file bad.gif: picture data end early\n"},
        {{"--from", "clear.gif", "OUT.PAL"}, "mkpalette: the pictures have no opaque pixel\n"},
        {{"--from", "ok.gif", "clear.gif"},
         "mkpalette: clear.gif is a picture; name the palette file last\n"},
        {{"--from", "OUT.PAL"},
         "Usage: mkpalette PALETTE.PAL\n       mkpalette --from PICTURE... PALETTE.PAL\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Message);
        RunResult r = run_program(MKPALETTE, c.Args, Dir);
        EXPECT_EQ(r.ExitCode, 1);
        EXPECT_EQ(r.Output, c.Message);
        EXPECT_FALSE(file_exists(path("OUT.PAL")));
    }
}

} // namespace
