// --preview: the textures drawn through the palette and its shade tables, as the engine
// shows them, in an ordinary RGB PNG.
#include <gtest/gtest.h>

#include "fixtures.h"
#include "pngfile.h"

namespace {

// The layout the guide describes: a margin of 4 around everything, frames 4 apart,
// levels 0, 5, 10 and 15 one below the other 4 apart, 16 frames to a line, textures 12
// apart.
constexpr int MARGIN = 4, GAP = 4, BAND_GAP = 12;
// Shade levels of the bands from top to bottom; the tests count bands by l and take the level from
// here.
const int Levels[4] = {0, 5, 10, 15};

// The tools run on a made-up palette instead of the built one, so that a preview's colours can be
// foretold exactly. picture writes a GIF that maps to known entries, a tool bakes it and draws the
// preview, preview decodes that, and the tests compare its pixels with what shown works out from
// the texels.
struct PreviewDir : ::testing::Test {
    std::string Dir;
    std::vector<uint8_t> Palette;
    void SetUp() override {
        Dir = make_temp_dir();
        ASSERT_FALSE(Dir.empty());
        // Colours 16 + i: i spread over the cube. Shade table L moves entry c to
        // 16 + (c - 16 + 7 L) mod 240, so that every level shows other colours.
        Palette.assign(4864, 0);
        // j % 64 and j / 4 together are different for all 240 entries, so a colour taken from an
        // entry has no second exact match. Entry 100 becomes 36, 60, 25.
        for (int j = 16; j < 256; ++j) {
            Palette[j * 3] = static_cast<uint8_t>(j % 64);
            Palette[j * 3 + 1] = static_cast<uint8_t>((j * 7) % 64);
            Palette[j * 3 + 2] = static_cast<uint8_t>((j / 4) % 64);
        }
        // Level 5 moves entry 26 to 16 + (10 + 35) = 61, and level 10 wraps entry 250 round to 16
        // + 304 % 240 = 80. Level 0 changes nothing.
        for (int level = 0; level < 16; ++level)
            for (int c = 0; c < 256; ++c)
                Palette[768 + 256 * level + c] =
                    static_cast<uint8_t>(c < 16 ? c : 16 + (c - 16 + 7 * level) % 240);
        write_file(path("PALETTE.PAL"), Palette);
    }
    void TearDown() override { remove_tree(Dir); }
    std::string path(const std::string& name) const { return Dir + "/" + name; }

    // A GIF whose colour i is palette entry 16 + i exactly (so it maps there).
    void picture(const std::string& name, int w, int h, int first) {
        TestGif gif;
        gif.Width = w;
        gif.Height = h;
        gif.Colours.assign(768, 0);
        // The shift brings 6-bit parts to 8 bits, 36 to 144. Colour 0 is skipped, as it marks
        // see-through pixels.
        for (int i = 1; i < 240; ++i)
            for (int k = 0; k < 3; ++k)
                gif.Colours[i * 3 + k] = static_cast<uint8_t>(Palette[(16 + i) * 3 + k] << 2);
        // The pixel at column 1, row 0 is see-through in each picture. For the rest, first + x + 3
        // * y has to stay within 1 to 239; the largest value the tests reach is 115.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                gif.Pixels.push_back(
                    static_cast<uint8_t>((x == 1 && y == 0) ? 0 : first + x + 3 * y));
        ASSERT_TRUE(write_gif(path(name), gif));
    }

    PngImage preview(const std::string& name) {
        std::vector<uint8_t> bytes = read_file(path(name));
        PngImage image;
        std::string reason;
        EXPECT_TRUE(png_decode(bytes.data(), bytes.size(), 1 << 24, 1 << 16, &image, &reason))
            << reason;
        EXPECT_FALSE(image.Indexed);
        return image;
    }

    // What the preview shows for texel v at level L (L < 0: no shade table).
    std::vector<uint8_t> shown(int v, int level, int x, int y) const {
        // See-through texels bypass the shade table. The squares are 4 pixels wide and counted
        // from the frame's own corner, because x and y are positions in the frame: 0,0 gives 96
        // and 4,0 gives 150.
        if (v == 0) {
            uint8_t g = ((x / 4 + y / 4) & 1) ? 150 : 96;
            return {g, g, g};
        }
        int c = level < 0 ? v : Palette[768 + 256 * level + v];
        std::vector<uint8_t> rgb;
        // Rounds to the nearest 8-bit value, so that 63 becomes 255 and 36 becomes 146, unlike the
        // shift in picture, which gives 144.
        for (int k = 0; k < 3; ++k)
            rgb.push_back(static_cast<uint8_t>((Palette[c * 3 + k] * 255 + 31) / 63));
        return rgb;
    }
};

// The decoded image has four bytes per pixel, row by row; the fourth is left out of the
// comparison.
std::vector<uint8_t> pixel(const PngImage& image, int x, int y) {
    size_t at = (static_cast<size_t>(y) * image.Width + x) * 4;
    return {image.Pixels[at], image.Pixels[at + 1], image.Pixels[at + 2]};
}

TEST_F(PreviewDir, PicbakeShowsTheTextureAtEachLevel) {
    picture("wall.gif", 5, 3, 10);
    RunResult r = run_program(PICBAKE, {"--preview", "wall-preview.png", "wall.gif"}, Dir);
    ASSERT_EQ(r.ExitCode, 0) << r.Output;
    EXPECT_EQ(r.Output, "");
    std::vector<uint8_t> t = read_file(path("WALL.TEX"));
    ASSERT_EQ(t.size(), 64u + 15);
    PngImage image = preview("wall-preview.png");
    ASSERT_EQ(image.Width, MARGIN + 5 + MARGIN);
    ASSERT_EQ(image.Height, MARGIN + 4 * (3 + GAP) - GAP + MARGIN);
    for (int l = 0; l < 4; ++l)
        for (int x = 0; x < 5; ++x)
            for (int y = 0; y < 3; ++y) {
                // A texture stores its texels column by column, 3 to a column here, while the
                // image runs by rows.
                int v = t[64 + x * 3 + y];
                ASSERT_EQ(pixel(image, MARGIN + x, MARGIN + l * (3 + GAP) + y),
                          shown(v, Levels[l], x, y))
                    << "level " << Levels[l] << " at " << x << "," << y;
            }
    EXPECT_EQ(t[64 + 3], 0); // column 1, row 0 is see-through: the checkerboard
    EXPECT_EQ(pixel(image, 0, 0), (std::vector<uint8_t>{24, 24, 32}));
    EXPECT_EQ(pixel(image, MARGIN, MARGIN + 3), (std::vector<uint8_t>{24, 24, 32}));

    // A palette without shade tables shows level 0 in its own colours only.
    write_file(path("PALETTE.PAL"), std::vector<uint8_t>(Palette.begin(), Palette.begin() + 768));
    // The option is also taken with an equals sign. t can still serve, as the shortened palette
    // has the same colours.
    r = run_program(PICBAKE, {"--preview=flat.png", "wall.gif"}, Dir);
    ASSERT_EQ(r.ExitCode, 0) << r.Output;
    image = preview("flat.png");
    ASSERT_EQ(image.Height, MARGIN + 3 + MARGIN);
    for (int x = 0; x < 5; ++x)
        for (int y = 0; y < 3; ++y)
            ASSERT_EQ(pixel(image, MARGIN + x, MARGIN + y), shown(t[64 + x * 3 + y], -1, x, y));
}

TEST_F(PreviewDir, FlipreelShowsTheFramesTheEngineShows) {
    // The pictures start 30 colours apart and span at most 5, so no frame can pass for another.
    for (int i = 0; i < 4; ++i) picture("f" + std::to_string(i) + ".gif", 3, 2, 20 + 30 * i);
    struct Case {
        const char* List;
        // What the list's first number leads to: 2 shows two of four pictures, 0 still shows one,
        // and 20 repeats the last picture until twenty frames are there.
        std::vector<int> Shown; // pictures of the frames shown
    } cases[] = {
        {"3 1 8 f0.gif f1.gif f2.gif", {0, 1, 2}},
        {"2 2 8 f0.gif f1.gif f2.gif f3.gif", {0, 1}}, // four written, two shown
        {"0 4 8 f3.gif f1.gif", {3}},
        {"20 1 8 f0.gif f1.gif f2.gif f3.gif",
         {0, 1, 2, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.List);
        std::string list = c.List;
        write_file(path("reel.lst"), std::vector<uint8_t>(list.begin(), list.end()));
        RunResult r = run_program(FLIPREEL, {"reel.lst", "--preview", "reel.png"}, Dir);
        ASSERT_EQ(r.ExitCode, 0) << r.Output;
        PngImage image = preview("reel.png");
        int frames = static_cast<int>(c.Shown.size());
        // Twenty frames fill a line of 16 and begin a second one, (20 + 15) / 16 = 2, which makes
        // the image 116 by 52.
        int across = std::min(frames, 16), lines = (frames + 15) / 16;
        ASSERT_EQ(image.Width, MARGIN + across * (3 + GAP) - GAP + MARGIN);
        ASSERT_EQ(image.Height, MARGIN + lines * 4 * (2 + GAP) - GAP + MARGIN);
        std::vector<uint8_t> t = read_file(path("REEL.TEX"));
        for (int f = 0; f < frames; ++f)
            for (int l = 0; l < 4; ++l) {
                // Four bands belong to a line of frames: frame 17 at band 2 lies at left 4 + 7 =
                // 11 and top 4 + (4 + 2) * 6 = 40.
                int left = MARGIN + (f % 16) * (3 + GAP);
                int top = MARGIN + ((f / 16) * 4 + l) * (2 + GAP);
                for (int x = 0; x < 3; ++x)
                    for (int y = 0; y < 2; ++y) {
                        int v = t[64 + f * 6 + x * 2 + y];
                        ASSERT_EQ(v, x == 1 && y == 0 ? 0 : 16 + 20 + 30 * c.Shown[f] + x + 3 * y);
                        ASSERT_EQ(pixel(image, left + x, top + y), shown(v, Levels[l], x, y))
                            << "frame " << f << ", level " << Levels[l];
                    }
            }
    }
}

TEST_F(PreviewDir, ABatchStacksItsTextures) {
    picture("a.gif", 4, 2, 5);
    picture("b.gif", 7, 5, 50);
    RunResult r =
        run_program(PICBAKE, {"a.gif", "gone.gif", "b.gif", "--preview", "both.png"}, Dir);
    // The missing picture makes the exit code 1, yet the other two are baked and drawn without a
    // gap for it.
    EXPECT_EQ(r.ExitCode, 1);
    EXPECT_EQ(r.Output, "Cannot use GIF file GONE.GIF: file not found!\n");
    PngImage image = preview("both.png");
    ASSERT_EQ(image.Width, MARGIN + 7 + MARGIN);
    // The first texture ends after its fourth band at 24, and 12 more make 36.
    int second = MARGIN + 4 * (2 + GAP) - GAP + BAND_GAP;
    ASSERT_EQ(image.Height, second + 4 * (5 + GAP) - GAP + MARGIN);
    std::vector<uint8_t> a = read_file(path("A.TEX")), b = read_file(path("B.TEX"));
    EXPECT_EQ(pixel(image, MARGIN + 3, MARGIN + 1), shown(a[64 + 3 * 2 + 1], 0, 3, 1));
    EXPECT_EQ(pixel(image, MARGIN + 4, MARGIN + 1), (std::vector<uint8_t>{24, 24, 32}));
    for (int l = 0; l < 4; ++l)
        EXPECT_EQ(pixel(image, MARGIN + 6, second + l * (5 + GAP) + 4),
                  shown(b[64 + 6 * 5 + 4], Levels[l], 6, 4));
}

TEST_F(PreviewDir, APreviewThatCannotBeWritten) {
    picture("a.gif", 4, 2, 5);
    std::vector<uint8_t> gif = read_file(path("a.gif"));
    // It may not replace one of the pictures; nothing is written then.
    RunResult r = run_program(PICBAKE, {"--preview", "a.gif", "a.gif"}, Dir);
    EXPECT_EQ(r.ExitCode, 1);
    EXPECT_EQ(r.Output, "Cannot save to PNG file a.gif: it is one of the pictures!\n");
    EXPECT_EQ(read_file(path("a.gif")), gif);
    EXPECT_FALSE(file_exists(path("A.TEX")));
    write_file(path("reel.lst"), {'1', ' ', '1', ' ', '0', ' ', 'a', '.', 'g', 'i', 'f'});
    r = run_program(FLIPREEL, {"--preview", "a.gif", "reel.lst"}, Dir);
    EXPECT_EQ(r.ExitCode, 1);
    EXPECT_EQ(r.Output, "Cannot save to PNG file a.gif: it is one of the pictures!\n");
    EXPECT_EQ(read_file(path("a.gif")), gif);
    // Nor the texture being made, nor the list: the tools would report success over a
    // texture or a list turned into a PNG.
    struct Case {
        const char* Program;
        std::vector<std::string> Args;
        const char* Output;
    } cases[] = {
        {PICBAKE, {"--preview", "A.TEX", "a.gif"}, "A.TEX: it is one of the textures"},
        {PICBAKE, {"a.gif", "--preview", "./A.TEX"}, "./A.TEX: it is one of the textures"},
        {FLIPREEL, {"--preview", "REEL.TEX", "reel.lst"}, "REEL.TEX: it is the texture"},
        {FLIPREEL, {"reel.lst", "OUT.TEX", "--preview", "OUT.TEX"}, "OUT.TEX: it is the texture"},
        {FLIPREEL, {"--preview", "reel.lst", "reel.lst"}, "reel.lst: it is the list file"},
        {FLIPREEL, {"--preview", "a.gif", "a.gif"}, "a.gif: it is one of the pictures"},
    };
    const std::vector<uint8_t> list = read_file(path("reel.lst"));
    std::remove(path("REEL.TEX").c_str()); // made before its preview was refused
    for (const Case& c : cases) {
        r = run_program(c.Program, c.Args, Dir);
        EXPECT_EQ(r.ExitCode, 1) << c.Output;
        EXPECT_EQ(r.Output, std::string("Cannot save to PNG file ") + c.Output + "!\n");
        // None of the three names may exist after any case, so a texture left by one would fail
        // the following ones too.
        for (const char* made : {"A.TEX", "REEL.TEX", "OUT.TEX"})
            EXPECT_FALSE(file_exists(path(made))) << c.Output << ": " << made;
    }
    EXPECT_EQ(read_file(path("reel.lst")), list);
    EXPECT_EQ(read_file(path("a.gif")), gif);

    // A place where no file can be made: the texture is still written.
    r = run_program(PICBAKE, {"--preview", "no/such/dir.png", "a.gif"}, Dir);
    EXPECT_EQ(r.ExitCode, 1);
    EXPECT_EQ(r.Output, "Cannot save to PNG file no/such/dir.png !\n");
    // Here the texture comes first and stays, although the failed preview makes the exit code 1.
    EXPECT_TRUE(file_exists(path("A.TEX")));
}

} // namespace
