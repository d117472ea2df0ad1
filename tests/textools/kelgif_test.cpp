// The GIF decoder against giflib's decoding and against hand-made code streams.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "fixtures.h"
#include "kelgif.h"

namespace {

// Checks the GIF decoder in two ways. The tests on this fixture write GIF files into a temporary
// directory of their own and decode them from there, several of them beside giflib as a reference.
// The remaining tests build files in memory, often code by code, and pass the bytes to
// kel_gif_memory, so that they control the LZW stream exactly. The decoder leaves its status in
// KelGifError and the 8-bit colour table in KelGifColours; both are shared state, so a test must
// read them before it decodes another file.
struct GifDir : ::testing::Test {
    std::string Dir;
    void SetUp() override {
        Dir = make_temp_dir();
        // A fatal failure here makes gtest skip the test body, so no test writes to "/name", which
        // path() would give for an empty Dir.
        ASSERT_FALSE(Dir.empty());
    }
    void TearDown() override { remove_tree(Dir); }
    std::string path(const std::string& name) const { return Dir + "/" + name; }
};

// Decodes with both decoders and checks that they agree, and with the source picture.
void expect_same_as_giflib(const std::string& file, const TestGif* source) {
    Decoded ref = giflib_decode(file);
    Decoded got = kelgif_decode(file);
    // ASSERT leaves this helper but not the calling test, so a loop over several pictures goes on
    // with the next one.
    ASSERT_TRUE(ref.Ok) << file;
    ASSERT_TRUE(got.Ok) << file << ": " << kel_gif_reason(KelGifError);
    EXPECT_EQ(got.Width, ref.Width);
    EXPECT_EQ(got.Height, ref.Height);
    EXPECT_EQ(got.Palette, ref.Palette);
    EXPECT_EQ(got.Transparent, ref.Transparent);
    // The loop below indexes both pixel vectors by the size of one, so unequal sizes must stop
    // here.
    ASSERT_EQ(got.Pixels.size(), ref.Pixels.size());
    size_t diff = 0;
    while (diff < got.Pixels.size() && got.Pixels[diff] == ref.Pixels[diff]) ++diff;
    // diff equals the size when no pixel differs. Comparing the index keeps a failure message to
    // one position instead of two whole pictures.
    EXPECT_EQ(diff, got.Pixels.size()) << "first differing pixel " << diff;
    // A null source means that the true pixels are not known, as with pictures from ImageMagick;
    // then giflib is the one reference.
    if (source) {
        EXPECT_EQ(got.Pixels, source->Pixels);
    }
}

struct GiflibCase {
    const char* Name;
    TestGif Gif;
};

// Each picture aims at a different path through the decoder. The pictures are compared both with
// giflib and with their own pixels, so a mistake shared by both decoders would show as well.
std::vector<GiflibCase> giflib_cases() {
    std::vector<GiflibCase> cases;
    // 8-bit noise: codes grow from 9 to 12 bits and the table is cleared many times.
    cases.push_back({"noise8", noise_gif(250, 250, 8, 1)});
    // Long runs give codes equal to the next free code.
    cases.push_back({"flat", flat_gif(320, 200, 2)});
    cases.push_back({"two colours", noise_gif(64, 64, 1, 3)});
    cases.push_back({"four colours", noise_gif(61, 37, 2, 4)});
    cases.push_back({"sixteen colours", noise_gif(100, 100, 4, 5)});
    // With 29 rows the four interlace passes hold 4, 4, 7 and 14 rows, so the last step of each
    // pass ends at a different distance from the bottom.
    TestGif interlaced = noise_gif(37, 29, 8, 6);
    interlaced.Interlaced = true;
    cases.push_back({"interlaced", interlaced});
    // With 4 rows the second pass, which starts at row 4, is empty. The stored order is row 0,
    // then 2, then 1 and 3.
    TestGif four_rows = noise_gif(5, 4, 3, 7);
    four_rows.Interlaced = true;
    cases.push_back({"interlaced 4 rows", four_rows});
    TestGif local = noise_gif(40, 30, 5, 8);
    local.LocalTable = true;
    cases.push_back({"local table", local});
    TestGif ext = flat_gif(64, 64, 9);
    ext.Extensions = true;
    ext.Gif89 = true;
    cases.push_back({"extension blocks", ext});
    TestGif transparent = noise_gif(16, 16, 8, 10);
    transparent.Transparent = 200;
    transparent.Extensions = true;
    cases.push_back({"transparent", transparent});
    cases.push_back({"one pixel", noise_gif(1, 1, 8, 11)});
    cases.push_back({"one column", noise_gif(1, 200, 8, 12)});
    // 320 x 200 is 64000 pixels, the same number that decode_raw gives as its default capacity.
    cases.push_back({"largest", noise_gif(320, 200, 8, 13)});
    return cases;
}

TEST_F(GifDir, DecodesLikeGiflib) {
    for (const GiflibCase& c : giflib_cases()) {
        SCOPED_TRACE(c.Name);
        std::string file = path("case.gif");
        ASSERT_TRUE(write_gif(file, c.Gif));
        expect_same_as_giflib(file, &c.Gif);
    }
}

// Each row is filled with its own number. Interlacing stores the rows as 0, 2, 1, 3, so a decoder
// that kept the stored order would return the values 2 and 1 swapped.
TEST_F(GifDir, InterlacedRowsComeInDisplayOrder) {
    TestGif gif;
    gif.Width = 3;
    gif.Height = 4;
    gif.Interlaced = true;
    gif.ColourBits = 2;
    gif.Pixels = {0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3};
    ASSERT_TRUE(write_gif(path("i.gif"), gif));
    Decoded got = kelgif_decode(path("i.gif"));
    ASSERT_TRUE(got.Ok);
    EXPECT_EQ(got.Pixels, gif.Pixels);
}

TEST_F(GifDir, Gif87aAndGif89aDecodeAlike) {
    TestGif gif = noise_gif(30, 20, 8, 21);
    ASSERT_TRUE(write_gif(path("a.gif"), gif));
    gif.Gif89 = true;
    ASSERT_TRUE(write_gif(path("b.gif"), gif));
    // The signatures are checked first, since comparing two files of the same version would prove
    // nothing. The string copies its six bytes at once and does not depend on how long the buffer
    // lives.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(read_file(path("a.gif")).data()), 6),
              "GIF87a");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(read_file(path("b.gif")).data()), 6),
              "GIF89a");
    Decoded a = kelgif_decode(path("a.gif")), b = kelgif_decode(path("b.gif"));
    ASSERT_TRUE(a.Ok && b.Ok);
    EXPECT_EQ(a.Pixels, b.Pixels);
    EXPECT_EQ(a.Palette, b.Palette);
}

TEST_F(GifDir, ColourTableIsShiftedAndSmallTablesPadWithBlack) {
    TestGif gif;
    gif.Width = gif.Height = 2;
    gif.ColourBits = 1;
    // The values tell a shift from rounding: 3 >> 2 is 0 where rounding to 6 bits gives 1, and 252
    // >> 2 is 63 where rounding gives 62.
    gif.Colours = {255, 128, 3, 4, 8, 252};
    gif.Pixels = {0, 1, 1, 0};
    ASSERT_TRUE(write_gif(path("p.gif"), gif));
    Decoded got = kelgif_decode(path("p.gif"));
    ASSERT_TRUE(got.Ok);
    EXPECT_EQ(got.Palette[0], 63);
    EXPECT_EQ(got.Palette[1], 32);
    EXPECT_EQ(got.Palette[2], 0);
    EXPECT_EQ(got.Palette[3], 1);
    EXPECT_EQ(got.Palette[4], 2);
    EXPECT_EQ(got.Palette[5], 63);
    // Two colours fill the first 6 components; the other 762 must be zero, not left from some
    // earlier picture.
    for (int i = 6; i < 768; ++i) ASSERT_EQ(got.Palette[i], 0) << i;
    EXPECT_EQ(got.Transparent, -1);
    // The full 8-bit table as well, for the matching options; a local table replaces it.
    std::vector<uint8_t> full(KelGifColours, KelGifColours + 768);
    std::vector<uint8_t> want(768, 0);
    std::copy(gif.Colours.begin(), gif.Colours.end(), want.begin());
    EXPECT_EQ(full, want);
    gif.LocalTable = true;
    gif.Colours = {1, 2, 3, 200, 201, 202};
    ASSERT_TRUE(write_gif(path("l.gif"), gif));
    // This decoding refills KelGifColours, so it has to come before the comparison below. The
    // first comparison worked on a copy for the same reason.
    ASSERT_TRUE(kelgif_decode(path("l.gif")).Ok);
    // The local table also has two colours, so replacing the first six values is enough and the
    // zeros after them stay as expected.
    std::copy(gif.Colours.begin(), gif.Colours.end(), want.begin());
    EXPECT_EQ(std::vector<uint8_t>(KelGifColours, KelGifColours + 768), want);
}

// Pictures made by ImageMagick, compared with giflib's decoding.
TEST_F(GifDir, DecodesImageMagickPicturesLikeGiflib) {
    // GTEST_SKIP returns from the test, so a machine without the tool reports a skip and not a
    // failure.
    if (!have_convert()) GTEST_SKIP() << "ImageMagick's convert is not installed";
    struct Recipe {
        const char* Name;
        const char* Args;
    } recipes[] = {
        {"rose.gif", "rose:"},
        {"rose16.gif", "rose: -colors 16"},
        {"rose_interlaced.gif", "rose: -interlace GIF"},
        {"logo.gif", "logo: -resize 290x218!"},
        {"logo_interlaced.gif", "logo: -resize 256x240! -interlace GIF"},
        {"logo4.gif", "logo: -resize 160x120 -colors 4"},
        {"logo_clear.gif", "logo: -resize 200x150 -transparent white"},
        {"plasma.gif", "-size 64x64 plasma:fractal -seed 5"},
    };
    for (const Recipe& r : recipes) {
        SCOPED_TRACE(r.Name);
        std::string file = path(r.Name);
        // The arguments are left unquoted so that the shell splits them into words, while the path
        // is quoted to stay one word. Input from /dev/null keeps the command from waiting on the
        // terminal.
        std::string command = "convert " + std::string(r.Args) + " '" + file + "' </dev/null";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        expect_same_as_giflib(file, nullptr);
    }
}

// ---- hand-made code streams ----

std::vector<uint8_t> decode_raw(const std::vector<uint8_t>& file, int* ok, int capacity = 64000) {
    // The buffer is 16 bytes longer than the capacity and filled with 0xAB. It is returned whole,
    // so callers cut out their pixels, and comparing two whole buffers also compares the bytes
    // that no pixel reached.
    std::vector<uint8_t> picture(static_cast<size_t>(capacity) + 16, 0xAB);
    int w = 0, h = 0;
    *ok = kel_gif_memory(file.data(), file.size(), picture.data(), static_cast<size_t>(capacity),
                         nullptr, &w, &h);
    return picture;
}

// Writes exactly the codes given, with no check that they make sense. With a minimum code size of
// 2, codes 0 to 3 are pixels, 4 is clear, 5 is end and 6 is the first free code. The flush must
// come before Bytes is used, because the last code need not end on a byte boundary.
std::vector<uint8_t> codes_gif(int width, int height, int min_code_size,
                               std::initializer_list<unsigned> codes) {
    LzwStream s;
    lzw_begin(&s, min_code_size);
    for (unsigned c : codes) lzw_code(&s, c);
    lzw_flush(&s);
    return raw_gif(width, height, min_code_size, s.Bytes);
}

TEST(KelGifCodes, CodeEqualToNextFreeCodeRepeatsFirstByte) {
    // Clear, 1, then 6 (= next free: "1 1"), then 7 (= next free: "1 1 1"), end.
    int ok = 0;
    auto picture = decode_raw(codes_gif(6, 1, 2, {4, 1, 6, 7, 5}), &ok);
    ASSERT_EQ(ok, 1) << kel_gif_reason(KelGifError);
    EXPECT_EQ(std::vector<uint8_t>(picture.begin(), picture.begin() + 6),
              std::vector<uint8_t>(6, 1));
    // After 2, 3 and 6 ("2 3"), code 8 is the next free code: "2 3" followed by 2.
    auto second = decode_raw(codes_gif(7, 1, 2, {4, 2, 3, 6, 8, 5}), &ok);
    ASSERT_EQ(ok, 1);
    // Entry 6 is "2 3" and entry 7 is "3 2", so the four codes give 1 + 1 + 2 + 3 = 7 pixels.
    // Adding entry 7 also widens the codes from 3 to 4 bits, which code 8 needs.
    std::vector<uint8_t> want = {2, 3, 2, 3, 2, 3, 2};
    EXPECT_EQ(std::vector<uint8_t>(second.begin(), second.begin() + 7), want);
}

TEST(KelGifCodes, RepeatedClearCodesActAsOne) {
    int ok1 = 0, ok2 = 0;
    // Code 2 adds entry 6 as "1 2", so code 6 repeats both pixels. If extra clears added entries
    // or moved the next free code, 6 would mean something else in the second stream.
    auto once = decode_raw(codes_gif(4, 1, 2, {4, 1, 2, 6, 5}), &ok1);
    auto many = decode_raw(codes_gif(4, 1, 2, {4, 4, 4, 1, 2, 6, 5}), &ok2);
    ASSERT_EQ(ok1, 1);
    ASSERT_EQ(ok2, 1);
    EXPECT_EQ(std::vector<uint8_t>(once.begin(), once.begin() + 4),
              (std::vector<uint8_t>{1, 2, 1, 2}));
    EXPECT_EQ(once, many);
    // Clears in the middle restart the table; clear then end right away stops.
    auto middle = decode_raw(codes_gif(4, 1, 2, {4, 1, 2, 4, 4, 3, 3, 5}), &ok1);
    ASSERT_EQ(ok1, 1);
    EXPECT_EQ(std::vector<uint8_t>(middle.begin(), middle.begin() + 4),
              (std::vector<uint8_t>{1, 2, 3, 3}));
}

TEST(KelGifCodes, CodeSizesGrowToTwelveBitsAndStay) {
    // 8-bit data that never repeats a pair fills the table; without a clear code the
    // table stays full at 12 bits, with one the sizes start again from 9.
    std::vector<uint16_t> pixels;
    // i * i reaches 63999 * 63999, about 4.1 thousand million. That is more than a 32-bit int
    // holds, so the product is taken as long, which has to be 64 bits wide here. The mask brings
    // the sum back to 0 to 255.
    for (int i = 0; i < 64000; ++i)
        pixels.push_back(static_cast<uint16_t>(
            (i * 7 + (i / 256) * 13 + (static_cast<long>(i) * i) % 251) & 0xFF));
    for (bool clear_when_full : {true, false}) {
        SCOPED_TRACE(clear_when_full ? "clear when full" : "table stays full");
        // At 8 bits the first free code is 258, so the table is full after 3838 entries, at 4096.
        // The last argument decides whether the encoder then clears it or goes on with the full
        // table.
        auto data = lzw_encode(pixels, 8, true, clear_when_full);
        int ok = 0;
        auto picture = decode_raw(raw_gif(320, 200, 8, data), &ok);
        ASSERT_EQ(ok, 1) << kel_gif_reason(KelGifError);
        for (size_t i = 0; i < pixels.size(); ++i) ASSERT_EQ(picture[i], pixels[i]) << i;
    }
}

TEST(KelGifCodes, StreamWithoutLeadingClearDecodesLikeOneWithIt) {
    std::vector<uint16_t> pixels;
    for (int i = 0; i < 500; ++i) pixels.push_back(static_cast<uint16_t>((i / 3) % 5));
    int ok1 = 0, ok2 = 0;
    auto with = decode_raw(raw_gif(50, 10, 3, lzw_encode(pixels, 3, true, true)), &ok1);
    // The third argument leaves out the leading clear code, so the decoder must begin with a fresh
    // table and the starting code size by itself.
    auto without = decode_raw(raw_gif(50, 10, 3, lzw_encode(pixels, 3, false, true)), &ok2);
    ASSERT_EQ(ok1, 1);
    ASSERT_EQ(ok2, 1);
    for (size_t i = 0; i < pixels.size(); ++i) ASSERT_EQ(without[i], pixels[i]) << i;
    EXPECT_EQ(with, without);
}

TEST(KelGifCodes, MinimumCodeSizeNineKeepsLowEightBits) {
    // Pixels here are 9 bits wide but the picture has bytes: 300 becomes 300 - 256 = 44, 511
    // becomes 255 and 256 becomes 0.
    std::vector<uint16_t> pixels = {300, 5, 511, 256, 300, 5};
    int ok = 0;
    auto picture = decode_raw(raw_gif(6, 1, 9, lzw_encode(pixels, 9, true, true)), &ok);
    ASSERT_EQ(ok, 1);
    EXPECT_EQ(std::vector<uint8_t>(picture.begin(), picture.begin() + 6),
              (std::vector<uint8_t>{44, 5, 255, 0, 44, 5}));
}

TEST(KelGifCodes, CodeSizesOneAndTenAreRefusedAfterSizesAndPalette) {
    for (int size : {0, 1, 10, 11}) {
        SCOPED_TRACE(size);
        // 9 x 7 is 63 pixels, which fit the 64 bytes below, so a refusal cannot come from the
        // size. The sizes and the colour table stand before the code size in the file, which is
        // why they are filled in although the call returns 0.
        auto file = raw_gif(9, 7, size, {0, 0, 0});
        uint8_t picture[64] = {}, palette[768] = {};
        int w = 0, h = 0;
        EXPECT_EQ(
            kel_gif_memory(file.data(), file.size(), picture, sizeof(picture), palette, &w, &h), 0);
        EXPECT_EQ(KelGifError, KELGIF_BAD_CODE_SIZE);
        EXPECT_EQ(w, 9);
        EXPECT_EQ(h, 7);
        EXPECT_EQ(palette[3 * 200], 200 >> 2);
    }
}

TEST(KelGifCodes, FirstCodeAfterClearOutsideTableIsPixelZero) {
    int ok = 0;
    // After a clear, 7 is neither a pixel nor a table entry, yet it counts as pixel 0. The same
    // code after a first pixel, when the next free code is 6, is refused as corrupt in
    // broken_cases.
    auto picture = decode_raw(codes_gif(3, 1, 2, {4, 7, 2, 3, 5}), &ok);
    ASSERT_EQ(ok, 1);
    EXPECT_EQ(std::vector<uint8_t>(picture.begin(), picture.begin() + 3),
              (std::vector<uint8_t>{0, 2, 3}));
}

struct BrokenCase {
    const char* Name;
    std::vector<uint8_t> File;
    KelGifStatus Want;
};

std::vector<BrokenCase> broken_cases() {
    std::vector<BrokenCase> cases;
    std::vector<uint16_t> pixels(100);
    for (int i = 0; i < 100; ++i) pixels[static_cast<size_t>(i)] = static_cast<uint16_t>(i % 7);
    // The whole file that several cases damage. Its signature and screen descriptor take 13 bytes
    // and the colour table 768, so the first block starts at offset 781; the cuts at 10 and 300
    // fall before and inside the table.
    auto good = raw_gif(10, 10, 3, lzw_encode(pixels, 3, true, true));

    cases.push_back({"empty file", {}, KELGIF_NOT_GIF});
    auto sig = good;
    sig[1] = 'X';
    cases.push_back({"wrong signature", sig, KELGIF_NOT_GIF});
    cases.push_back(
        {"header only", std::vector<uint8_t>(good.begin(), good.begin() + 10), KELGIF_TRUNCATED});
    cases.push_back({"cut in the colour table",
                     std::vector<uint8_t>(good.begin(), good.begin() + 300), KELGIF_TRUNCATED});
    cases.push_back(
        {"cut in the data", std::vector<uint8_t>(good.begin(), good.end() - 8), KELGIF_TRUNCATED});
    // Codes beyond the table.
    cases.push_back({"code beyond table", codes_gif(10, 10, 2, {4, 1, 7, 5}), KELGIF_CORRUPT});
    // End code before the picture is complete.
    cases.push_back({"end code early", codes_gif(10, 10, 2, {4, 1, 2, 5}), KELGIF_TRUNCATED});
    // Zero-length block before the end code, picture incomplete.
    {
        LzwStream s;
        lzw_begin(&s, 2);
        for (unsigned c : {4u, 1u, 2u}) lzw_code(&s, c);
        lzw_flush(&s);
        // No end code was written here, so the data runs out after 2 of the 100 pixels without
        // one.
        cases.push_back({"data stop early", raw_gif(10, 10, 2, s.Bytes), KELGIF_TRUNCATED});
    }
    auto trailer = good;
    trailer.resize(13 + 768);
    trailer.push_back(0x3B);
    cases.push_back({"trailer before image", trailer, KELGIF_NO_IMAGE});
    auto junk = good;
    // The byte that opens the first block becomes 0x99, which is neither an image, an extension
    // nor the trailer.
    junk[13 + 768] = 0x99;
    cases.push_back({"unknown block", junk, KELGIF_CORRUPT});
    // 320 x 201 is 64320 pixels, over the capacity of 64000. The size has to be judged before the
    // two data bytes matter.
    cases.push_back({"too large", raw_gif(320, 201, 8, {0x00, 0x01}), KELGIF_TOO_LARGE});
    cases.push_back({"too wide", raw_gif(65535, 2, 8, {0x00, 0x01}), KELGIF_TOO_LARGE});
    cases.push_back({"no width", raw_gif(0, 10, 8, {0x00, 0x01}), KELGIF_EMPTY});
    return cases;
}

TEST(KelGifBroken, EveryBrokenFileIsRefusedWithItsReason) {
    for (const BrokenCase& c : broken_cases()) {
        SCOPED_TRACE(c.Name);
        std::vector<uint8_t> picture(64000 + 16, 0xAB);
        // The decoder reads only the bytes it is given: give it an exact-size copy.
        uint8_t* data = static_cast<uint8_t*>(std::malloc(c.File.size() + 1));
        // An empty vector may have a null data pointer, and memcpy must not be given null even for
        // zero bytes.
        if (!c.File.empty()) std::memcpy(data, c.File.data(), c.File.size());
        EXPECT_EQ(
            kel_gif_memory(data, c.File.size(), picture.data(), 64000, nullptr, nullptr, nullptr),
            0);
        EXPECT_EQ(KelGifError, c.Want) << kel_gif_reason(KelGifError);
        // The 16 bytes after the capacity must keep their filling, even when the decoder gives up
        // halfway.
        for (size_t i = 64000; i < picture.size(); ++i) ASSERT_EQ(picture[i], 0xAB);
        std::free(data);
    }
}

TEST(KelGifBroken, ExtraPixelsStopAtThePictureEnd) {
    // 200 pixels of data for a 10 x 10 picture: the first 100 are delivered, nothing is
    // written past them.
    std::vector<uint16_t> pixels(200);
    for (int i = 0; i < 200; ++i) pixels[static_cast<size_t>(i)] = static_cast<uint16_t>(i % 5 + 1);
    auto file = raw_gif(10, 10, 3, lzw_encode(pixels, 3, true, true));
    std::vector<uint8_t> picture(100 + 64, 0xAB);
    // The capacity is exactly the 10 x 10 pixels needed, and surplus data still counts as success.
    ASSERT_EQ(
        kel_gif_memory(file.data(), file.size(), picture.data(), 100, nullptr, nullptr, nullptr),
        1);
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(picture[static_cast<size_t>(i)], pixels[static_cast<size_t>(i)]);
    for (size_t i = 100; i < picture.size(); ++i) ASSERT_EQ(picture[i], 0xAB);
}

TEST(KelGifBroken, TinyCapacityAndMissingFile) {
    auto file = raw_gif(10, 10, 3, lzw_encode(std::vector<uint16_t>(100, 1), 3, true, true));
    // One byte less than the 100 pixels of the picture.
    uint8_t picture[99];
    EXPECT_EQ(kel_gif_memory(file.data(), file.size(), picture, sizeof(picture), nullptr, nullptr,
                             nullptr),
              0);
    EXPECT_EQ(KelGifError, KELGIF_TOO_LARGE);
    EXPECT_EQ(KelGif("/nonexistent/dir/X.GIF", picture, sizeof(picture), nullptr, nullptr, nullptr),
              0);
    EXPECT_EQ(KelGifError, KELGIF_CANNOT_OPEN);
}

TEST(KelGifBroken, SubBlocksOfAnySizeJoin) {
    std::vector<uint16_t> pixels;
    for (int i = 0; i < 3000; ++i) pixels.push_back(static_cast<uint16_t>((i * 31) % 16));
    auto data = lzw_encode(pixels, 4, true, true);
    // Blocks of one byte make codes run across block borders all the time; 255 is the most that a
    // sub-block's length byte can state.
    for (int block : {1, 2, 7, 254, 255}) {
        SCOPED_TRACE(block);
        int ok = 0;
        auto picture = decode_raw(raw_gif(60, 50, 4, data, block), &ok);
        ASSERT_EQ(ok, 1);
        for (size_t i = 0; i < pixels.size(); ++i) ASSERT_EQ(picture[i], pixels[i]) << i;
    }
}

} // namespace
