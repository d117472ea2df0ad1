// The zone file: bytes written, the reader's walk, and dump -> build round trips.
#include "fixtures.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// dump then build: the text of a zone parsed back must give the same bytes.
std::vector<uint8_t> through_source(const std::vector<uint8_t>& bytes, std::string* text) {
    Zone zone;
    std::vector<Finding> notes;
    EXPECT_TRUE(read_zone(bytes.data(), bytes.size(), &zone, &notes));
    *text = zone_source_text(zone, notes);
    Zone back;
    std::vector<SourceError> errors;
    bool ok = parse_zone_source(*text, &back, nullptr, &errors);
    EXPECT_TRUE(ok) << (errors.empty() ? "" : errors[0].Text) << "\n" << *text;
    return ok ? zone_bytes(back) : std::vector<uint8_t>();
}

TEST(ZoneFile, EmptyZoneIsTheEditorsFiftyTwoBytes) {
    Zone z;
    zone_init(&z);
    std::vector<uint8_t> b = zone_bytes(z);
    const uint8_t expected[52] = {
        0x5A, 0x43, 'P', 0,   0,   0, 0x00, 0x10, 0x00, 0x10, 64,  0, 'P', 'A', 'L', 'E', 'T', 'T',
        'E',  '.',  'P', 'A', 'L', 0, 0,    0,    0,    0,    'T', 0, 0,   0,   'V', 0,   0,   0,
        'E',  0,    0,   0,   'F', 0, 0,    0,    'W',  0,    0,   0, 'O', 0,   0,   0};
    ASSERT_EQ(b.size(), 52u);
    EXPECT_EQ(0, std::memcmp(b.data(), expected, 52));
    // An empty source builds the same file.
    Zone fromText;
    std::vector<SourceError> errors;
    ASSERT_TRUE(parse_zone_source("# nothing here\n\n", &fromText, nullptr, &errors));
    EXPECT_EQ(zone_bytes(fromText), b);
}

struct RoundTrip {
    const char* Name;
    const char* Source;
    size_t Word;       // a word of the file to look at
    uint16_t Expected; // its value
};

// Word positions: 0 signature, 1-13 'P', 14 'T' (2 words + 8 per texture), then
// 'V' (2 + 2 per point), 'E' (2 + 22), 'F' (2 + 4), 'W' (2 + 11), 'O' (2 + 5).
const RoundTrip RoundTrips[] = {
    // wall (0,0)-(100,0): Length 00640000h, words 0000h and 0064h (wall words 5 and 6)
    {"WallLengthLow", "point X=0 Y=0\npoint X=100 Y=0\nwall Point1=0 Point2=1", 33, 0x0000},
    {"WallLengthHigh", "point X=0 Y=0\npoint X=100 Y=0\nwall Point1=0 Point2=1", 34, 0x0064},
    // effect flags 33h: words 0033h 0000h
    {"EffectFlagsLow", "effect Flags=TexMove|Fading|TopMove|BotMove", 20, 0x0033},
    {"EffectFlagsHigh", "effect Flags=TexMove|Fading|TopMove|BotMove", 21, 0x0000},
    // object at height 32 facing 90: 32 in object word 2, 90 in word 3
    {"ObjectHeight",
     "texture Name=A.TEX\npoint X=1 Y=2\nobject Point=0 Height=32 Angle=90 Texture=0", 38, 32},
    {"ObjectAngle",
     "texture Name=A.TEX\npoint X=1 Y=2\nobject Point=0 Height=32 Angle=90 Texture=0", 39, 90},
    // a Length given in the source is kept as given, even when it is not the distance
    {"LengthAsGiven", "point X=0 Y=0\npoint X=100 Y=0\nwall Point1=0 Point2=1 Length=1.5", 33,
     0x8000},
    {"Spare", "point X=0 Y=0\nobject Spare=-7 Point=0", 28, 0xFFF9},
    // wall (0,0)-(128,128): sqrt(32768) * 65536 truncated is 00B504F3h
    {"DiagonalLength", "point X=0 Y=0\npoint X=128 Y=128\nwall Point1=0 Point2=1", 33, 0x04F3},
    {"UnknownWallBits", "point X=0 Y=0\npoint X=1 Y=0\nwall Flags=Visible|0x8020 Point1=0 Point2=1",
     28, 0x8021},
    // bytes after the terminator are kept: "DOOR.TEX", 0, "X"
    {"TailBytesOfAName", "texture Name=\"DOOR.TEX\\0X\"", 20, 'X' << 8},
    {"NegativeReference", "floor Texture=-5", 16 + 2 + 2 + 2 + 2, 0xFFFB},
};

class RoundTripTest : public ::testing::TestWithParam<RoundTrip> {};

TEST_P(RoundTripTest, StoresTheWordAndDumpBuildsTheSameBytes) {
    const RoundTrip& c = GetParam();
    Zone z;
    std::vector<SourceError> errors;
    ASSERT_TRUE(parse_zone_source(c.Source, &z, nullptr, &errors)) << errors[0].Text;
    std::vector<uint8_t> bytes = zone_bytes(z);
    ASSERT_GT(bytes.size(), 2 * c.Word + 1);
    EXPECT_EQ(word_at(bytes, c.Word), c.Expected);
    std::string text;
    EXPECT_EQ(through_source(bytes, &text), bytes) << text;
}

INSTANTIATE_TEST_SUITE_P(Cases, RoundTripTest, ::testing::ValuesIn(RoundTrips),
                         [](const auto& info) { return std::string(info.param.Name); });

// Every field at random values, as the editor could write them (names terminated,
// with anything after the terminator): dump then build gives the same bytes.
TEST(ZoneFile, RandomZonesSurviveDumpAndBuild) {
    std::mt19937 rng(12345);
    auto word = [&]() { return int16_t(rng() & 0xFFFF); };
    auto small = [&](int n) { return int16_t(int(rng() % uint32_t(n + 2)) - 1); };
    auto name = [&](uint8_t out[16]) {
        for (int i = 0; i < 16; i++) out[i] = uint8_t(rng() & 0xFF);
        out[rng() % 16] = 0;
    };
    for (int round = 0; round < 200; round++) {
        Zone z;
        zone_init(&z);
        z.X = word();
        z.Y = word();
        z.Height = word();
        name(z.PaletteName);
        int n = int(rng() % 8);
        for (int i = 0; i < n; i++) {
            ZoneTexture t;
            name(t.Name);
            z.Textures.push_back(t);
            z.Points.push_back({word(), int16_t(rng() % 3)});
            ZoneEffect e;
            e.Flags = rng();
            for (int16_t& p : e.Params) p = (rng() & 1) ? word() : 0;
            z.Effects.push_back(e);
            z.Floors.push_back({word(), word(), small(n), small(n)});
        }
        for (int i = 0; i < n; i++) {
            int16_t p1 = small(n), p2 = small(n);
            int32_t length = int32_t(rng());
            if ((rng() & 1) && p1 >= 0 && p1 < n && p2 >= 0 && p2 < n)
                wall_length(z.Points[size_t(p1)].X, z.Points[size_t(p1)].Y, z.Points[size_t(p2)].X,
                            z.Points[size_t(p2)].Y, &length);
            z.Walls.push_back(
                {word(), p1, p2, word(), word(), length, small(n), small(n), small(n), small(n)});
            z.Objects.push_back({word(), small(n), word(), word(), small(n)});
        }
        std::vector<uint8_t> bytes = zone_bytes(z);
        std::string text;
        ASSERT_EQ(through_source(bytes, &text), bytes) << "round " << round << "\n" << text;
    }
}

TEST(ZoneReader, ReadsTheLayoutLikeTheEditorAndNotesWhatIsOdd) {
    Zone z;
    zone_init(&z);
    z.Points = {{1, 2}, {3, 4}};
    std::vector<uint8_t> good = zone_bytes(z);
    struct Case {
        const char* Name;
        std::vector<uint8_t> Bytes;
        const char* Note; // expected in the notes, "" for none
    };
    std::vector<uint8_t> unknown = good;
    unknown.insert(unknown.begin() + 28, {0x34, 0x12}); // before 'T'
    std::vector<uint8_t> truncated(good.begin(), good.begin() + 28 + 4 + 4 + 4 + 2);
    std::vector<uint8_t> no_count(good.begin(), good.begin() + 28 + 2); // 'T', then the end
    std::vector<uint8_t> odd = good;
    odd.push_back(9);
    std::vector<uint8_t> negative = good;
    negative[30] = 0xFF, negative[31] = 0xFF; // 'T' count -1
    std::vector<uint8_t> no_player(good.begin(), good.begin() + 2);
    no_player.insert(no_player.end(), good.begin() + 28, good.end());
    std::vector<uint8_t> twice = good;
    twice.insert(twice.end(), {'V', 0, 1, 0, 9, 0, 9, 0});
    std::vector<uint8_t> swapped(good.begin(), good.begin() + 28);
    swapped.insert(swapped.end(), {'V', 0, 0, 0, 'T', 0, 0, 0});
    std::vector<uint8_t> reserved = good;
    reserved[4] = 5;
    const Case cases[] = {
        {"good", good, ""},
        {"unknown", unknown,
         "the word at byte 28 is not a chunk tag; the editor skips it; the "
         "engine rejects"},
        {"truncated", truncated,
         "announces 2 records but holds 1 and part of one more; the editor refuses the file"},
        {"odd", odd, "odd byte at byte 60"},
        {"no count", no_count, "the editor reads it as -1 and refuses the file"},
        // The editor refuses a count below 0 (or above its table) as a whole.
        {"negative", negative, "its count is -1; the editor refuses the file"},
        {"no player", no_player, "the 'P' chunk is missing"},
        {"twice", twice, "appears a second time"},
        {"swapped", swapped, "not in the order P, T, V, E, F, W, O"},
        {"reserved", reserved, "reserved second word is 5"},
    };
    for (const Case& c : cases) {
        Zone r;
        std::vector<Finding> notes;
        ASSERT_TRUE(read_zone(c.Bytes.data(), c.Bytes.size(), &r, &notes)) << c.Name;
        std::string text = all_text(notes);
        if (*c.Note == 0)
            EXPECT_EQ(text, "") << c.Name;
        else
            EXPECT_NE(text.find(c.Note), std::string::npos) << c.Name << ":\n" << text;
    }
    // The truncated points chunk keeps the whole point and fills the rest with -1.
    Zone r;
    std::vector<Finding> notes;
    read_zone(truncated.data(), truncated.size(), &r, &notes);
    ASSERT_EQ(r.Points.size(), 2u);
    EXPECT_EQ(r.Points[1].X, 3);
    EXPECT_EQ(r.Points[1].Y, -1);
    // The repeated chunk replaces the first.
    read_zone(twice.data(), twice.size(), &r, &notes);
    ASSERT_EQ(r.Points.size(), 1u);
    EXPECT_EQ(r.Points[0].X, 9);
    // Not a zone at all.
    const uint8_t bad[] = {0x43, 0x5A};
    EXPECT_FALSE(read_zone(bad, 2, &r, &notes));
    EXPECT_FALSE(read_zone(bad, 0, &r, &notes));
}

TEST(EngineWalk, RejectsWhatTheEngineCannotFollow) {
    Zone z;
    zone_init(&z);
    std::vector<uint8_t> good = zone_bytes(z);
    EXPECT_EQ(engine_walk(good.data(), good.size()), "");

    // 5,000 bytes: a points chunk whose records run past the first 4,096 bytes.
    z.Points.assign(1200, {1, 1});
    std::vector<uint8_t> big = zone_bytes(z);
    EXPECT_GT(big.size(), 4096u);
    EXPECT_NE(engine_walk(big.data(), big.size()).find("'V' chunk at byte 32 run past"),
              std::string::npos);
    // Exactly what fits in 4,096 bytes is accepted, with an odd last byte ignored.
    z.Points.assign((4096 - 52) / 4, {1, 1});
    std::vector<uint8_t> full = zone_bytes(z);
    ASSERT_EQ(full.size(), 4096u);
    EXPECT_EQ(engine_walk(full.data(), full.size()), "");
    full.push_back(0x50);
    EXPECT_EQ(engine_walk(full.data(), full.size()), "");

    std::vector<uint8_t> unknown = good;
    unknown.push_back(0x20), unknown.push_back(0);
    EXPECT_EQ(engine_walk(unknown.data(), unknown.size()),
              "the word at byte 52 is not a chunk tag");
    std::vector<uint8_t> negative = good;
    negative[30] = 0xFE, negative[31] = 0xFF;
    EXPECT_EQ(engine_walk(negative.data(), negative.size()),
              "the 'T' chunk at byte 28 has the negative count -2");
    std::vector<uint8_t> no_player(good.begin(), good.begin() + 2);
    no_player.insert(no_player.end(), good.begin() + 28, good.end());
    EXPECT_EQ(engine_walk(no_player.data(), no_player.size()), "there is no 'P' chunk in them");
    // Chunks in another order still walk (several passes).
    std::vector<uint8_t> reordered(good.begin(), good.begin() + 2);
    reordered.insert(reordered.end(), good.begin() + 28, good.end());
    reordered.insert(reordered.end(), good.begin() + 2, good.begin() + 28);
    EXPECT_EQ(engine_walk(reordered.data(), reordered.size()), "");
}

TEST(FixedText, PrintsTheShortestDecimalThatReadsBack) {
    EXPECT_EQ(fixed_text(100 << 16), "100");
    EXPECT_EQ(fixed_text(0x8000), "0.5");
    EXPECT_EQ(fixed_text(-0x18000), "-1.5");
    EXPECT_EQ(fixed_text(0xB504F3), "181.019333");
    EXPECT_EQ(fixed_text(1), "0.000015");
    EXPECT_EQ(fixed_text(INT32_MIN), "-32768");
    EXPECT_EQ(fixed_text(INT32_MAX), "32767.999985");
    // Every text reads back to its value.
    for (int32_t v : {1, 2, 3, 0xFFFF, 0x10001, -1, -0xFFFF, INT32_MAX, INT32_MIN + 1}) {
        Zone z;
        std::vector<SourceError> errors;
        std::string src = "point X=0 Y=0\nwall Point1=0 Point2=0 Length=" + fixed_text(v);
        ASSERT_TRUE(parse_zone_source(src, &z, nullptr, &errors)) << src;
        EXPECT_EQ(z.Walls[0].Length, v) << src;
    }
}

} // namespace
