// The matching options of picbake and flipreel: --match oklab picks the entry that
// looks nearest, --dither keeps the average colour of an area, and neither lets index 0
// into an opaque pixel.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "fixtures.h"

namespace {

// Runs the two texture tools as separate programs in a temporary directory and judges them by exit
// code, output and the textures they write. SetUp puts a copy of the real palette there, which a
// test may replace on disk while the Palette member keeps the original. A texture has 64 bytes of
// header and then one palette index per texel, column by column, whereas the pictures made here
// are stored row by row. The dithering test turns textures back into colours and compares them
// with the source after a blur.
struct MatchDir : ::testing::Test {
    std::string Dir;
    std::vector<uint8_t> Palette; // the palette file
    void SetUp() override {
        Dir = make_temp_dir();
        ASSERT_FALSE(Dir.empty());
        Palette = read_file(PALETTE_FILE);
        ASSERT_EQ(Palette.size(), 4864u);
        write_file(path("PALETTE.PAL"), Palette);
    }
    void TearDown() override { remove_tree(Dir); }
    std::string path(const std::string& name) const { return Dir + "/" + name; }

    // The texture that picbake makes of the picture with these options.
    std::vector<uint8_t> bake(const std::string& name, std::vector<std::string> options) {
        // The options come by value, so the name can be added behind them without changing the
        // caller's list.
        options.push_back(name);
        RunResult r = run_program(PICBAKE, options, Dir);
        EXPECT_EQ(r.ExitCode, 0) << name << ": " << r.Output;
        // A successful run must print nothing, so even a warning fails the test.
        EXPECT_EQ(r.Output, "");
        // The texture takes the name up to the first dot in capitals: c.png gives C.TEX. The cast
        // to unsigned char is needed because toupper is undefined for negative values.
        std::string out = name.substr(0, name.find('.'));
        for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        std::vector<uint8_t> t = read_file(path(out + ".TEX"));
        // Removing the texture keeps a later call for the same picture from reading an old result
        // if the tool wrote none.
        std::remove(path(out + ".TEX").c_str());
        return t;
    }
};

// 8-bit value that both ways of reading 8 bits as 6 (v >> 2 and rounding) take as v6.
uint16_t eight(int six) {
    // Adding 31 before dividing by 63 rounds to the nearest value: 12 gives 3091 / 63 = 49, and
    // both 49 >> 2 and rounding 49 * 63 / 255 lead back to 12.
    return static_cast<uint16_t>((six * 255 + 31) / 63);
}

TEST_F(MatchDir, OklabPicksTheEntryThatLooksNearest) {
    // Palettes of two colours (entry 16 is A, entry 17 is B, the rest repeat A) and a
    // colour whose nearest entry differs by the two distances, both worked out apart
    // from the tools (6-bit sRGB components).
    struct Case {
        const char* Name;
        int C[3], A[3], B[3];
        // In "dark blue" only the blue component differs, by 12 from A and by 16 from B, so the
        // plain distance takes A at 16, while oklab takes B at 17.
        int Rgb, Oklab; // the index each distance picks
    } cases[] = {
        {"dark blue", {0, 0, 12}, {0, 0, 0}, {0, 0, 28}, 16, 17},
        {"dark grey", {6, 6, 6}, {0, 0, 0}, {14, 14, 14}, 16, 17},
        {"yellow", {60, 60, 10}, {63, 63, 40}, {50, 40, 0}, 17, 16},
        {"teal", {5, 49, 55}, {14, 30, 63}, {23, 39, 37}, 16, 17},
        {"dark green", {4, 34, 1}, {0, 14, 3}, {19, 41, 20}, 16, 17},
        {"brown", {41, 22, 14}, {48, 38, 12}, {58, 5, 0}, 16, 17},
        {"violet", {38, 10, 53}, {43, 13, 56}, {36, 0, 54}, 16, 17},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        std::vector<uint8_t> pal(4864, 0);
        // Entries 0 to 15 stay black, which is also colour A of "dark blue". The expected 16 thus
        // shows that those entries are passed over, and that the first of several equal entries
        // wins.
        for (int j = 16; j < 256; ++j)
            for (int k = 0; k < 3; ++k)
                pal[j * 3 + k] = static_cast<uint8_t>(j == 17 ? c.B[k] : c.A[k]);
        // This replaces the copy that SetUp wrote, so the tool sees the palette of this case.
        write_file(path("PALETTE.PAL"), pal);
        // The colour as an RGB PNG, and as entry 1 of a GIF's table.
        TestPng png;
        png.Width = png.Height = 2;
        for (int p = 0; p < 4; ++p)
            for (int k = 0; k < 3; ++k) png.Samples.push_back(eight(c.C[k]));
        ASSERT_TRUE(write_png(path("c.png"), png));
        TestGif gif;
        gif.Width = gif.Height = 2;
        gif.Colours.assign(768, 0);
        // Entry 1 starts at offset 3. The pixels use it and not entry 0, because index 0 of a GIF
        // is taken as see-through.
        for (int k = 0; k < 3; ++k) gif.Colours[3 + k] = static_cast<uint8_t>(eight(c.C[k]));
        gif.Pixels.assign(4, 1);
        ASSERT_TRUE(write_gif(path("g.gif"), gif));
        for (const char* name : {"c.png", "g.gif"}) {
            SCOPED_TRACE(name);
            std::vector<uint8_t> plain = bake(name, {});
            // 64 bytes of header and 2 x 2 texels.
            ASSERT_EQ(plain.size(), 68u);
            EXPECT_EQ(plain[64], c.Rgb);
            // Naming rgb must give the same bytes as no option, which fixes it as the default. The
            // oklab call uses the form with "=", so both ways of giving a value are covered.
            EXPECT_EQ(bake(name, {"--match", "rgb"}), plain);
            std::vector<uint8_t> oklab = bake(name, {"--match=oklab"});
            ASSERT_EQ(oklab.size(), 68u);
            EXPECT_EQ(oklab[64], c.Oklab);
        }
    }
}

// The picture as the display shows it: each texel through the palette, 8-bit scale.
std::vector<double> shown(const std::vector<uint8_t>& texture, const std::vector<uint8_t>& pal,
                          int w, int h) {
    std::vector<double> out(static_cast<size_t>(w) * h * 3);
    // The texture is read by column and the result is written by row. With w = 240 and h = 200,
    // the texel at x = 2, y = 3 is byte 64 + 2 * 200 + 3 = 467 and becomes pixel 3 * 240 + 2 =
    // 722. The factor 255 / 63 brings 6-bit palette values to the scale of the source picture.
    for (int x = 0; x < w; ++x)
        for (int y = 0; y < h; ++y)
            for (int k = 0; k < 3; ++k)
                out[(static_cast<size_t>(y) * w + x) * 3 + k] =
                    pal[texture[64 + static_cast<size_t>(x) * h + y] * 3 + k] * 255.0 / 63.0;
    return out;
}

// A Gaussian blur (sigma 1.2) of an RGB picture, the edges repeated.
std::vector<double> blurred(const std::vector<double>& in, int w, int h) {
    // Four pixels are more than three sigma; the weight there is exp(-16 / 2.88), about 0.004 of
    // the middle one, so little is lost by stopping.
    const int r = 4;
    double kernel[2 * r + 1], sum = 0;
    for (int i = -r; i <= r; ++i) sum += kernel[i + r] = std::exp(-i * i / (2 * 1.2 * 1.2));
    // With weights that add up to 1, an area of one colour keeps its value.
    for (double& k : kernel) k /= sum;
    // A Gaussian can be split into a pass along the rows and one along the columns, 9 + 9 samples
    // for each value instead of 81. The second pass must read the result of the first, so a
    // separate buffer holds it.
    std::vector<double> across(in.size()), out(in.size());
    auto at = [&](int x, int y) { return (static_cast<size_t>(y) * w + x) * 3; };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int k = 0; k < 3; ++k) {
                double v = 0;
                // Positions outside the picture are clamped to its edge: at x = 1, the steps -4 to
                // -1 all read column 0.
                for (int i = -r; i <= r; ++i)
                    v += kernel[i + r] * in[at(std::clamp(x + i, 0, w - 1), y) + k];
                across[at(x, y) + k] = v;
            }
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int k = 0; k < 3; ++k) {
                double v = 0;
                for (int i = -r; i <= r; ++i)
                    v += kernel[i + r] * across[at(x, std::clamp(y + i, 0, h - 1)) + k];
                out[at(x, y) + k] = v;
            }
    return out;
}

// Root of the mean squared difference over all colour components, taken after both pictures are
// blurred. A dithered texel on its own may be further from the source than the nearest colour; the
// blur makes the error measure the average of an area instead.
double blurred_error(const std::vector<double>& a, const std::vector<double>& b, int w, int h) {
    std::vector<double> ba = blurred(a, w, h), bb = blurred(b, w, h);
    double sum = 0;
    for (size_t i = 0; i < ba.size(); ++i) sum += (ba[i] - bb[i]) * (ba[i] - bb[i]);
    return std::sqrt(sum / static_cast<double>(ba.size()));
}

// Pictures that nearest-colour mapping bands: a smooth gradient, and a photo-like one of
// soft shapes and fine grain.
TestPng smooth_picture(int w, int h, bool photo) {
    // The fixed seed gives the same grain in every run, so the error limits are tested on the same
    // pictures.
    std::mt19937 rng(7);
    TestPng png;
    png.Width = w;
    png.Height = h;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            double v[3];
            if (photo) {
                // One value from -6 to 6 for all three components, so the grain changes brightness
                // rather than hue. The cast comes before the subtraction because rng() % 13 is
                // unsigned and would wrap below zero.
                double grain = static_cast<double>(rng() % 13) - 6.0;
                v[0] = 130 + 70 * std::sin(x * 0.043 + std::sin(y * 0.031) * 2.0) + grain;
                v[1] = 110 + 50 * std::cos(y * 0.057 - x * 0.021) + grain;
                v[2] = 90 + 60 * std::sin((x + 2 * y) * 0.017) + grain;
            } else {
                // Dividing by w - 1 makes the last column reach the end value, here 40 + 160 =
                // 200. The width and height must therefore be greater than 1.
                v[0] = 40 + 160.0 * x / (w - 1);
                v[1] = 60 + 60.0 * y / (h - 1);
                v[2] = 150 - 90.0 * x / (w - 1);
            }
            for (double c : v)
                png.Samples.push_back(static_cast<uint16_t>(std::clamp(std::lround(c), 0L, 255L)));
        }
    return png;
}

// The samples are 8-bit RGB row by row, the same layout and scale that shown() returns, so the two
// can be compared value by value. A picture with an alpha sample would not fit.
std::vector<double> source_of(const TestPng& png) {
    return std::vector<double>(png.Samples.begin(), png.Samples.end());
}

TEST_F(MatchDir, DitheringKeepsTheColoursOfAreas) {
    const int w = 240, h = 200;
    for (bool photo : {false, true}) {
        SCOPED_TRACE(photo ? "photo-like" : "gradient");
        TestPng png = smooth_picture(w, h, photo);
        ASSERT_TRUE(write_png(path("pic.png"), png));
        std::vector<double> source = source_of(png);
        for (const char* metric : {"rgb", "oklab"}) {
            SCOPED_TRACE(metric);
            std::vector<uint8_t> nearest = bake("pic.png", {"--match", metric});
            std::vector<uint8_t> dithered = bake("pic.png", {"--match", metric, "--dither"});
            ASSERT_EQ(nearest.size(), 64u + w * h);
            ASSERT_EQ(dithered.size(), nearest.size());
            // Dithering may change texels but not the header.
            EXPECT_EQ(std::vector<uint8_t>(dithered.begin(), dithered.begin() + 64),
                      std::vector<uint8_t>(nearest.begin(), nearest.begin() + 64));
            double plain = blurred_error(shown(nearest, Palette, w, h), source, w, h);
            double spread = blurred_error(shown(dithered, Palette, w, h), source, w, h);
            std::printf("%s, %s: blurred error %.2f nearest, %.2f dithered\n",
                        photo ? "photo-like" : "gradient", metric, plain, spread);
            // Dithering has to remove more than a fifth of the error: if the nearest colours give
            // 5.00, the dithered texture must stay below 4.00.
            EXPECT_LT(spread, plain * 0.8);
            // These pictures have no see-through pixels, so neither index 0 nor the entries up to
            // 15 may appear.
            for (size_t i = 64; i < dithered.size(); ++i) ASSERT_GE(dithered[i], 16) << i;
        }
    }
}

TEST_F(MatchDir, DitheredIndexZeroOnlyWhereThePictureIsSeeThrough) {
    // RGBA: a see-through disc and stripes of alpha 127 (see-through) and 128 (opaque).
    const int w = 64, h = 48;
    TestPng png = smooth_picture(w, h, true);
    // Colour type 6 is RGBA in PNG. The picture is made with three samples per pixel, so Samples
    // is rebuilt below with an alpha value after each triple.
    png.ColourType = 6;
    std::vector<uint16_t> rgba;
    std::vector<bool> clear;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            size_t p = static_cast<size_t>(y) * w + x;
            // The disc is tested first and wins over the stripes: column 19 has 19 % 9 = 1, alpha
            // 128, but inside the disc it is 0. The values 127 and 128 lie on either side of the
            // limit that decides what is see-through.
            unsigned alpha = (x - 20) * (x - 20) + (y - 20) * (y - 20) < 100 ? 0
                             : x % 9 == 0                                    ? 127
                             : x % 9 == 1                                    ? 128
                                                                             : 255;
            for (int k = 0; k < 3; ++k) rgba.push_back(png.Samples[p * 3 + k]);
            rgba.push_back(static_cast<uint16_t>(alpha));
            clear.push_back(alpha < 128);
        }
    png.Samples = rgba;
    ASSERT_TRUE(write_png(path("cut.png"), png));

    // A GIF of smooth greys whose colour 0 and transparent colour 9 are see-through.
    TestGif gif;
    gif.Width = w;
    gif.Height = h;
    gif.Transparent = 9;
    for (int i = 0; i < 256; ++i)
        for (int k = 0; k < 3; ++k) gif.Colours.push_back(static_cast<uint8_t>(i));
    std::vector<bool> gif_clear;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int v = (x * 4 + y) % 256;
            // Every seventh column alternates between the colours 9 and 0, putting see-through
            // texels among opaque greys.
            if (x % 7 == 3) v = (y % 2) ? 0 : 9;
            gif.Pixels.push_back(static_cast<uint8_t>(v));
            // The mask follows the value, not the column, because the gradient reaches 0 and 9 by
            // itself too: x = 2, y = 1 gives 2 * 4 + 1 = 9.
            gif_clear.push_back(v == 0 || v == 9);
        }
    ASSERT_TRUE(write_gif(path("grey.gif"), gif));

    for (auto& [name, see_through] :
         {std::pair{"cut.png", clear}, std::pair{"grey.gif", gif_clear}})
        for (const char* metric : {"rgb", "oklab"}) {
            SCOPED_TRACE(std::string(name) + ", " + metric);
            std::vector<uint8_t> t = bake(name, {"--dither", "--match", metric});
            ASSERT_EQ(t.size(), 64u + w * h);
            for (int x = 0; x < w; ++x)
                for (int y = 0; y < h; ++y) {
                    uint8_t v = t[64 + static_cast<size_t>(x) * h + y];
                    // This holds in both directions: a see-through pixel must become 0, and an
                    // opaque one must not, even next to see-through ones. The mask is by row and
                    // the texture by column, hence the two ways of computing the offset.
                    ASSERT_EQ(v == 0, see_through[static_cast<size_t>(y) * w + x]) << x << "," << y;
                    if (v != 0) {
                        ASSERT_GE(v, 16);
                    }
                }
        }
}

TEST_F(MatchDir, FlipreelFramesMatchLikePicbake) {
    TestPng a = smooth_picture(40, 30, true), b = smooth_picture(40, 30, false);
    ASSERT_TRUE(write_png(path("a.png"), a));
    ASSERT_TRUE(write_png(path("b.png"), b));
    write_file(path("reel.lst"), std::vector<uint8_t>({'2', ' ', '1', ' ', '6', ' ', 'a', '.', 'p',
                                                       'n', 'g', ' ', 'b', '.', 'p', 'n', 'g'}));
    for (std::vector<std::string> options :
         {std::vector<std::string>{"--dither"}, std::vector<std::string>{"--match", "oklab"},
          std::vector<std::string>{"--dither", "--match", "oklab"}}) {
        // Both single textures are baked before the list name joins the options, since bake() adds
        // the picture name itself. The loop variable is a copy, so the added name does not reach
        // the next round.
        std::vector<uint8_t> want_a = bake("a.png", options), want_b = bake("b.png", options);
        options.push_back("reel.lst");
        RunResult r = run_program(FLIPREEL, options, Dir);
        ASSERT_EQ(r.ExitCode, 0) << r.Output;
        std::vector<uint8_t> t = read_file(path("REEL.TEX"));
        // Each frame has 40 * 30 = 1200 texels, so the second one starts at 64 + 1200 = 1264.
        ASSERT_EQ(t.size(), 64u + 2 * 1200);
        EXPECT_EQ(std::vector<uint8_t>(t.begin() + 64, t.begin() + 1264),
                  std::vector<uint8_t>(want_a.begin() + 64, want_a.end()));
        // The second frame must equal the picture baked alone, so dithering may not carry an error
        // over from the first frame. The headers are left out of the comparison.
        EXPECT_EQ(std::vector<uint8_t>(t.begin() + 1264, t.end()),
                  std::vector<uint8_t>(want_b.begin() + 64, want_b.end()));
    }
}

TEST_F(MatchDir, OptionMistakesAreRefused) {
    struct Case {
        std::vector<std::string> Args;
        const char* Message;
    } cases[] = {
        {{"--match", "lab", "a.gif"}, "Unknown colour match \"lab\" (rgb or oklab)!\n"},
        {{"a.gif", "--match"}, "Option --match needs a value!\n"},
        {{"--preview=", "a.gif"}, "Option --preview needs a file name!\n"},
        {{"--dither=yes", "a.gif"}, "Option --dither takes no value!\n"},
        {{"--fast", "a.gif"}, "Unknown option --fast!\n"},
    };
    // Both tools must give the same message. The directory has no a.gif, so an answer about the
    // option also shows that options are checked before files are opened.
    for (const Case& c : cases)
        for (const char* tool : {PICBAKE, FLIPREEL}) {
            RunResult r = run_program(tool, c.Args, Dir);
            EXPECT_EQ(r.ExitCode, 1) << c.Message;
            EXPECT_EQ(r.Output, c.Message);
        }
    // The palette from SetUp is still the one file, so a refused command has left neither a
    // texture nor a preview behind.
    EXPECT_EQ(list_dir(Dir), std::vector<std::string>{"PALETTE.PAL"});
    // After "--" everything is a name.
    RunResult r = run_program(PICBAKE, {"--", "--dither"}, Dir);
    EXPECT_EQ(r.ExitCode, 1);
    // Here --dither is treated like any other name: it is put in capitals and, having no
    // extension, gets .GIF.
    EXPECT_EQ(r.Output, "Cannot use GIF file --DITHER.GIF: file not found!\n");
    r = run_program(PICBAKE, {"--help"}, Dir);
    EXPECT_EQ(r.ExitCode, 0);
    EXPECT_NE(r.Output.find("--match oklab"), std::string::npos);
}

// --version and --help answer on standard output with exit code 0 and touch nothing,
// wherever they stand among the options; --version as a value or after "--" is a name.
TEST_F(MatchDir, HelpAndVersionAnswerAndWriteNothing) {
    struct Case {
        std::vector<std::string> Args;
        int Exit;
        // The version is joined to the text as adjacent string literals, so KORVANE_VERSION has to
        // be a string literal itself.
        const char* Picbake; // the output, or (ending in "...") how it begins
        const char* Flipreel;
    } cases[] = {
        {{"--version"}, 0, "picbake " KORVANE_VERSION "\n", "flipreel " KORVANE_VERSION "\n"},
        {{"--dither", "a.gif", "--version"},
         0,
         "picbake " KORVANE_VERSION "\n",
         "flipreel " KORVANE_VERSION "\n"},
        {{"--help"},
         0,
         "\nUsage:\n        PICBAKE [options] file.GIF|file.PNG ...",
         "\nUsage:\n        FLIPREEL [options] listfile|file.GIF [file.TEX]..."},
        {{"--preview", "--version", "a.gif"},
         1,
         "Cannot use GIF file A.GIF: file not found!\n",
         "Cannot open list file!\n"},
        {{"--", "--version"},
         1,
         "Cannot use GIF file --VERSION.GIF: file not found!\n",
         "Cannot open list file!\n"},
        {{"--version=2"},
         1,
         "Option --version takes no value!\n",
         "Option --version takes no value!\n"},
    };
    for (const Case& c : cases)
        for (bool picbake : {true, false}) {
            const std::string expected = picbake ? c.Picbake : c.Flipreel;
            SCOPED_TRACE(expected);
            RunResult r = run_program(picbake ? PICBAKE : FLIPREEL, c.Args, Dir);
            EXPECT_EQ(r.ExitCode, c.Exit);
            // An expected text ending in "..." is compared without those three characters and only
            // as a beginning, which lets the rest of the help text change freely. The size test
            // comes first because compare() throws if its start lies beyond the end.
            if (expected.size() > 3 && expected.compare(expected.size() - 3, 3, "...") == 0) {
                EXPECT_EQ(r.Output.substr(0, expected.size() - 3),
                          expected.substr(0, expected.size() - 3));
            } else {
                EXPECT_EQ(r.Output, expected);
            }
        }
    RunResult help = run_program(FLIPREEL, {"--help"}, Dir);
    EXPECT_NE(help.Output.find("\n  --version         the version\n"), std::string::npos);
    // In one case --version is the value of --preview, so this also shows that no preview file of
    // that name was made when the run failed.
    EXPECT_EQ(list_dir(Dir), std::vector<std::string>{"PALETTE.PAL"});
}

} // namespace
