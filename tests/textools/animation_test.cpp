// flipreel on animated GIFs: every frame as a viewer composes it, checked against the
// frames that ImageMagick composes of the same file, the rate from the first delay, and
// the files it refuses.
#include <gtest/gtest.h>

#include <random>

#include "fixtures.h"

namespace {

// Each test works in a fresh directory holding a copy of the palette, and the programs are run
// with that directory, so short file names are enough. A test writes GIFs with the fixtures'
// writers, runs the program and reads the texture back to check its header bytes and pixels.
struct AnimDir : ::testing::Test {
    std::string Dir;
    void SetUp() override {
        Dir = make_temp_dir();
        // A failed ASSERT in SetUp keeps the test body from running, so no test goes on without
        // its directory or with a palette of the wrong size.
        ASSERT_FALSE(Dir.empty());
        std::vector<uint8_t> palette = read_file(PALETTE_FILE);
        ASSERT_EQ(palette.size(), 4864u);
        write_file(path("PALETTE.PAL"), palette);
    }
    void TearDown() override { remove_tree(Dir); }
    std::string path(const std::string& name) const { return Dir + "/" + name; }

    // The frames (texture bytes after the header) that picbake makes of the frames
    // ImageMagick composes of the GIF, in order.
    std::vector<std::vector<uint8_t>> composed_elsewhere(const std::string& gif,
                                                         const std::vector<std::string>& options) {
        // -coalesce turns each image into the full screen as shown at that moment, and PNG32 keeps
        // the alpha, so see-through pixels reach picbake. The names are put between single quotes,
        // so neither may hold one.
        std::string command = "cd '" + Dir + "' && convert '" + gif +
                              "' -coalesce PNG32:im-%03d.png </dev/null >/dev/null 2>&1";
        EXPECT_EQ(std::system(command.c_str()), 0);
        std::vector<std::vector<uint8_t>> frames;
        // The first missing number ends the list. If convert fails, the list comes back short or
        // empty, and the caller's check of its size stops the test.
        for (int n = 0;; ++n) {
            char name[32];
            std::snprintf(name, sizeof(name), "im-%03d.png", n);
            if (!file_exists(path(name))) break;
            std::vector<std::string> args = options;
            args.push_back(name);
            RunResult r = run_program(PICBAKE, args, Dir);
            EXPECT_EQ(r.ExitCode, 0) << r.Output;
            char tex[32];
            // The texture's name is derived from the picture's in capitals: im-000.png gives
            // IM-000.TEX.
            std::snprintf(tex, sizeof(tex), "IM-%03d.TEX", n);
            std::vector<uint8_t> t = read_file(path(tex));
            // A texture of 64 bytes or fewer gives an empty frame, so the iterator never starts
            // past the end.
            frames.emplace_back(t.size() > 64 ? t.begin() + 64 : t.end(), t.end());
            // The directory serves several animations in turn. Left behind, im-004.png to
            // im-006.png of the seven-frame case would be counted as frames of the four-frame case
            // after it.
            std::remove(path(name).c_str());
            std::remove(path(tex).c_str());
        }
        return frames;
    }
};

// 256 colours of three bytes each; the cast keeps the low eight bits of each random number.
std::vector<uint8_t> random_colours(std::mt19937& rng) {
    std::vector<uint8_t> colours(768);
    for (uint8_t& c : colours) c = static_cast<uint8_t>(rng());
    return colours;
}

// Transparent is a colour index, or -1 for none. The pictures depend on the generator's state, so
// adding or moving a call changes those made after it from the same seed.
TestFrame random_frame(std::mt19937& rng, int left, int top, int w, int h, int disposal,
                       int transparent) {
    TestFrame f;
    f.Left = left;
    f.Top = top;
    f.Width = w;
    f.Height = h;
    f.Disposal = disposal;
    f.Delay = 10;
    f.Transparent = transparent;
    // With a transparent index below 40, a pixel takes it in one of six cases, and now and then
    // from the second draw too: 1/6 + 5/6 x 1/40, about 19 in 100.
    for (int i = 0; i < w * h; ++i) {
        // Runs of a few colours, some of them the transparent one.
        uint8_t v =
            static_cast<uint8_t>(rng() % 6 == 0 && transparent >= 0 ? transparent : rng() % 40);
        f.Pixels.push_back(v);
    }
    return f;
}

// The reference takes a separate road: ImageMagick composes the frames and picbake converts each
// as a still picture. Both programs get the same options, so a difference points to the composing
// and not to the choice of colours.
TEST_F(AnimDir, FramesAreComposedAsAViewerShowsThem) {
    if (!have_convert()) GTEST_SKIP() << "ImageMagick's convert is not installed";
    std::mt19937 rng(3);
    struct Case {
        const char* Name;
        TestAnimation Gif;
    };
    std::vector<Case> cases;
    {
        // Every disposal method, offsets, transparency, a local table, an interlaced image.
        TestAnimation a;
        a.Width = 24;
        a.Height = 16;
        a.Colours = random_colours(rng);
        a.Frames.push_back(random_frame(rng, 0, 0, 24, 16, 1, -1));
        a.Frames.push_back(random_frame(rng, 3, 2, 10, 6, 2, 5));
        // Disposal 3 puts back what stood there before this image, so the fourth image goes over
        // the first one with the second's 10 x 6 area cleared.
        a.Frames.push_back(random_frame(rng, 12, 5, 8, 8, 3, 7));
        a.Frames.back().Colours = random_colours(rng);
        a.Frames.push_back(random_frame(rng, 1, 9, 6, 4, 0, 2));
        a.Frames.push_back(random_frame(rng, 4, 1, 16, 12, 3, 3));
        a.Frames.back().Interlaced = true;
        a.Frames.push_back(random_frame(rng, 0, 0, 5, 5, 2, -1));
        a.Frames.push_back(random_frame(rng, 2, 2, 20, 12, 1, 4));
        cases.push_back({"disposals", a});
    }
    {
        // A first image smaller than the screen over nothing: the rest is see-through; it
        // is cleared away (2), then a restore to previous (3) over the empty screen.
        TestAnimation a;
        a.Width = 20;
        a.Height = 12;
        a.Colours = random_colours(rng);
        a.Background = 9;
        a.Frames.push_back(random_frame(rng, 5, 3, 8, 6, 2, 1));
        a.Frames.push_back(random_frame(rng, 10, 6, 10, 6, 3, -1));
        a.Frames.push_back(random_frame(rng, 0, 0, 7, 12, 1, 2));
        a.Frames.push_back(random_frame(rng, 8, 0, 12, 12, 0, -1));
        // Without a control block the file has no place for this image's delay or disposal.
        a.Frames.back().Control = false;
        cases.push_back({"partial frames", a});
    }
    {
        // Only local tables; disposal values beyond 3 act as 1.
        TestAnimation a;
        a.Width = 16;
        a.Height = 16;
        for (int n = 0; n < 4; ++n) {
            // Only the second image has disposal 5. The last one starts at column 9 and is 9 wide,
            // so its last two columns fall outside the 16-wide screen and must be cut off.
            a.Frames.push_back(random_frame(rng, n * 3, n * 2, 9, 9, n == 1 ? 5 : 1, n));
            a.Frames.back().Colours = random_colours(rng);
        }
        cases.push_back({"local tables", a});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        ASSERT_TRUE(write_animated_gif(path("anim.gif"), c.Gif));
        for (std::vector<std::string> options :
             {std::vector<std::string>{},
              std::vector<std::string>{"--dither", "--match", "oklab"}}) {
            SCOPED_TRACE(options.empty() ? "plain" : "dithered");
            std::vector<std::vector<uint8_t>> want = composed_elsewhere("anim.gif", options);
            ASSERT_EQ(want.size(), c.Gif.Frames.size());
            std::vector<std::string> args = options;
            args.push_back("anim.gif");
            RunResult r = run_program(FLIPREEL, args, Dir);
            ASSERT_EQ(r.ExitCode, 0) << r.Output;
            EXPECT_EQ(r.Output, "");
            std::vector<uint8_t> t = read_file(path("ANIM.TEX"));
            // Each stored frame has the size of the screen, however small its image: 24 x 16 is
            // 384 bytes, so seven frames and the header make 2752.
            size_t frame = static_cast<size_t>(c.Gif.Width) * c.Gif.Height;
            ASSERT_EQ(t.size(), 64 + frame * want.size());
            // Height and width are 16-bit values, low byte first.
            EXPECT_EQ(t[4] | (t[5] << 8), c.Gif.Height);
            EXPECT_EQ(t[6] | (t[7] << 8), c.Gif.Width);
            // The frame count is a single byte, so it can't go beyond 255.
            EXPECT_EQ(t[10], want.size());
            EXPECT_EQ(t[11], 10);
            for (size_t n = 0; n < want.size(); ++n)
                EXPECT_EQ(std::vector<uint8_t>(t.begin() + 64 + static_cast<long>(n * frame),
                                               t.begin() + 64 + static_cast<long>((n + 1) * frame)),
                          want[n])
                    << "frame " << n;
        }
    }
}

// The rate is 100 / delay rounded to the nearest whole number, halves up, and at least 1: 8 gives
// 12.5 and so 13, 500 gives 0.2 and so 1. Delays of 0 and 1, or no control block, give 10.
TEST_F(AnimDir, RateFromTheFirstDelay) {
    struct Case {
        int Delay; // hundredths of a second; -1 for no graphic control block
        int Fps;
    } cases[] = {{0, 10},  {1, 10}, {2, 50}, {3, 33}, {4, 25},  {7, 14},  {8, 13},
                 {10, 10}, {25, 4}, {30, 3}, {67, 1}, {100, 1}, {500, 1}, {-1, 10}};
    std::mt19937 rng(9);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Delay);
        TestAnimation a;
        a.Width = a.Height = 4;
        a.Colours = random_colours(rng);
        for (int n = 0; n < 3; ++n) {
            a.Frames.push_back(random_frame(rng, 0, 0, 4, 4, 1, -1));
            a.Frames.back().Delay = n == 0 ? std::max(c.Delay, 0) : 40; // only the first counts
            // For -1 only the first image lacks its block. The later ones keep theirs with a delay
            // of 40, so taking the rate from the first block found would not give 10.
            a.Frames.back().Control = c.Delay >= 0 || n > 0;
        }
        ASSERT_TRUE(write_animated_gif(path("t.gif"), a));
        RunResult r = run_program(FLIPREEL, {"t.gif", "out.tex"}, Dir);
        ASSERT_EQ(r.ExitCode, 0) << r.Output;
        std::vector<uint8_t> t = read_file(path("out.tex"));
        ASSERT_EQ(t.size(), 64u + 3 * 16);
        EXPECT_EQ(t[10], 3);
        EXPECT_EQ(t[11], c.Fps);
    }
}

// Limits are tried from both sides: 256 frames are refused and 255 taken, a cut picture is refused
// and a missing trailer taken. A refusal must also leave an existing texture as it was.
TEST_F(AnimDir, FilesThatCannotBeUsed) {
    std::mt19937 rng(5);
    TestAnimation good;
    good.Width = 10;
    good.Height = 8;
    good.Colours = random_colours(rng);
    for (int n = 0; n < 3; ++n) good.Frames.push_back(random_frame(rng, 0, 0, 10, 8, 1, -1));
    ASSERT_TRUE(write_animated_gif(path("good.gif"), good));
    std::vector<uint8_t> bytes = read_file(path("good.gif"));

    // Cut inside the third image's data; cut after the last image (no trailer) is fine.
    write_file(path("CUT.GIF"), std::vector<uint8_t>(bytes.begin(), bytes.end() - 12));
    write_file(path("NOEND.GIF"), std::vector<uint8_t>(bytes.begin(), bytes.end() - 1));
    TestAnimation many = good;
    many.Frames.assign(256, random_frame(rng, 0, 0, 10, 8, 1, -1));
    ASSERT_TRUE(write_animated_gif(path("MANY.GIF"), many));
    many.Frames.resize(255);
    ASSERT_TRUE(write_animated_gif(path("MOST.GIF"), many));
    TestAnimation big = good;
    // 320 x 201 is 64320 pixels, one row over the limit; the images stay 10 x 8, so only the
    // screen is too large.
    big.Width = 320;
    big.Height = 201;
    ASSERT_TRUE(write_animated_gif(path("BIG.GIF"), big));
    TestAnimation huge = good;
    // Here the screen stays 10 x 8 and one image alone has 80000 pixels, so the limit holds for
    // each image too. Messages count frames from 1, so index 1 is frame 2.
    huge.Frames[1] = random_frame(rng, 0, 0, 400, 200, 1, -1);
    ASSERT_TRUE(write_animated_gif(path("HUGE.GIF"), huge));
    TestAnimation empty = good;
    // The first image's offset counts towards the extent: 2 + 10 by 1 + 8 makes a screen of 12 x
    // 9, or 108 bytes a frame.
    empty.Width = empty.Height = 0;
    empty.Frames[0].Left = 2;
    empty.Frames[0].Top = 1; // a screen of 0 x 0 takes the first image's extent
    ASSERT_TRUE(write_animated_gif(path("ZERO.GIF"), empty));

    write_file(path("ANIM.TEX"), {'o', 'l', 'd'});
    struct Case {
        const char* Name;
        const char* Message;
    } cases[] = {
        {"CUT.GIF", "Cannot use GIF file CUT.GIF: frame 3: picture data end early!\n"},
        {"MANY.GIF", "Cannot use GIF file MANY.GIF: more than 255 frames!\n"},
        {"BIG.GIF", "Cannot use GIF file BIG.GIF: 320 x 201 is more than 64000 pixels!\n"},
        {"HUGE.GIF", "Cannot use GIF file HUGE.GIF: frame 2 is 400 x 200, more than 64000 "
                     "pixels!\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        RunResult r = run_program(FLIPREEL, {c.Name, "ANIM.TEX"}, Dir);
        EXPECT_EQ(r.ExitCode, 1);
        EXPECT_EQ(r.Output, c.Message);
        // Checked after every refusal. CUT.GIF fails only at its third frame, so two good frames
        // must not have replaced the old texture by then.
        EXPECT_EQ(read_file(path("ANIM.TEX")), (std::vector<uint8_t>{'o', 'l', 'd'}));
    }

    // The name is given in small letters although the file's is in capitals, and the run must
    // still find it.
    RunResult r = run_program(FLIPREEL, {"noend.gif"}, Dir);
    EXPECT_EQ(r.ExitCode, 0) << r.Output;
    EXPECT_EQ(read_file(path("NOEND.TEX")).size(), 64u + 3 * 80);
    r = run_program(FLIPREEL, {"most.gif"}, Dir);
    EXPECT_EQ(r.ExitCode, 0) << r.Output;
    std::vector<uint8_t> t = read_file(path("MOST.TEX"));
    ASSERT_EQ(t.size(), 64u + 255 * 80);
    EXPECT_EQ(t[10], 255);
    r = run_program(FLIPREEL, {"zero.gif"}, Dir);
    EXPECT_EQ(r.ExitCode, 0) << r.Output;
    t = read_file(path("ZERO.TEX"));
    ASSERT_EQ(t.size(), 64u + 3 * 12 * 9);
    EXPECT_EQ(t[4], 9);
    EXPECT_EQ(t[6], 12);
    EXPECT_EQ(t[64], 0); // left of the first image: see-through

    // The texture may not overwrite the GIF.
    write_file(path("self.tex"), bytes);
    // With no output named, the texture's name comes from the source's, which here already ends in
    // .tex, so the two are the same file.
    r = run_program(FLIPREEL, {"self.tex"}, Dir);
    EXPECT_EQ(r.ExitCode, 1);
    EXPECT_EQ(r.Output, "Cannot use GIF file SELF.TEX: its texture would overwrite it!\n");
    // The same clash, this time because the output is named outright.
    r = run_program(FLIPREEL, {"good.gif", "good.gif"}, Dir);
    EXPECT_EQ(r.ExitCode, 1);
    EXPECT_EQ(r.Output, "Cannot use GIF file GOOD.GIF: its texture would overwrite it!\n");
    EXPECT_EQ(read_file(path("good.gif")), bytes);
}

TEST_F(AnimDir, PicbakeStillTakesTheFirstImage) {
    std::mt19937 rng(12);
    TestAnimation a;
    a.Width = 12;
    a.Height = 6;
    a.Colours = random_colours(rng);
    // The first image fills the whole screen, so it must give the same texture as a still GIF with
    // its pixels, colours and transparent index. The second image is there to show up if it were
    // drawn in.
    a.Frames.push_back(random_frame(rng, 0, 0, 12, 6, 1, 3));
    a.Frames.push_back(random_frame(rng, 2, 1, 5, 4, 1, -1));
    ASSERT_TRUE(write_animated_gif(path("anim.gif"), a));
    TestGif first;
    first.Width = 12;
    first.Height = 6;
    first.Colours = a.Colours;
    first.Pixels = a.Frames[0].Pixels;
    first.Transparent = 3;
    ASSERT_TRUE(write_gif(path("first.gif"), first));
    ASSERT_EQ(run_program(PICBAKE, {"anim.gif", "first.gif"}, Dir).ExitCode, 0);
    // The whole files are compared, headers included.
    EXPECT_EQ(read_file(path("ANIM.TEX")), read_file(path("FIRST.TEX")));
}

} // namespace
