// PNG pictures in picbake and flipreel: every colour type and depth gives the texture
// that the same picture gives as a GIF, alpha is cut at half, and broken files are
// refused with one line.
#include <gtest/gtest.h>

#include <random>

#include "fixtures.h"

namespace {

// Bakes the same picture from a GIF and from a PNG and asks for the same texture, byte for byte.
// PngDir puts the installed palette into a temporary directory, where PICBAKE and FLIPREEL run,
// and bake hands back the texture that PICBAKE made. same_picture fills a GIF and a PNG from one
// random picture for these comparisons. For the refusals, find_chunk and edit_chunk alter a valid
// PNG at a chosen place, with its checksum renewed when the fault should lie elsewhere.
struct PngDir : ::testing::Test {
    std::string Dir;
    void SetUp() override {
        Dir = make_temp_dir();
        ASSERT_FALSE(Dir.empty());
        std::vector<uint8_t> palette = read_file(PALETTE_FILE);
        ASSERT_EQ(palette.size(), 4864u);
        write_file(path("PALETTE.PAL"), palette);
    }
    void TearDown() override { remove_tree(Dir); }
    std::string path(const std::string& name) const { return Dir + "/" + name; }

    // The texture picbake makes of the picture, or empty when it fails.
    std::vector<uint8_t> bake(const std::string& name) {
        RunResult r = run_program(PICBAKE, {name}, Dir);
        EXPECT_EQ(r.ExitCode, 0) << name << ": " << r.Output;
        EXPECT_EQ(r.Output, "");
        // The texture is named after the upper-case stem: pic.gif and pic.png both give PIC.TEX.
        std::string out = name.substr(0, name.find('.'));
        for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        std::vector<uint8_t> t = read_file(path(out + ".TEX"));
        // Since two pictures may share a texture name, the file is removed; otherwise a failed
        // second run would return the first one's bytes and compare equal.
        std::remove(path(out + ".TEX").c_str());
        return t;
    }
};

// Samples per pixel by PNG colour type: grey (0) and palette index (3) take one, grey with alpha
// (4) two, RGB (2) three, and RGBA (6) reaches the last return with four.
int channels_of(int colour_type) {
    switch (colour_type) {
    case 0:
    case 3:
        return 1;
    case 4:
        return 2;
    case 2:
        return 3;
    }
    return 4;
}

// A GIF and a PNG of one picture: the GIF's table holds the picture's colours from
// entry 1 on (entry 0 unused), the PNG stores every pixel's colour in its own kind.
void same_picture(int colour_type, int depth, bool interlaced, uint32_t seed, TestGif* gif,
                  TestPng* png) {
    // The pixel lists are appended to, so gif and png must come in newly made. The same seed gives
    // the same picture again.
    std::mt19937 rng(seed);
    const int w = 19, h = 13;
    bool grey = colour_type == 0 || colour_type == 4;
    // Grey of depth 1, 2 or 4 can hold 2, 4 or 16 levels. The others use 200, which with the spare
    // entry 0 fits the 256 entries of a GIF table.
    int levels = grey && depth < 8 ? 1 << depth : 200;
    std::vector<uint8_t> colours; // 8-bit, one triple per level
    for (int i = 0; i < levels; ++i) {
        // Low-depth greys are spread evenly over 0 to 255, the values such samples stand for:
        // depth 2 gives 0, 85, 170, 255.
        uint8_t v = static_cast<uint8_t>(grey && depth < 8 ? i * 255 / (levels - 1) : rng());
        colours.push_back(v);
        colours.push_back(grey ? v : static_cast<uint8_t>(rng()));
        colours.push_back(grey ? v : static_cast<uint8_t>(rng()));
    }
    gif->Width = png->Width = w;
    gif->Height = png->Height = h;
    gif->Colours.assign(768, 0);
    // No pixel uses entry 0, because a GIF pixel of colour 0 would be see-through while the PNG's
    // pixels here are opaque.
    gif->Colours[0] = 1, gif->Colours[1] = 2, gif->Colours[2] = 3;
    std::copy(colours.begin(), colours.end(), gif->Colours.begin() + 3);
    png->ColourType = colour_type;
    png->Depth = depth;
    png->Interlaced = interlaced;
    int channels = channels_of(colour_type);
    for (int p = 0; p < w * h; ++p) {
        int level = static_cast<int>(rng() % static_cast<unsigned>(levels));
        gif->Pixels.push_back(static_cast<uint8_t>(level + 1));
        for (int c = 0; c < channels; ++c) {
            bool alpha = (channels == 2 && c == 1) || (channels == 4 && c == 3);
            unsigned v = alpha ? 255 : colours[level * 3 + (grey ? 0 : c)];
            // A low-depth sample is the level itself, not its 8-bit value: at depth 2, level 2 is
            // stored as 2 where the GIF's table says 170.
            if (grey && depth < 8)
                v = static_cast<unsigned>(level);
            else if (depth == 16)
                v *= 257;
            // Multiplying by 257 repeats the byte in both halves of a 16-bit sample: 200 becomes
            // 51400, which is 0xC8C8, and 255 becomes 65535.
            png->Samples.push_back(static_cast<uint16_t>(v));
        }
    }
}

TEST_F(PngDir, EveryKindOfPngGivesTheTextureOfTheSameGif) {
    // Gamma is set on the PNG alone, so those cases pass only when it leaves the colours as they
    // are. Colour type 3 has a test of its own.
    struct Case {
        int ColourType, Depth;
        bool Interlaced, Gamma;
    } cases[] = {
        {0, 1, false, false}, {0, 2, false, false}, {0, 4, true, false},  {0, 8, false, true},
        {0, 16, true, false}, {2, 8, false, false}, {2, 8, true, true},   {2, 16, false, false},
        {4, 8, false, false}, {4, 16, true, false}, {6, 8, false, false}, {6, 8, true, false},
        {6, 16, false, true},
    };
    uint32_t seed = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE("colour type " + std::to_string(c.ColourType) + ", depth " +
                     std::to_string(c.Depth) + (c.Interlaced ? ", interlaced" : "") +
                     (c.Gamma ? ", gamma" : ""));
        TestGif gif;
        TestPng png;
        same_picture(c.ColourType, c.Depth, c.Interlaced, seed++, &gif, &png);
        png.Gamma = c.Gamma;
        ASSERT_TRUE(write_gif(path("pic.gif"), gif));
        ASSERT_TRUE(write_png(path("pic.png"), png));
        std::vector<uint8_t> want = bake("pic.gif");
        // A header of 64 bytes and one byte per pixel, 311 in all. Without this check two empty
        // results would compare equal.
        ASSERT_EQ(want.size(), 64u + 19 * 13);
        EXPECT_EQ(bake("pic.png"), want);
    }
}

TEST_F(PngDir, PalettePngIsTakenLikeAGif) {
    uint32_t seed = 50;
    for (int depth : {1, 2, 4, 8}) {
        for (bool interlaced : {false, true}) {
            SCOPED_TRACE("depth " + std::to_string(depth) + (interlaced ? ", interlaced" : ""));
            std::mt19937 rng(seed++);
            TestGif gif;
            TestPng png;
            gif.Width = png.Width = 21;
            gif.Height = png.Height = 11;
            gif.ColourBits = depth;
            png.ColourType = 3;
            png.Depth = depth;
            png.Interlaced = interlaced;
            // Both tables get 1 << depth entries of three bytes, from 6 bytes at depth 1 to 768 at
            // depth 8, with the same colours in the same places.
            for (int i = 0; i < (3 << depth); ++i) {
                uint8_t v = static_cast<uint8_t>(rng());
                gif.Colours.push_back(v);
                png.Colours.push_back(v);
            }
            for (int p = 0; p < 21 * 11; ++p) {
                uint8_t index = static_cast<uint8_t>(rng() & ((1u << depth) - 1));
                gif.Pixels.push_back(index);
                png.Samples.push_back(index);
            }
            ASSERT_TRUE(write_gif(path("pic.gif"), gif));
            ASSERT_TRUE(write_png(path("pic.png"), png));
            std::vector<uint8_t> want = bake("pic.gif");
            ASSERT_EQ(want.size(), 64u + 21 * 11);
            EXPECT_EQ(bake("pic.png"), want);
        }
    }
}

// Pixels of a few colours: the GIF marks with colour 0 the pixels that the PNG makes
// see-through, so both must give the same texture.
TEST_F(PngDir, AlphaBelowHalfIsSeeThrough) {
    const uint8_t colours[5][3] = {
        {200, 30, 30}, {30, 200, 30}, {30, 30, 200}, {90, 90, 90}, {250, 250, 10}};
    // Entries 1 to 5 hold the five colours and entry 0 stays for see-through pixels. An empty list
    // gives just the table, with a width that the caller has to set.
    auto gif_of = [&](const std::vector<int>& entries) {
        TestGif gif;
        gif.Width = static_cast<int>(entries.size());
        gif.Height = 1;
        gif.Colours.assign(768, 0);
        for (int i = 0; i < 5; ++i)
            for (int k = 0; k < 3; ++k) gif.Colours[(i + 1) * 3 + k] = colours[i][k];
        for (int e : entries) gif.Pixels.push_back(static_cast<uint8_t>(e));
        return gif;
    };
    struct Case {
        const char* Name;
        int ColourType, Depth;
        // Values are in the picture's own depth. They sit right at the edge: 127 and 32767 are
        // see-through, 128 and 32768 are opaque.
        std::vector<unsigned> Alpha;
        std::vector<int> Entries; // the GIF's pixels: 0 where the PNG's are see-through
    } cases[] = {
        {"RGBA 8", 6, 8, {0, 127, 128, 255, 1}, {0, 0, 3, 4, 0}},
        {"RGBA 16", 6, 16, {0, 32767, 32768, 65535, 256}, {0, 0, 3, 4, 0}},
        {"grey + alpha 8", 4, 8, {0, 127, 128, 255, 200}, {0, 0, 3, 4, 5}},
        {"grey + alpha 16", 4, 16, {65535, 32767, 32768, 0, 40000}, {1, 0, 3, 0, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TestPng png;
        png.Width = 5;
        png.Height = 1;
        png.ColourType = c.ColourType;
        png.Depth = c.Depth;
        bool grey = c.ColourType == 4;
        TestGif gif = gif_of({});
        for (int p = 0; p < 5; ++p) {
            const uint8_t* colour = colours[p];
            if (grey) {
                // Greys: the table's entry for this pixel becomes that grey.
                uint8_t g = colour[p % 3];
                for (int k = 0; k < 3; ++k) gif.Colours[(p + 1) * 3 + k] = g;
                png.Samples.push_back(static_cast<uint16_t>(c.Depth == 16 ? g * 257 : g));
            } else {
                for (int k = 0; k < 3; ++k)
                    png.Samples.push_back(
                        static_cast<uint16_t>(c.Depth == 16 ? colour[k] * 257 : colour[k]));
            }
            png.Samples.push_back(static_cast<uint16_t>(c.Alpha[p]));
            gif.Pixels.push_back(static_cast<uint8_t>(c.Entries[p] == 0 ? 0 : p + 1));
        }
        gif.Width = 5;
        gif.Height = 1;
        ASSERT_TRUE(write_gif(path("pic.gif"), gif));
        ASSERT_TRUE(write_png(path("pic.png"), png));
        std::vector<uint8_t> want = bake("pic.gif");
        ASSERT_EQ(want.size(), 64u + 5);
        std::vector<uint8_t> got = bake("pic.png");
        EXPECT_EQ(got, want);
        for (int p = 0; p < 5 && got.size() == want.size(); ++p)
            EXPECT_EQ(got[64 + p] == 0, c.Entries[p] == 0) << "pixel " << p;
    }

    // A palette picture's transparency chunk: entry 0 and the entries below half alpha.
    TestPng png;
    png.Width = 6;
    png.Height = 1;
    png.ColourType = 3;
    for (int i = 0; i < 6; ++i)
        for (int k = 0; k < 3; ++k)
            png.Colours.push_back(i == 0 ? 255 : colours[(i - 1) % 5][(k + i) % 3]);
    // Entry 0 has full alpha and must still be see-through, as colour 0 is in a GIF. Entries 1 and
    // 2 fall below half, and 128 for entry 3 is just enough.
    png.PaletteAlpha = {255, 0, 127, 128, 255}; // entry 5 has none: opaque
    png.Samples = {0, 1, 2, 3, 4, 5};
    TestGif gif;
    gif.Width = 6;
    gif.Height = 1;
    gif.Colours = png.Colours;
    gif.Colours.resize(768, 0);
    gif.Pixels = {0, 0, 0, 3, 4, 5};
    ASSERT_TRUE(write_gif(path("pal.gif"), gif));
    ASSERT_TRUE(write_png(path("pal.png"), png));
    std::vector<uint8_t> want = bake("pal.gif");
    EXPECT_EQ(bake("pal.png"), want);
    ASSERT_EQ(want.size(), 70u);
    EXPECT_EQ(std::vector<uint8_t>(want.begin() + 64, want.begin() + 67),
              (std::vector<uint8_t>{0, 0, 0}));

    // A colour key in an RGB picture makes that colour see-through.
    TestPng keyed;
    keyed.Width = 3;
    keyed.Height = 1;
    keyed.ColourType = 2;
    // The third pixel differs from the key by one in blue and must stay opaque: the match has to
    // be exact.
    keyed.Samples = {10, 20, 30, 200, 30, 30, 10, 20, 31};
    keyed.Key = {10, 20, 30};
    ASSERT_TRUE(write_png(path("key.png"), keyed));
    std::vector<uint8_t> t = bake("key.png");
    ASSERT_EQ(t.size(), 67u);
    EXPECT_EQ(t[64], 0);
    EXPECT_GE(t[65], 16);
    EXPECT_GE(t[66], 16);
}

// The chunk starting at offset at (its length field): data changed by edit, CRC redone.
void edit_chunk(std::vector<uint8_t>* bytes, size_t at, const std::vector<uint8_t>& data) {
    // data overwrites the start of the chunk's data and must not be longer than it, since the
    // length field stays as it is. Empty data just renews the CRC.
    for (size_t i = 0; i < data.size(); ++i) (*bytes)[at + 8 + i] = data[i];
    size_t length = (static_cast<size_t>((*bytes)[at]) << 24) | ((*bytes)[at + 1] << 16) |
                    ((*bytes)[at + 2] << 8) | (*bytes)[at + 3];
    // The CRC covers the four type bytes and the data, but not the length field, and is stored
    // with the highest byte first.
    uint32_t crc = png_crc(bytes->data() + at + 4, length + 4);
    for (int k = 0; k < 4; ++k)
        (*bytes)[at + 8 + length + k] = static_cast<uint8_t>(crc >> (24 - 8 * k));
}

// Walks the chunks from offset 8, behind the signature. A chunk takes 12 bytes for length, type
// and CRC besides its data, so the next one starts at length + 12. The result is the offset of the
// length field, and 0 means not found, which no chunk can have as its offset.
size_t find_chunk(const std::vector<uint8_t>& bytes, const char* type) {
    for (size_t at = 8; at + 12 <= bytes.size();) {
        if (std::equal(type, type + 4, bytes.begin() + static_cast<long>(at) + 4)) return at;
        size_t length = (static_cast<size_t>(bytes[at]) << 24) | (bytes[at + 1] << 16) |
                        (bytes[at + 2] << 8) | bytes[at + 3];
        at += length + 12;
    }
    return 0;
}

std::vector<uint8_t> be32(uint32_t v) {
    return {static_cast<uint8_t>(v >> 24), static_cast<uint8_t>(v >> 16),
            static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)};
}

TEST_F(PngDir, BrokenPngsAreRefusedWithOneLineAndTheOldTextureSurvives) {
    TestGif gif;
    TestPng png;
    same_picture(2, 8, false, 7, &gif, &png);
    std::vector<uint8_t> good = png_bytes(png);
    size_t ihdr = find_chunk(good, "IHDR");
    size_t idat = find_chunk(good, "IDAT");
    ASSERT_EQ(ihdr, 8u);
    ASSERT_GT(idat, 0u);

    // Width and height are the first eight bytes of the IHDR data. The CRC is renewed, so the tool
    // has to object to the size and not to the checksum.
    auto sized = [&](uint32_t w, uint32_t h) {
        std::vector<uint8_t> b = good;
        std::vector<uint8_t> data = be32(w);
        std::vector<uint8_t> hb = be32(h);
        data.insert(data.end(), hb.begin(), hb.end());
        edit_chunk(&b, ihdr, data);
        return b;
    };
    std::vector<uint8_t> bad_ihdr = good, bad_idat = good, bad_data = good;
    // Flips a bit in the width, which turns 19 into 275, and leaves the old CRC in place.
    bad_ihdr[ihdr + 8 + 2] ^= 1;
    size_t idat_length = (static_cast<size_t>(good[idat + 2]) << 8) | good[idat + 3];
    bad_idat[idat + 8 + idat_length] ^= 0x40; // its CRC
    bad_data[idat + 8 + 5] ^= 0x40;           // its compressed data, CRC redone
    edit_chunk(&bad_data, idat, {});
    // The sizes cover separate limits: 100000 x 100000 is ten thousand million, more than 32 bits
    // can hold, while 1 x 40000 is below 64000 pixels and fails by its side alone. NOEND lacks the
    // last 12 bytes, an IEND chunk without data.
    struct Case {
        const char* Name;
        std::vector<uint8_t> Bytes;
        const char* Message;
    } cases[] = {
        {"SIG.PNG", std::vector<uint8_t>(good.begin(), good.begin() + 8),
         "Cannot use PNG file SIG.PNG: picture data end early!\n"},
        {"HALF.PNG", std::vector<uint8_t>(good.begin(), good.begin() + idat + 30),
         "Cannot use PNG file HALF.PNG: picture data end early!\n"},
        {"NOEND.PNG", std::vector<uint8_t>(good.begin(), good.end() - 12),
         "Cannot use PNG file NOEND.PNG: picture data end early!\n"},
        {"CRC1.PNG", bad_ihdr, "Cannot use PNG file CRC1.PNG: bad CRC in IHDR chunk!\n"},
        {"CRC2.PNG", bad_idat, "Cannot use PNG file CRC2.PNG: bad CRC in IDAT chunk!\n"},
        {"HUGE.PNG", sized(100000, 100000),
         "Cannot use PNG file HUGE.PNG: 100000 x 100000 is more than 64000 pixels!\n"},
        {"WIDEST.PNG", sized(0x7FFFFFFF, 1),
         "Cannot use PNG file WIDEST.PNG: 2147483647 x 1 is more than 64000 pixels!\n"},
        {"TALL.PNG", sized(1, 40000),
         "Cannot use PNG file TALL.PNG: 1 x 40000 has a side of more than 32767 pixels!\n"},
        {"DATA.PNG", bad_data, "Cannot use PNG file DATA.PNG: corrupt picture data!\n"},
        {"ZERO.PNG", sized(0, 13), "Cannot use PNG file ZERO.PNG: invalid IHDR data!\n"},
        // A side beyond what PNG allows.
        {"OVER.PNG", sized(0x80000000u, 1),
         "Cannot use PNG file OVER.PNG: PNG unsigned integer out of range!\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        write_file(path(c.Name), c.Bytes);
        std::string tex = std::string(c.Name).substr(0, std::string(c.Name).find('.')) + ".TEX";
        // An older texture lies in place, so the test can tell that a refused picture neither
        // removes nor rewrites it.
        write_file(path(tex), {'o', 'l', 'd'});
        RunResult r = run_program(PICBAKE, {c.Name}, Dir);
        EXPECT_EQ(r.ExitCode, 1);
        EXPECT_EQ(r.Output, c.Message);
        EXPECT_EQ(read_file(path(tex)), (std::vector<uint8_t>{'o', 'l', 'd'}));
        // In a list, the same line.
        std::string text = std::string("1 1 0 ") + c.Name;
        write_file(path("reel.lst"), std::vector<uint8_t>(text.begin(), text.end()));
        r = run_program(FLIPREEL, {"reel.lst"}, Dir);
        EXPECT_EQ(r.ExitCode, 1);
        EXPECT_EQ(r.Output, c.Message);
        EXPECT_FALSE(file_exists(path("REEL.TEX")));
    }
}

TEST_F(PngDir, PicturesAreToldByTheirContents) {
    TestGif gif;
    TestPng png;
    same_picture(6, 8, false, 9, &gif, &png);
    ASSERT_TRUE(write_gif(path("g.gif"), gif));
    std::vector<uint8_t> want = bake("g.gif");
    ASSERT_FALSE(want.empty());

    // A PNG is read under the name typed; a PNG stored under a .GIF name works too.
    ASSERT_TRUE(write_png(path("art.png"), png));
    EXPECT_EQ(bake("art.png"), want);
    ASSERT_TRUE(write_png(path("FAKE.GIF"), png));
    // No fake.bmp exists: the tool takes FAKE.GIF for that name and finds by its contents that it
    // is a PNG.
    EXPECT_EQ(bake("fake.bmp"), want);
    // A name that is no PNG keeps the old rule: the .GIF of that name.
    write_file(path("other.png"), read_file(path("g.gif")));
    // other.png holds GIF data, so its name is turned into OTHER.GIF, which does not exist.
    RunResult r = run_program(PICBAKE, {"other.png"}, Dir);
    EXPECT_EQ(r.ExitCode, 1);
    EXPECT_EQ(r.Output, "Cannot use GIF file OTHER.GIF: file not found!\n");

    // A list mixing GIF and PNG frames.
    write_file(path("mix.lst"),
               std::vector<uint8_t>({'2', ' ', '1', ' ', '5', ' ', 'g', '.', 'g', 'i', 'f', ' ',
                                     'a', 'r', 't', '.', 'p', 'n', 'g'}));
    r = run_program(FLIPREEL, {"mix.lst"}, Dir);
    ASSERT_EQ(r.ExitCode, 0) << r.Output;
    std::vector<uint8_t> t = read_file(path("MIX.TEX"));
    // The two frames follow one header, each of 19 * 13 = 247 texels, so the parts behind it can
    // be compared with the single texture's.
    ASSERT_EQ(t.size(), 64u + 2 * 19 * 13);
    EXPECT_EQ(std::vector<uint8_t>(t.begin() + 64, t.begin() + 64 + 247),
              std::vector<uint8_t>(want.begin() + 64, want.end()));
    EXPECT_EQ(std::vector<uint8_t>(t.begin() + 64 + 247, t.end()),
              std::vector<uint8_t>(want.begin() + 64, want.end()));
}

} // namespace
