// The zone reader: the walk over the chunks, the records it builds, the zones it refuses
// and the messages and exit codes of its failures.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cctype>
#include <cstring>
#include <functional>
#include <random>

#include "world/collision.h"
#include "world/control.h"
#include "world/world.h"
#include "world/zone_reader.h"
#include "world_fixture.h"

namespace {

// A small zone with every kind of record; each field that a check looks at can be set.
struct ZoneRecipe {
    int16_t Textures = 2; // A.TEX, B.TEX
    int16_t Points = 3;   // (0,0) (100,0) (100,100)
    int16_t Effects = 1;
    int16_t FloorTexture = 1;
    int16_t FloorEffect = -1;
    int16_t SpareFloorTexture = -1; // a second floor that no wall draws
    uint16_t WallFlags = WALL_VISIBLE | WALL_TOPEDGE | WALL_BOTEDGE;
    int16_t Point1 = 0, Point2 = 1;
    int16_t WallTexture = 0, WallEffect = 0;
    int16_t TopFloor = 0, BotFloor = 0;
    // 16.16 fixed point, and the true distance between points 0 and 1.
    int32_t Length = 100 << 16;
    int16_t ObjectPoint = 2, ObjectTexture = 1;
    bool Player = true;
};

ZoneFile make_zone(const ZoneRecipe& s) {
    ZoneFile z;
    z.signature();
    if (s.Player) z.player(10, -20, 64);
    z.chunk('T', s.Textures);
    for (int i = 0; i < s.Textures; ++i) z.name(i % 2 ? "B.TEX" : "A.TEX");
    z.chunk('V', s.Points);
    const int16_t xy[3][2] = {{0, 0}, {100, 0}, {100, 100}};
    for (int i = 0; i < s.Points; ++i) z.w(xy[i % 3][0]).w(xy[i % 3][1]);
    z.chunk('E', s.Effects);
    for (int i = 0; i < s.Effects; ++i) {
        // The two words are the low and high half of the flags. In the four-word groups below,
        // TexMove holds a value and a rate for each of its two axes, the others a value, minimum,
        // maximum and rate per second.
        z.w(0x33).w(0);             // TexMove, Fading, TopMove, BotMove
        z.w(5).w(12).w(7).w(-1);    // TexMove values and deltas
        z.w(100).w(0).w(200).w(24); // TopMove
        z.w(0).w(-10).w(10).w(1);   // BotMove
        z.w(8).w(0).w(16).w(-12);   // HMove
        z.w(3).w(0).w(15).w(120);   // Fading
    }
    z.chunk('F', 2);
    // Floor 0 is the one the wall refers to at both edges by default; floor 1 stays undrawn unless
    // a test points the wall at it.
    z.w(1).w(-8).w(s.FloorTexture).w(s.FloorEffect);
    z.w(0).w(96).w(s.SpareFloorTexture).w(-1);
    z.chunk('W', 1);
    z.w(s.WallFlags).w(s.Point1).w(s.Point2).w(128).w(16);
    // The 32-bit length is split low word first: 100 << 16 goes out as 0 and then 100.
    z.w(s.Length & 0xFFFF).w((s.Length >> 16) & 0xFFFF);
    z.w(s.WallTexture).w(s.WallEffect).w(s.TopFloor).w(s.BotFloor);
    z.chunk('O', 1);
    z.w(7).w(s.ObjectPoint).w(32).w(90).w(s.ObjectTexture);
    return z;
}

// The whole message, nothing before or after it.
class ZoneReader : public ::testing::Test {
  protected:
    // The directory comes first because the writers use relative names. The files are written anew
    // for each test, which lets a test delete or spoil one without harm to the next.
    void SetUp() override {
        test_enter_directory();
        test_world_reset();
        write_palette("PALETTE.PAL");
        write_texture("A.TEX", 64, 64, 1, 0, 1);
        write_texture("B.TEX", 32, 16, 2, 12, 2);
    }
    static void load(const ZoneFile& z) {
        // Goes past the file layer, so neither the 4,096-byte read nor a missing zone file plays a
        // part here.
        read_zone_bytes(z.Bytes.data(), static_cast<int32_t>(z.Bytes.size()));
    }
};

TEST_F(ZoneReader, EditorsEmptyZoneLoadsWithEveryCountZero) {
    ZoneFile z = empty_zone();
    ASSERT_EQ(z.Bytes.size(), 52u);
    write_file("KORVANE.ZON", z.Bytes);
    // 4864 is a whole number of granules (304 of 16), so even one byte taken for an array of no
    // records would leave too little for the palette or show in HeapFree.
    test_heap_reset(4864); // room for the palette and nothing else
    ASSERT_EQ(read_zone_file("KORVANE.ZON"), 0);
    EXPECT_EQ(TextureCount, 0);
    EXPECT_EQ(PointCount, 0);
    EXPECT_EQ(EffectCount, 0);
    EXPECT_EQ(FloorCount, 0);
    EXPECT_EQ(WallCount, 0);
    EXPECT_EQ(ObjectCount, 0);
    ASSERT_NE(PaletteBlock, nullptr);
    EXPECT_EQ(PaletteBlock[0], 0);
    EXPECT_EQ(PaletteBlock[300], 300 % 251);
    EXPECT_EQ(PaletteBlock[4863], 4863 % 251);
    EXPECT_EQ(ThePlayer.X, 4096 << 16);
    EXPECT_EQ(ThePlayer.Y, 4096 << 16);
    EXPECT_EQ(ThePlayer.Height, 64 << 16);
    EXPECT_EQ(ThePlayer.Heading, 0);
    EXPECT_EQ(ThePlayer.LookOffset, 0);
    // Neither 100 nor 160 stands in the zone's words, so these are starting values and not read
    // ones.
    EXPECT_EQ(ThePlayer.HorizonRow, 100);
    EXPECT_EQ(ThePlayer.ShadeDistance, 160 << 16);
    EXPECT_EQ(ThePlayer.FloorBelow, nullptr);
    EXPECT_EQ(ThePlayer.CeilingAbove, nullptr);
    EXPECT_EQ(HeapFree, 0);
    EXPECT_EQ(TestConsole, "");
}

TEST_F(ZoneReader, BuildsEveryRecordWithConversionsAndResolvedReferences) {
    load(make_zone({}));
    ASSERT_EQ(TextureCount, 2);
    EXPECT_EQ(Textures[0].Header.Width, 64);
    EXPECT_EQ(Textures[1].Header.Height, 16);
    // B.TEX asks for 12 frames a second, and rates are divided by 12, which makes one whole frame
    // a step.
    EXPECT_EQ(Textures[1].FrameStep, 1 << 16);

    ASSERT_EQ(PointCount, 3);
    EXPECT_EQ(Points[1].X, 100 << 16);
    EXPECT_EQ(Points[2].Y, 100 << 16);

    ASSERT_EQ(EffectCount, 1);
    const Effect& e = Effects[0];
    EXPECT_EQ(e.Flags, 0x33u);
    EXPECT_EQ(e.OffsetU, 5 << 16);
    EXPECT_EQ(e.DeltaU, 65536); // 12 per second: 1.0 per frame
    EXPECT_EQ(e.OffsetV, 7 << 16);
    // -65536 / 12 is -5461.33, cut toward zero; rounding down would give -5462.
    EXPECT_EQ(e.DeltaV, -5461); // -1 per second
    EXPECT_EQ(e.TopValue, 100 << 16);
    EXPECT_EQ(e.TopMin, 0);
    EXPECT_EQ(e.TopMax, 200 << 16);
    EXPECT_EQ(e.TopDelta, 2 << 16);
    EXPECT_EQ(e.BotMin, -10 << 16);
    EXPECT_EQ(e.BotDelta, 5461); // 1 per second
    EXPECT_EQ(e.HValue, 8 << 16);
    EXPECT_EQ(e.HDelta, -65536);
    EXPECT_EQ(e.FadeValue, 3 << 16);
    EXPECT_EQ(e.FadeMax, 15 << 16);
    EXPECT_EQ(e.FadeDelta, 10 << 16);

    ASSERT_EQ(FloorCount, 2);
    EXPECT_EQ(Floors[0].Flags, 1);
    EXPECT_EQ(Floors[0].Height, -8 << 16);
    // File indices have become addresses into the loaded arrays. Comparing addresses proves that
    // the right record was picked, not just one with equal contents.
    EXPECT_EQ(Floors[0].Texture, &Textures[1]);
    EXPECT_EQ(Floors[0].Effect, nullptr);
    EXPECT_EQ(Floors[1].Texture, nullptr); // no wall draws it

    ASSERT_EQ(WallCount, 1);
    const Wall& w = Walls[0];
    EXPECT_EQ(w.Flags, WALL_VISIBLE | WALL_TOPEDGE | WALL_BOTEDGE);
    EXPECT_EQ(w.Point1, &Points[0]);
    EXPECT_EQ(w.Point2, &Points[1]);
    EXPECT_EQ(w.Top, 128 << 16); // file word 3
    EXPECT_EQ(w.Bot, 16 << 16);  // file word 4
    EXPECT_EQ(w.Length, 0x00640000);
    EXPECT_EQ(w.Texture, &Textures[0]);
    EXPECT_EQ(w.Effect, &Effects[0]);
    EXPECT_EQ(w.TopFloor, &Floors[0]);
    EXPECT_EQ(w.BotFloor, &Floors[0]);

    ASSERT_EQ(ObjectCount, 1);
    EXPECT_EQ(Objects[0].Spare, 7);
    EXPECT_EQ(Objects[0].Point, &Points[2]);
    EXPECT_EQ(Objects[0].Height, 32 << 16);
    EXPECT_EQ(Objects[0].Angle, 90);
    EXPECT_EQ(Objects[0].Texture, &Textures[1]);

    EXPECT_EQ(ThePlayer.X, 10 << 16);
    EXPECT_EQ(ThePlayer.Y, -20 << 16);

    // The heap is taken in the order the chunks come: palette, textures with their
    // pixels, points, effects, floors, walls, objects.
    const void* order[] = {
        PaletteBlock, Textures, Textures[0].Pixels, Textures[1].Pixels, Points, Effects, Floors,
        Walls,        Objects};
    // Each address must lie above the one before, so an allocation made out of turn is named by
    // its index.
    for (size_t i = 1; i < std::size(order); ++i) EXPECT_LT(order[i - 1], order[i]) << i;
}

TEST_F(ZoneReader, NegativeOptionalReferencesAreNone) {
    ZoneRecipe s;
    s.WallFlags = 0; // neither drawn nor edged: no texture or floor needed
    // Different negative numbers are used from here on, down to the 16-bit minimum, to show that
    // anything below zero counts as none and not -1 alone.
    s.WallTexture = -1;
    s.WallEffect = -5;
    s.TopFloor = -1;
    s.BotFloor = -32768;
    s.FloorEffect = -2;
    load(make_zone(s));
    EXPECT_EQ(Walls[0].Texture, nullptr);
    EXPECT_EQ(Walls[0].Effect, nullptr);
    EXPECT_EQ(Walls[0].TopFloor, nullptr);
    EXPECT_EQ(Walls[0].BotFloor, nullptr);
    EXPECT_EQ(Floors[0].Effect, nullptr);
}

TEST_F(ZoneReader, ChunksOutOfTheEditorsOrderAreFoundByFurtherPasses) {
    // 'P' after 'T' and 'V': the first pass reads T and V, the second P and the rest.
    ZoneFile z;
    z.signature().chunk('T', 1).name("A.TEX").chunk('V', 1).w(3).w(4);
    z.player(1, 2, 3);
    // The object's five zeros make it refer to point 0 and texture 0, so both must be loaded by
    // the time this chunk is read.
    z.chunk('E', 0).chunk('F', 0).chunk('W', 0).chunk('O', 1).w(0).w(0).w(0).w(0).w(0);
    load(z);
    EXPECT_EQ(ThePlayer.X, 1 << 16);
    EXPECT_EQ(TextureCount, 1);
    EXPECT_EQ(PointCount, 1);
    EXPECT_EQ(ObjectCount, 1);
    EXPECT_EQ(Objects[0].Point, &Points[0]);
}

TEST_F(ZoneReader, ReadsOnlyTheFirst4096BytesOfTheFile) {
    // Chunks that end exactly at byte 4,096, then bytes that are no zone at all.
    ZoneFile z;
    // 2 bytes of signature, 26 of player, 4 for 'T', 4 + 4044 for 'V' and 16 for the last four
    // chunks make 4,096.
    z.signature().player(0, 0, 64).chunk('T', 0).chunk('V', 1011);
    for (int i = 0; i < 1011; ++i) z.w(i).w(-i);
    z.chunk('E', 0).chunk('F', 0).chunk('W', 0).chunk('O', 0);
    ASSERT_EQ(z.Bytes.size(), 4096u);
    while (z.Bytes.size() < 5000) z.w(0x7777);
    write_file("BIG.ZON", z.Bytes);
    // Success shows that the tail was left alone: 0x7777 is no chunk tag and would have the zone
    // refused.
    ASSERT_EQ(read_zone_file("BIG.ZON"), 0);
    EXPECT_EQ(PointCount, 1011);
    EXPECT_EQ(Points[1010].Y, -1010 * 65536);
}

TEST_F(ZoneReader, AnOddLastByteIsIgnored) {
    ZoneFile z = empty_zone();
    z.Bytes.push_back('P'); // as a word of its own it would start a 'P' chunk
    load(z);
    EXPECT_EQ(ThePlayer.X, 4096 << 16);
}

TEST_F(ZoneReader, MissingZoneFile) {
    // EXPECT_EXIT runs the call in a child process, so the exit does not end the test program, and
    // the child's stderr is what gets matched.
    EXPECT_EXIT(read_zone_file("NOWHERE.ZON"), ::testing::ExitedWithCode(1),
                exactly("Cannot open zone file!\n"));
}

struct BadZone {
    // Becomes part of the test's name, so two cases must still differ once their spaces have
    // turned to underscores.
    const char* Name;
    std::function<ZoneFile()> Make;
};

ZoneFile with(std::function<void(ZoneRecipe&)> change) {
    ZoneRecipe s;
    // The change is applied to a fresh set of defaults, so cases cannot affect one another.
    change(s);
    return make_zone(s);
}

// These must all end in the same message. They cover the signature, the walk over the chunks,
// sizes and counts, references at the first index too high and at -1, and references that are
// needed only under certain wall flags.
const BadZone BadZones[] = {
    {"no signature", [] { return ZoneFile().w(0x435B).player(0, 0, 0); }},
    {"one byte", [] { return ZoneFile{{0x5A}}; }},
    {"no bytes", [] { return ZoneFile{}; }},
    {"unknown tag", [] { return make_zone({}).w('Q'); }},
    {"unknown tag first", [] { return ZoneFile().signature().w(0).player(0, 0, 0); }},
    {"records past the end",
     [] {
         ZoneFile z = make_zone({});
         // Takes away the last word, the object's texture, while the count still promises a whole
         // record.
         z.Bytes.resize(z.Bytes.size() - 2);
         return z;
     }},
    {"count word missing", [] { return make_zone({}).w('O'); }},
    {"player chunk cut short",
     [] {
         ZoneFile z = empty_zone();
         // Leaves the signature, the five words that open the player chunk and 8 of the palette
         // name's 16 bytes.
         z.Bytes.resize(20);
         return z;
     }},
    {"negative count", [] { return empty_zone().chunk('V', -1); }},
    {"no player chunk", [] { return with([](ZoneRecipe& s) { s.Player = false; }); }},
    {"Point1 out of range", [] { return with([](ZoneRecipe& s) { s.Point1 = 3; }); }},
    {"Point1 negative", [] { return with([](ZoneRecipe& s) { s.Point1 = -1; }); }},
    {"Point2 out of range", [] { return with([](ZoneRecipe& s) { s.Point2 = 3; }); }},
    {"Point2 negative", [] { return with([](ZoneRecipe& s) { s.Point2 = -1; }); }},
    {"object point out of range", [] { return with([](ZoneRecipe& s) { s.ObjectPoint = 3; }); }},
    {"object point negative", [] { return with([](ZoneRecipe& s) { s.ObjectPoint = -1; }); }},
    {"object texture out of range",
     [] { return with([](ZoneRecipe& s) { s.ObjectTexture = 2; }); }},
    {"object texture negative", [] { return with([](ZoneRecipe& s) { s.ObjectTexture = -1; }); }},
    {"TopEdge without a top floor", [] { return with([](ZoneRecipe& s) { s.TopFloor = -1; }); }},
    {"BotEdge without a bottom floor", [] { return with([](ZoneRecipe& s) { s.BotFloor = -1; }); }},
    {"drawn floor without a texture",
     [] { return with([](ZoneRecipe& s) { s.FloorTexture = -1; }); }},
    {"drawn floor texture out of range",
     [] { return with([](ZoneRecipe& s) { s.FloorTexture = 2; }); }},
    {"undrawn floor texture out of range",
     [] { return with([](ZoneRecipe& s) { s.SpareFloorTexture = 2; }); }},
    {"top floor drawn through TopEdge only",
     [] {
         return with([](ZoneRecipe& s) {
             // BotEdge is off, so the missing bottom floor is allowed and the refusal can come
             // only from the top floor's lack of a texture.
             s.WallFlags = WALL_VISIBLE | WALL_TOPEDGE;
             s.TopFloor = 1; // the spare floor, texture -1
             s.BotFloor = -1;
         });
     }},
    {"visible wall without a texture",
     [] { return with([](ZoneRecipe& s) { s.WallTexture = -1; }); }},
    {"wall texture out of range", [] { return with([](ZoneRecipe& s) { s.WallTexture = 2; }); }},
    {"wall effect out of range", [] { return with([](ZoneRecipe& s) { s.WallEffect = 1; }); }},
    {"top floor out of range",
     [] {
         return with([](ZoneRecipe& s) {
             // No edge flag is set, so nothing draws the floor, yet an index equal to the floor
             // count of 2 is refused all the same.
             s.WallFlags = WALL_VISIBLE;
             s.TopFloor = 2;
         });
     }},
    {"bottom floor out of range",
     [] {
         return with([](ZoneRecipe& s) {
             s.WallFlags = WALL_VISIBLE;
             s.BotFloor = 2;
         });
     }},
    {"floor effect out of range", [] { return with([](ZoneRecipe& s) { s.FloorEffect = 1; }); }},
    {"wall length 0", [] { return with([](ZoneRecipe& s) { s.Length = 0; }); }},
    {"walls before their points",
     [] {
         ZoneFile z;
         z.signature().player(0, 0, 64).chunk('T', 0).chunk('E', 0).chunk('F', 0);
         // The wall is sound in itself: points 0 and 1, length 100 and no optional references.
         // Only the chunk order is wrong, since its points are not yet known when it is read.
         z.chunk('W', 1).w(0).w(0).w(1).w(128).w(0).w(0).w(100).w(-1).w(-1).w(-1).w(-1);
         z.chunk('V', 2).w(0).w(0).w(100).w(0).chunk('O', 0);
         return z;
     }},
};

class BadZoneFormat : public ZoneReader, public ::testing::WithParamInterface<BadZone> {};

TEST_P(BadZoneFormat, IsRefusedBeforeAnythingLoads) {
    ZoneFile z = GetParam().Make();
    // A palette that cannot be opened: a zone refused after loading would say so.
    ::unlink("PALETTE.PAL");
    EXPECT_EXIT(load(z), ::testing::ExitedWithCode(1), exactly("Bad zone file format!\n"));
}

// Test names take letters, digits and underscores, so a space or other sign in a case's name
// becomes an underscore: "no signature" runs as no_signature.
INSTANTIATE_TEST_SUITE_P(Cases, BadZoneFormat, ::testing::ValuesIn(BadZones), [](const auto& info) {
    std::string name;
    for (char c : std::string(info.param.Name))
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
});

TEST_F(ZoneReader, ValidFixtureOfTheTableLoads) {
    // The zone the table spoils, unspoilt, loads: each case fails for its one change.
    load(make_zone({}));
    EXPECT_EQ(TestConsole, "");
    EXPECT_EQ(WallCount, 1);
}

TEST_F(ZoneReader, ZoneFileThroughTheFileLayer) {
    write_file("KORVANE.ZON", make_zone({}).Bytes);
    EXPECT_EQ(read_zone_file("KORVANE.ZON"), 0);
    EXPECT_EQ(WallCount, 1);
}

TEST_F(ZoneReader, MissingPaletteAndTextureFiles) {
    ::unlink("PALETTE.PAL");
    // The load fails in a child process, so this process still has its world untouched when the
    // second failure is set up.
    EXPECT_EXIT(load(make_zone({})), ::testing::ExitedWithCode(1),
                exactly("Cannot open PAL file!\n"));
    // The palette is asked for before the textures, so it must be back for the load to get as far
    // as B.TEX.
    write_palette("PALETTE.PAL");
    ::unlink("B.TEX");
    EXPECT_EXIT(load(make_zone({})), ::testing::ExitedWithCode(1),
                exactly("\nCannot open TEX file\nB.TEX"));
}

// The heap that each array needs, as the loader takes it (granules of 16 bytes).
int32_t granules(int32_t bytes) {
    // 17 becomes 32 while 16 stays 16.
    return (bytes + 15) & ~15;
}

TEST_F(ZoneReader, OutOfMemoryForEachArray) {
    int32_t palette = 4864;
    // Each allocation is rounded by itself: the two records together, then 4096 bytes for the
    // pixels of A.TEX and 1024 for the two frames of B.TEX.
    int32_t textures = granules(2 * sizeof(Texture)) + granules(64 * 64) + granules(32 * 16 * 2);
    int32_t points = granules(3 * sizeof(Point));
    int32_t effects = granules(sizeof(Effect));
    int32_t floors = granules(2 * sizeof(Floor));
    int32_t walls = granules(sizeof(Wall));
    // Each heap holds what comes before the failing allocation and too little for that one, so the
    // case shows which allocation ran out. The palette and the pixels share one message, and only
    // the heap size tells them apart.
    struct Case {
        int32_t Heap;
        const char* Message;
    } cases[] = {
        {palette - 1, "Cannot allocate memory!\n"},
        {palette + granules(2 * sizeof(Texture)) - 1, "Cannot allocate memory for Texs!\n"},
        {palette + granules(2 * sizeof(Texture)), "Cannot allocate memory!\n"}, // pixels
        {palette + textures, "Cannot allocate memory for Points!\n"},
        {palette + textures + points, "Cannot allocate memory for Effects!\n"},
        {palette + textures + points + effects, "Cannot allocate memory for Floors!\n"},
        {palette + textures + points + effects + floors, "Cannot allocate memory for Walls!\n"},
        {palette + textures + points + effects + floors + walls,
         "Cannot allocate memory for Objects!\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Message);
        // The small heap is made inside the child, so the cases disturb neither each other nor the
        // parent's heap.
        EXPECT_EXIT(
            {
                test_heap_reset(c.Heap);
                load(make_zone({}));
            },
            ::testing::ExitedWithCode(1), exactly(c.Message));
    }
    // With room for the object added, the load must succeed and leave nothing, which shows that
    // the sums above account for everything the loader takes.
    test_heap_reset(palette + textures + points + effects + floors + walls +
                    granules(sizeof(Object)));
    load(make_zone({}));
    EXPECT_EQ(HeapFree, 0);
}

// A reload's reading ends nothing: every failure that would end the run comes back as a
// result, with the same message kept and nothing printed, and the next read starts clean.
TEST_F(ZoneReader, WhileRefusingEveryFailureComesBackWithItsMessage) {
    struct Case {
        std::string Name;
        std::function<void()> Spoil; // the files or the heap as the case needs them
        // Held as built bytes: the functions of the table have already run when the loop starts.
        ZoneFile Zone;
        const char* Message;
    };
    std::vector<Case> cases;
    for (const BadZone& bad : BadZones)
        cases.push_back({bad.Name, [] {}, bad.Make(), "Bad zone file format!\n"});
    cases.push_back(
        {"no palette", [] { ::unlink("PALETTE.PAL"); }, make_zone({}), "Cannot open PAL file!\n"});
    cases.push_back(
        {"no texture", [] { ::unlink("B.TEX"); }, make_zone({}), "\nCannot open TEX file\nB.TEX"});
    cases.push_back({"not a texture",
                     [] {
                         // Three bytes, fewer than the four of the marker, so the file is too
                         // short even for the comparison.
                         write_file("A.TEX", {'G', 'I', 'F'});
                     },
                     make_zone({}), "A.TEX is not a TEX file!\n"});
    // A writer not yet done: the file is shorter than its header or block says.
    cases.push_back({"short texture", [] { write_texture("B.TEX", 32, 16, 2, 12, 1); },
                     make_zone({}), "B.TEX is shorter than its header says!\n"});
    // One byte under the 4864 that a palette takes.
    cases.push_back({"short palette",
                     [] { write_file("PALETTE.PAL", std::vector<uint8_t>(4863, 1)); },
                     make_zone({}), "PALETTE.PAL is shorter than a palette!\n"});
    cases.push_back({"no memory for the walls",
                     [] {
                         // Room for everything up to and including the floors, so the walls are
                         // the first to find none.
                         test_heap_reset(4864 + granules(2 * sizeof(Texture)) + granules(64 * 64) +
                                         granules(32 * 16 * 2) + granules(3 * sizeof(Point)) +
                                         granules(sizeof(Effect)) + granules(2 * sizeof(Floor)));
                     },
                     make_zone({}), "Cannot allocate memory for Walls!\n"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Brings back the files, the world and the heap after the previous case. It has to come
        // before Spoil, whose changes it would otherwise undo.
        SetUp();
        c.Spoil();
        TestConsole.clear();
        // With this set a failure returns 1 instead of ending the process, so the read can run
        // here without a child. It is a global, so it is cleared straight after the read to keep
        // the mode out of other tests.
        ZoneRefuses = true;
        int16_t result = read_zone_bytes(c.Zone.Bytes.data(), int32_t(c.Zone.Bytes.size()));
        ZoneRefuses = false;
        EXPECT_EQ(result, 1);
        EXPECT_EQ(std::string(zone_refusal()), c.Message);
        EXPECT_EQ(TestConsole, "");
    }
    // Through the file layer, and a good zone afterwards leaves no message.
    SetUp();
    // Stays on for two reads, a refused one and a good one, to show that the first leaves nothing
    // behind that spoils the second.
    ZoneRefuses = true;
    EXPECT_EQ(read_zone_file("NOWHERE.ZON"), 1);
    EXPECT_STREQ(zone_refusal(), "Cannot open zone file!\n");
    write_file("KORVANE.ZON", make_zone({}).Bytes);
    EXPECT_EQ(read_zone_file("KORVANE.ZON"), 0);
    ZoneRefuses = false;
    // The good read must have emptied the message left by NOWHERE.ZON.
    EXPECT_STREQ(zone_refusal(), "");
    EXPECT_EQ(WallCount, 1);
    // The files it was asked for, each once: the palette, then the textures.
    ASSERT_EQ(zone_data_name_count(), 3);
    // The zone file itself is not in the list, and neither is NOWHERE.ZON from the read before.
    EXPECT_STREQ(zone_data_name(0), "PALETTE.PAL");
    EXPECT_STREQ(zone_data_name(1), "A.TEX");
    EXPECT_STREQ(zone_data_name(2), "B.TEX");
}

} // namespace

namespace {

// Damaged copies of a valid zone either load, with every reference usable by the frame
// loop, or are refused with one of the loader's messages; nothing else happens.
TEST_F(ZoneReader, DamagedZonesLoadOrAreRefused) {
    // The empty first alternative stands for a zone that loaded and printed nothing. The [^\n]*
    // parts admit whatever the damage made of a file name, and the anchors rule out extra output.
    const std::string messages =
        "^(|Bad zone file format!\n|Cannot open PAL file!\n|\nCannot open TEX file\n[^\n]*|"
        "[^\n]* is not a TEX file!\n|Cannot allocate memory[^\n]*\n)$";
    const ZoneFile base = make_zone({});
    // A fixed seed gives the same 150 zones on each run, so the round number printed with a
    // failure is enough to find the zone again.
    std::mt19937 random(4);
    for (int round = 0; round < 150; ++round) {
        ZoneFile z = base;
        // One to four bytes get new values; a new value may happen to equal the old one.
        int changes = 1 + static_cast<int>(random() % 4);
        for (int i = 0; i < changes; ++i)
            z.Bytes[random() % z.Bytes.size()] = static_cast<uint8_t>(random());
        // About one zone in four is also cut, to some length below its full size.
        if (random() % 4 == 0) z.Bytes.resize(random() % z.Bytes.size());
        // Each round has its own child. A zone that loads goes on to sys_exit(0), a refused one
        // exits with 1, and a crash ends by a signal, for which WIFEXITED is false, so the round
        // fails.
        EXPECT_EXIT(
            {
                load(z);
                CollisionPass pass;
                collision_begin(&pass, true);
                for (int frame = 0; frame < 3; ++frame) {
                    animate_world();
                    player_control();
                    // Goes over the whole wall array, not only the walls near the player, so that
                    // a bad reference in a distant wall is met too.
                    for (int32_t w = 0; w < WallCount; ++w)
                        collide_wall(&pass, &Walls[w], Walls[w].Bot, Walls[w].Top);
                    collision_end(&pass);
                }
                sys_exit(0);
            },
            [](int status) { return WIFEXITED(status) && WEXITSTATUS(status) <= 1; }, messages)
            << round;
    }
}

} // namespace
