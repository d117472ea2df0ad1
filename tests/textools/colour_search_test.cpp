// The fast nearest-colour search against the entry-by-entry one (nearest_colour), colour
// for colour, on palettes with repeated and equally distant entries; and the colour
// matching that flipreel keeps from picture to picture against matching each picture
// on its own.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "convert.h"
#include "palette.h"

namespace {

struct TestPalette {
    const char* Name;
    std::vector<uint8_t> Bytes; // 768
    bool FullBytes;             // components beyond 6 bits, searched with 8-bit colours too
};

std::vector<TestPalette> test_palettes() {
    std::vector<TestPalette> palettes;
    std::vector<uint8_t> shipped(768);
    EXPECT_EQ(read_palette(shipped.data(), PALETTE_FILE), 1);
    palettes.push_back({"shipped", shipped, false});

    // 240 entries from 64 colours of a coarse grid: every colour three or four times, and
    // most colours between grid points equally far from several of them.
    std::mt19937 rng(7);
    std::vector<uint8_t> grid(768, 0);
    for (int j = 16; j < 256; ++j) {
        int cell = static_cast<int>(rng() % 64);
        for (int k = 0; k < 3; ++k)
            grid[j * 3 + k] = static_cast<uint8_t>((cell >> (2 * k) & 3) * 21);
    }
    palettes.push_back({"grid", grid, false});

    // Any bytes, with runs of entries repeated further on.
    std::vector<uint8_t> bytes(768);
    for (uint8_t& b : bytes) b = static_cast<uint8_t>(rng());
    for (int j = 200; j < 256; ++j)
        for (int k = 0; k < 3; ++k) bytes[j * 3 + k] = bytes[(j - 150) * 3 + k];
    palettes.push_back({"bytes", bytes, true});

    palettes.push_back({"flat", std::vector<uint8_t>(768, 40), true});
    return palettes;
}

// How many entries are nearest to the colour (more than one: a tie).
int nearest_count(const uint8_t* palette, int r, int g, int b) {
    int best = INT32_MAX, count = 0;
    for (int j = 16; j < 256; ++j) {
        int dr = r - palette[j * 3], dg = g - palette[j * 3 + 1], db = b - palette[j * 3 + 2];
        int d = dr * dr + dg * dg + db * db;
        if (d < best) {
            best = d;
            count = 0;
        }
        count += d == best;
    }
    return count;
}

TEST(ColourSearch, EveryWayGivesTheEntryByEntryAnswerForEveryColour) {
    const ColourMatcher::Vectors ways[] = {ColourMatcher::Vectors::Best,
                                           ColourMatcher::Vectors::Sse2,
                                           ColourMatcher::Vectors::Portable};
    std::mt19937 rng(11);
    for (const TestPalette& p : test_palettes()) {
        if (std::string(p.Name) == "flat") continue; // the grid has repeated entries
        SCOPED_TRACE(p.Name);
        const bool count_ties = std::string(p.Name) == "grid";
        ColourMatcher matcher(p.Bytes.data());
        // Every 6-bit colour, and for palettes of any bytes 8-bit colours too: the corners
        // of the cube and many at random.
        std::vector<std::array<int, 3>> colours;
        for (int r = 0; r < 64; ++r)
            for (int g = 0; g < 64; ++g)
                for (int b = 0; b < 64; ++b) colours.push_back({r, g, b});
        if (p.FullBytes) {
            for (int corner = 0; corner < 8; ++corner)
                colours.push_back(
                    {corner & 1 ? 255 : 0, corner & 2 ? 255 : 0, corner & 4 ? 255 : 0});
            for (int n = 0; n < 50000; ++n)
                colours.push_back({static_cast<int>(rng() & 255), static_cast<int>(rng() & 255),
                                   static_cast<int>(rng() & 255)});
        }
        int ties = 0;
        for (const auto& [r, g, b] : colours) {
            uint8_t want = nearest_colour(p.Bytes.data(), r, g, b);
            for (ColourMatcher::Vectors way : ways) {
                matcher.use_vectors(way);
                ASSERT_EQ(matcher.search(r, g, b), want)
                    << "way " << static_cast<int>(way) << " colour " << r << " " << g << " " << b;
            }
            if (r < 64 && g < 64 && b < 64) {
                ASSERT_EQ(matcher.nearest(r, g, b), want);
            }
            if (count_ties) ties += nearest_count(p.Bytes.data(), r, g, b) > 1;
        }
        // The grid is made to have ties, which the first entry has to win.
        if (count_ties) {
            EXPECT_GT(ties, 100000);
        }
    }
}

TEST(ColourSearch, TableMapIsTheNearestOfEveryEntry) {
    std::mt19937 rng(3);
    for (const TestPalette& p : test_palettes()) {
        SCOPED_TRACE(p.Name);
        for (int round = 0; round < 20; ++round) {
            uint8_t table[768], map[256];
            for (uint8_t& b : table) b = static_cast<uint8_t>(round < 10 ? rng() % 64 : rng());
            build_colour_map(table, p.Bytes.data(), map);
            EXPECT_EQ(map[0], 0);
            for (int i = 1; i < 256; ++i)
                ASSERT_EQ(map[i], nearest_colour(p.Bytes.data(), table[i * 3], table[i * 3 + 1],
                                                 table[i * 3 + 2]))
                    << "entry " << i;
        }
    }
}

// One matcher mapping table after table keeps answers from one table for the next: each
// map is still the nearest of every entry, with colours met again, colours that share a
// place in what is kept (thousands of them), black entries that pad a short table, and
// 6-bit tables as well as 8-bit ones.
TEST(ColourSearch, TableMapsOfOneMatcherAreTheNearestOfEveryEntry) {
    std::mt19937 rng(5);
    for (const TestPalette& p : test_palettes()) {
        SCOPED_TRACE(p.Name);
        ColourMatcher matcher(p.Bytes.data());
        std::vector<uint8_t> pool(300 * 3);
        for (uint8_t& b : pool) b = static_cast<uint8_t>(rng() % 64);
        for (int round = 0; round < 60; ++round) {
            uint8_t table[768], map[256];
            for (int i = 0; i < 256; ++i)
                for (int k = 0; k < 3; ++k)
                    table[i * 3 + k] = round % 3 == 0   ? static_cast<uint8_t>(rng())
                                       : round % 3 == 1 ? pool[(i + round * 7) % 300 * 3 + k]
                                                        : static_cast<uint8_t>(rng() % 64);
            if (round % 4 == 1) std::memset(table + 600, 0, 768 - 600); // black padding
            matcher.map_table(table, map);
            EXPECT_EQ(map[0], 0);
            for (int i = 1; i < 256; ++i)
                ASSERT_EQ(map[i], nearest_colour(p.Bytes.data(), table[i * 3], table[i * 3 + 1],
                                                 table[i * 3 + 2]))
                    << "round " << round << " entry " << i;
        }
    }
}

// ---- picture after picture ----

constexpr int W = 13, H = 7;

struct Picture {
    SourcePicture Source;
    std::vector<uint8_t> Pixels; // indices, or unused for true colour
};

Picture indexed(uint32_t table_seed, uint32_t pixel_seed, int see_through = -1) {
    Picture p;
    p.Source.Columns = W;
    p.Source.Rows = H;
    std::mt19937 rng(table_seed);
    for (int i = 0; i < 768; ++i) {
        p.Source.Colours[i] = static_cast<uint8_t>(rng());
        p.Source.Palette[i] = static_cast<uint8_t>(p.Source.Colours[i] >> 2);
    }
    std::memset(p.Source.SeeThrough, 0, sizeof(p.Source.SeeThrough));
    p.Source.SeeThrough[0] = true;
    if (see_through >= 0) p.Source.SeeThrough[see_through] = true;
    std::mt19937 pixels(pixel_seed);
    for (int i = 0; i < W * H; ++i) p.Pixels.push_back(static_cast<uint8_t>(pixels() % 24));
    p.Pixels.back() = 255; // the table's last entry is used too
    return p;
}

Picture true_colour(uint32_t seed) {
    Picture p;
    p.Source.Columns = W;
    p.Source.Rows = H;
    p.Source.TrueColour = true;
    std::mt19937 rng(seed);
    for (int i = 0; i < W * H * 4; ++i) p.Source.Rgba.push_back(static_cast<uint8_t>(rng()));
    p.Pixels.assign(W * H, 0);
    return p;
}

// The frame of a picture mapped on its own by nearest_colour, column by column.
std::vector<uint8_t> by_hand(const Picture& p, const uint8_t* palette) {
    std::vector<uint8_t> frame(W * H);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            int i = p.Pixels[y * W + x];
            const uint8_t* c = &p.Source.Palette[i * 3];
            frame[x * H + y] =
                i == 0 || p.Source.SeeThrough[i] ? 0 : nearest_colour(palette, c[0], c[1], c[2]);
        }
    return frame;
}

std::vector<uint8_t> map_with(PictureMapper* mapper, const Picture& p) {
    std::vector<uint8_t> src = p.Pixels, frame(W * H);
    mapper->map(src.data(), p.Source, frame.data());
    return frame;
}

std::vector<uint8_t> map_alone(const Picture& p, const uint8_t* palette, const MapOptions& o) {
    std::vector<uint8_t> src = p.Pixels, frame(W * H);
    map_picture(src.data(), p.Source, palette, frame.data(), o);
    return frame;
}

TEST(PictureMapper, PictureAfterPictureGivesWhatEachGivesAlone) {
    std::vector<uint8_t> palette(768);
    ASSERT_EQ(read_palette(palette.data(), PALETTE_FILE), 1);
    std::vector<Picture> run = {
        indexed(1, 1),    indexed(1, 2), // one table, other pixels
        indexed(1, 2, 5),                // the same table, entry 5 see-through
        indexed(1, 3),    indexed(2, 3), // another table
        indexed(1, 4),                   // the first table again
        true_colour(9),   indexed(1, 5), // a true-colour picture between them
    };
    // The first table with its last component changed: a table that differs only there.
    run.push_back(indexed(1, 6));
    SourcePicture& changed = run.back().Source;
    changed.Palette[767] = static_cast<uint8_t>((changed.Palette[767] + 32) % 64);
    changed.Colours[767] = static_cast<uint8_t>(changed.Palette[767] << 2);
    run.push_back(indexed(1, 6));

    MapOptions options[3];
    options[1].Metric = ColourMetric::OkLab;
    options[2].Dither = true;
    for (const MapOptions& o : options) {
        const bool plain = &o == &options[0];
        SCOPED_TRACE(static_cast<int>(o.Metric) * 2 + o.Dither);
        PictureMapper mapper(palette.data(), o);
        for (size_t n = 0; n < run.size(); ++n) {
            std::vector<uint8_t> frame = map_with(&mapper, run[n]);
            ASSERT_EQ(frame, map_alone(run[n], palette.data(), o)) << "picture " << n;
            if (plain && !run[n].Source.TrueColour) {
                ASSERT_EQ(frame, by_hand(run[n], palette.data())) << "picture " << n;
            }
        }
    }
}

} // namespace
