// Texture layout, header fields, colour matching and file names.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "dosname.h"
#include "fixtures.h"
#include "palette.h"
#include "texture.h"

namespace {

// The result is the smallest exponent whose power of two holds the value, capped at 9: 100 gives 7
// because 2^7 is 128, while 129 needs 8. Values 0 and 1 give 0; 257, 300 and 32000 share the cap.
TEST(Texture, ExponentRule) {
    struct {
        int Value;
        uint8_t Want;
    } cases[] = {{0, 0},   {1, 0},   {2, 1},   {3, 2},   {16, 4},  {32, 5},  {64, 6},   {100, 7},
                 {128, 7}, {129, 8}, {200, 8}, {256, 8}, {257, 9}, {300, 9}, {32000, 9}};
    for (auto c : cases) EXPECT_EQ(texture_exponent(c.Value), c.Want) << c.Value;
}

TEST(Texture, HeaderBytes) {
    TextureHeader header;
    // Stale bytes are put in first, so the zeroes expected in byte 3 and in bytes 12 to 63 must
    // come from the fill and encode steps.
    std::memset(&header, 0x5A, sizeof(header));
    fill_texture_header(&header, 300, 100, 44, 8); // 300 wide, 100 high
    uint8_t bytes[64];
    encode_texture_header(header, bytes);
    // The height precedes the width, and both are stored low byte first: 300 is 0x012C, hence
    // 0x2C, 0x01. The exponents 7 and 9 follow in the same order, then the frame count 44 and the
    // rate 8.
    const uint8_t want[12] = {'T', 'X', '3', 0, 100, 0, 0x2C, 0x01, 7, 9, 44, 8};
    EXPECT_EQ(0, std::memcmp(bytes, want, 12));
    for (int i = 12; i < 64; ++i) EXPECT_EQ(bytes[i], 0) << i;
}

TEST(Texture, FrameIsStoredColumnByColumn) {
    // 64 wide, 32 high: Width 32, Height 64; column 1, row 0 is the 33rd byte.
    const int P = 64, Q = 32;
    std::vector<uint8_t> src(P * Q), dest(P * Q);
    for (int y = 0; y < Q; ++y)
        for (int x = 0; x < P; ++x) src[y * P + x] = static_cast<uint8_t>((x * 3 + y * 7) & 0xFF);
    uint8_t map[256];
    // No byte maps to itself here (255 is odd), so a pixel copied without the map shows up at
    // once.
    for (int i = 0; i < 256; ++i) map[i] = static_cast<uint8_t>(255 - i);
    fill_texture_frame(src.data(), P, Q, map, dest.data());
    for (int y = 0; y < Q; ++y)
        for (int x = 0; x < P; ++x) ASSERT_EQ(dest[x * Q + y], 255 - src[y * P + x]);
    // src[1] is 3, which maps to 252. A plain row-by-row copy would have pixel (32, 0) here, 96
    // mapped to 159.
    EXPECT_EQ(dest[32], map[src[1]]);
    TextureHeader h;
    fill_texture_header(&h, P, Q, 1, 0);
    EXPECT_EQ(h.Width, 32);
    EXPECT_EQ(h.Height, 64);
    EXPECT_EQ(h.Width2, 5);
    EXPECT_EQ(h.Height2, 6);
}

// Rows are taken eight at a time, the rest one by one: every size stores each pixel in
// its place, heights below, at and around multiples of eight, widths of one and more.
TEST(Texture, FrameOfEverySizeIsStoredColumnByColumn) {
    const int sizes[][2] = {{1, 1}, {1, 8}, {5, 7}, {3, 8}, {9, 9}, {13, 16}, {7, 17}, {250, 256}};
    uint8_t map[256];
    // Multiplying by an odd number modulo 256 gives each index a different result, so two
    // different source bytes can't pass for each other.
    for (int i = 0; i < 256; ++i) map[i] = static_cast<uint8_t>(i * 37 + 11);
    for (const auto& [columns, rows] : sizes) {
        SCOPED_TRACE(std::to_string(columns) + " x " + std::to_string(rows));
        std::vector<uint8_t> src(columns * rows), dest(columns * rows + 8, 0xEE); // 8 to spare
        for (size_t i = 0; i < src.size(); ++i) src[i] = static_cast<uint8_t>(i * 13 + i / 7);
        fill_texture_frame(src.data(), columns, rows, map, dest.data());
        for (int y = 0; y < rows; ++y)
            for (int x = 0; x < columns; ++x)
                ASSERT_EQ(dest[x * rows + y], map[src[y * columns + x]]) << x << ", " << y;
        // The spare bytes must keep their marker: a block of eight written beyond the last row or
        // column would overwrite them.
        for (size_t i = src.size(); i < dest.size(); ++i) ASSERT_EQ(dest[i], 0xEE);
    }
}

// ---- colour matching ----

void set(uint8_t* palette, int i, int r, int g, int b) {
    palette[i * 3] = static_cast<uint8_t>(r);
    palette[i * 3 + 1] = static_cast<uint8_t>(g);
    palette[i * 3 + 2] = static_cast<uint8_t>(b);
}

TEST(ColourMap, MatchingRules) {
    uint8_t shared[768], picture[768], map[256];
    for (int i = 0; i < 256; ++i) set(shared, i, 63, 63, 63);
    set(shared, 0, 0, 0, 0);
    set(shared, 5, 10, 20, 30);  // exact, but 1-15 are never chosen
    set(shared, 17, 11, 20, 30); // nearest among 16-255
    set(shared, 40, 0, 0, 10);   // equal distance from (0,0,20):
    set(shared, 200, 0, 0, 30);  //   both 10 away; the lower index wins
    set(shared, 16, 30, 0, 0);
    std::memset(picture, 0, sizeof(picture));
    set(picture, 0, 63, 63, 63); // colour 0 stays 0 even when white
    set(picture, 1, 10, 20, 30);
    set(picture, 2, 0, 0, 20);
    set(picture, 3, 63, 63, 63);
    set(picture, 4, 31, 0, 0);
    build_colour_map(picture, shared, map);
    EXPECT_EQ(map[0], 0);
    // Entry 17 is one step away in red; the exact match at 5 is passed over.
    EXPECT_EQ(map[1], 17);
    EXPECT_EQ(map[2], 40);
    EXPECT_EQ(map[3], 18); // the first white among 16-255
    EXPECT_EQ(map[4], 16);
    // Picture entries 5 to 255 are black, like shared entry 0, yet they must not get index 0: they
    // take 40, the darkest of the candidates.
    for (int i = 1; i < 256; ++i) EXPECT_GE(map[i], 16) << i;
}

TEST(ColourMap, FlatPaletteMapsEverythingButZeroToSixteen) {
    uint8_t shared[768], picture[768], map[256];
    for (int i = 0; i < 256; ++i) set(shared, i, 20, 40, 60);
    // The remainder keeps the components within 0 to 63, the range of the shared palette. With all
    // candidates equally far from any colour, the lowest one, 16, must win.
    for (int i = 0; i < 768; ++i) picture[i] = static_cast<uint8_t>((i * 37) % 64);
    build_colour_map(picture, shared, map);
    EXPECT_EQ(map[0], 0);
    for (int i = 1; i < 256; ++i) ASSERT_EQ(map[i], 16) << i;
}

// ---- file names ----

TEST(DosNames, ExtensionRules) {
    struct {
        const char* Arg;
        const char* Ext;
        const char* Want;
    } cases[] = {
        {"wall.bmp", ".GIF", "WALL.GIF"},
        {"wall.bmp", ".TEX", "WALL.TEX"},
        {"a.b.gif", ".GIF", "A.GIF"},
        {"a.b.gif", ".TEX", "A.TEX"},
        {"wall", ".GIF", "WALL.GIF"},
        {"averyveryverylongname.gif", ".TEX", "AVERYVERYVERYLONGNAME.TEX"},
        {"Maps/old.v2/brick.gif", ".TEX", "Maps/old.v2/BRICK.TEX"},
        {"./x", ".TEX", "./X.TEX"},
    };
    // The name is cut at its first dot, not its last, and upper-cased. The directory part keeps
    // its case and its dots, so "old.v2" and "./" survive.
    for (auto c : cases) EXPECT_EQ(dos_with_extension(c.Arg, c.Ext), c.Want) << c.Arg;
    EXPECT_TRUE(dos_ends_with("anim.tex", ".TEX"));
    EXPECT_FALSE(dos_ends_with("anim.texx", ".TEX"));
    // A name shorter than the extension must give false rather than be compared from before its
    // start.
    EXPECT_FALSE(dos_ends_with("EX", ".TEX"));
}

// Gives each test a fresh directory of its own and removes it with its contents afterwards.
struct DirTest : ::testing::Test {
    std::string Dir;
    void SetUp() override {
        Dir = make_temp_dir();
        // A fatal failure in SetUp makes the framework skip the test body, so no test runs with an
        // empty Dir.
        ASSERT_FALSE(Dir.empty());
    }
    void TearDown() override { remove_tree(Dir); }
};

TEST_F(DirTest, ReadPaletteFindsAnyCaseAndZeroFillsShortFiles) {
    uint8_t palette[768];
    // Asked before the file exists, so 0 is the answer for a missing palette.
    EXPECT_EQ(read_palette(palette, (Dir + "/PALETTE.PAL").c_str()), 0);
    write_file(Dir + "/palette.pal", {1, 2, 3, 4});
    // The marker tells zeroes written by read_palette from bytes it left alone.
    std::memset(palette, 0xEE, sizeof(palette));
    ASSERT_EQ(read_palette(palette, (Dir + "/PALETTE.PAL").c_str()), 1);
    EXPECT_EQ(palette[3], 4);
    for (int i = 4; i < 768; ++i) ASSERT_EQ(palette[i], 0);
}

} // namespace
