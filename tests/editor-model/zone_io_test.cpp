// Zone files: the exact bytes written, round trips, refused and damaged files, and saves
// that fail without harming the old file.
#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdarg>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

#include "edit_ops.h"
#include "fixture.h"
#include "history.h"
#include "model.h"
#include "prompt.h"
#include "textures.h"
#include "title_menu.h"
#include "zone_io.h"

using Bytes = std::vector<uint8_t>;

// Everything loading may change, byte for byte (whole tables, reachable or not).
struct Snapshot {
    Bytes Data;
};
// Copies raw memory, padding included, so two snapshots are only comparable within one run. The
// zone name, the view and the templates are not part of it.
static Snapshot snapshot() {
    Snapshot s;
    auto add = [&](const void* p, size_t n) {
        const auto* b = static_cast<const uint8_t*>(p);
        s.Data.insert(s.Data.end(), b, b + n);
    };
    // sizeof covers a whole table only while these are true arrays; for pointers it would give the
    // size of the pointer.
    add(Points, sizeof Points), add(Textures, sizeof Textures), add(Floors, sizeof Floors);
    add(Walls, sizeof Walls), add(Effects, sizeof Effects), add(Objects, sizeof Objects);
    for (const int16_t* c :
         {&PointCount, &TextureCount, &FloorCount, &WallCount, &EffectCount, &ObjectCount})
        add(c, sizeof *c);
    add(PaletteName, sizeof PaletteName), add(&Player, sizeof Player);
    return s;
}

// The reachable zone as text, field by field (for comparing zones that went through a
// file, where unreachable records and padding do not count).
__attribute__((format(printf, 2, 3))) static void appendf(std::string& s, const char* format, ...) {
    // One call adds at most 255 characters and longer output is cut, so lines with many values are
    // built from several calls.
    char line[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    s += line;
}

// Two zones are equal when their texts are equal, and a failed comparison prints readable lines.
// Use counts and Found are included although the file does not store them, so loading has to
// rebuild both.
static std::string describe() {
    std::string s;
    appendf(s, "palette %.16s player %d %d %d\n", PaletteName, Player.X, Player.Y, Player.Height);
    for (int i = 0; i < TextureCount; ++i) {
        const Texture& t = Textures[i];
        appendf(s, "texture %d %.16s uses %d found %d header", i, t.Name, t.Uses, t.Found);
        // Only the first 12 header bytes take part; a difference further on goes unnoticed here.
        for (int b = 0; b < 12; ++b) appendf(s, " %02x", t.FileHeader[b]);
        appendf(s, "\n");
    }
    for (int i = 0; i < PointCount; ++i)
        appendf(s, "point %d %d %d uses %d\n", i, Points[i].X, Points[i].Y, Points[i].Uses);
    for (int i = 0; i < EffectCount; ++i) {
        appendf(s, "effect %d flags %x uses %d:", i, Effects[i].Flags, Effects[i].Uses);
        for (int p = 0; p < EFFECT_PARAMS; ++p) appendf(s, " %d", Effects[i].Param[p]);
        appendf(s, "\n");
    }
    for (int i = 0; i < FloorCount; ++i) {
        const Floor& f = Floors[i];
        appendf(s, "floor %d %d %d %d %d uses %d\n", i, f.Flags, f.Height, f.Texture, f.Effect,
                f.Uses);
    }
    for (int i = 0; i < WallCount; ++i) {
        const Wall& w = Walls[i];
        // Seventeen significant digits tell any two doubles apart, so a length that changed in its
        // last bit still shows.
        appendf(s, "wall %d %d %d-%d %d %d %.17g %d %d %d %d\n", i, w.Flags, w.Point1, w.Point2,
                w.Top, w.Bot, w.Length, w.Texture, w.Effect, w.TopFloor, w.BotFloor);
    }
    for (int i = 0; i < ObjectCount; ++i) {
        const Object& o = Objects[i];
        appendf(s, "object %d %d %d %d %d %d\n", i, o.Spare, o.Point, o.Angle, o.Height, o.Texture);
    }
    return s;
}

// Words are stored low byte first, negatives in two's complement: 0x435A becomes 5A 43, and -3
// becomes FD FF.
static void put_word(Bytes& b, int w) {
    b.push_back(uint8_t(w & 0xFF));
    b.push_back(uint8_t((w >> 8) & 0xFF));
}
// Names fill a fixed field of 16 bytes, padded with zeros. A name of 16 characters or more leaves
// no room for a terminator.
static void put_name(Bytes& b, const char* name) {
    char field[16] = {};
    std::memcpy(field, name, std::min<size_t>(std::strlen(name), 16));
    b.insert(b.end(), field, field + 16);
}

// The empty zone of a fresh editor.
static Bytes empty_zone() {
    // Written out by hand instead of through the saving code, so a change of format cannot change
    // both sides of the comparison.
    Bytes b;
    put_word(b, 0x435A);
    // The P chunk has no record count. The word after its tag is not a player field either: the
    // three that follow are X, Y and Height, then comes the palette name.
    put_word(b, 'P'), put_word(b, 0), put_word(b, 4096), put_word(b, 4096), put_word(b, 64);
    put_name(b, "PALETTE.PAL");
    // The other chunks are a tag and a count, in this fixed order; a count of 0 has no records
    // after it.
    for (char tag : {'T', 'V', 'E', 'F', 'W', 'O'}) put_word(b, tag), put_word(b, 0);
    return b;
}

// A small room using every kind and field.
static void build_room() {
    // Textures, points and effects come before the floors, walls and objects that refer to them,
    // because creating a record turns a reference outside its table into none. A failed ASSERT in
    // here leaves only this helper, not the calling test.
    set_name(PaletteName, "DUSK.PAL");
    Player = {1024, 2048, 48};
    ASSERT_EQ(append_texture(), 0);
    ASSERT_EQ(append_texture(), 1);
    set_name(Textures[0].Name, "BRICK.TEX");
    set_name(Textures[1].Name, "SKY.TEX");
    // The corners of a 256 by 512 rectangle. The fifth point, (1128, 1256), is its centre and
    // carries the object.
    const int16_t xy[4][2] = {{1000, 1000}, {1256, 1000}, {1256, 1512}, {1000, 1512}};
    for (const auto& p : xy) ASSERT_GE(append_point(p[0], p[1]), 0);
    ASSERT_GE(append_point(1128, 1256), 0);
    ASSERT_EQ(append_effect(), 0);
    ASSERT_EQ(append_effect(), 1);
    Effects[0].Flags = EFFECT_TEXMOVE | EFFECT_FADING | EFFECT_TOPMOVE | EFFECT_BOTMOVE;
    // Bits in both halves of the 32-bit flags show that neither word is lost in the file.
    Effects[1].Flags = 0x80000040u;
    for (int p = 0; p < EFFECT_PARAMS; ++p) {
        // Each parameter gets its own value, so swapped or shifted parameters would show. The
        // second effect starts at the lowest 16-bit value.
        Effects[0].Param[p] = int16_t(p * 7 - 50);
        Effects[1].Param[p] = int16_t(-32768 + p);
    }
    // Floor 0 uses texture 0 and effect 1. Floor 1 uses texture 1 and no effect, which later tests
    // rely on when texture 1 disappears.
    FloorTemplate = {FLOOR_VISIBLE, 0, 0, 1, 0};
    ASSERT_EQ(append_floor(), 0);
    FloorTemplate = {0, 128, 1, NONE, 0};
    ASSERT_EQ(append_floor(), 1);
    WallTemplate.Flags = WALL_VISIBLE | WALL_TOPEDGE | WALL_BOTEDGE;
    WallTemplate.Texture = 0, WallTemplate.Effect = 0;
    WallTemplate.TopFloor = 1, WallTemplate.BotFloor = 0;
    // The modulo closes the loop: the walls run 0-1, 1-2, 2-3 and 3-0.
    for (int i = 0; i < 4; ++i) ASSERT_EQ(append_wall(int16_t(i), int16_t((i + 1) % 4)), i);
    Walls[3].Flags = WALL_MASKED | WALL_SKYWALL;
    // Writing the fields directly bypasses the use counts, so the old references must be released
    // first, while the fields still hold them. BotFloor keeps its reference and is not released.
    release_ref(KIND_TEXTURE, Walls[3].Texture);
    release_ref(KIND_FLOOR, Walls[3].TopFloor);
    release_ref(KIND_EFFECT, Walls[3].Effect);
    // -5 is none just as -1 is, but it must come back from a file as -5.
    Walls[3].Texture = NONE, Walls[3].TopFloor = NONE, Walls[3].Effect = -5;
    Walls[3].Top = -20, Walls[3].Bot = 300;
    // The template's point is none; append_object puts the object on the point it is given, here
    // 4.
    ObjectTemplate = {5, NONE, 90, 32, 1};
    ASSERT_EQ(append_object(4), 0);
    expect_uses_match_references();
}

using ZoneIoTest = EditorTest;

TEST_F(ZoneIoTest, AFreshEditorSavesTheEmptyZone) {
    ASSERT_TRUE(write_zone_file("EMPTY.ZON"));
    EXPECT_EQ(read_file("EMPTY.ZON"), empty_zone());
    // 2 bytes of signature, 26 for P and 4 for each of the six empty chunks.
    EXPECT_EQ(read_file("EMPTY.ZON").size(), 52u);
}

TEST_F(ZoneIoTest, SavedFieldsAreWhereTheFormatPutsThem) {
    ASSERT_GE(append_point(0, 0), 0);
    ASSERT_GE(append_point(100, 0), 0);
    ASSERT_EQ(append_wall(0, 1), 0);
    ASSERT_EQ(append_effect(), 0);
    Effects[0].Flags = 0x33;
    ObjectTemplate.Height = 32, ObjectTemplate.Angle = 90;
    ASSERT_EQ(append_object(0), 0);
    ASSERT_TRUE(write_zone_file("F.ZON"));
    const Bytes b = read_file("F.ZON");
    // Words come back unsigned, so a stored -1 reads as 0xFFFF.
    auto word = [&](size_t at) { return int(uint16_t(b[at] | b[at + 1] << 8)); };
    // Signature, P (26 bytes), T (4), V (4 + 8), then E.
    size_t at = 2 + 26 + 4 + 12;
    EXPECT_EQ(word(at), 'E');
    // Effect flags take two words, low word first.
    EXPECT_EQ(word(at + 4), 0x33);
    EXPECT_EQ(word(at + 6), 0);
    // Past the tag, the count and one effect of 44 bytes. No floors were made, so F is only its 4
    // bytes.
    at += 4 + 44;
    EXPECT_EQ(word(at), 'F');
    at += 4;
    EXPECT_EQ(word(at), 'W');
    EXPECT_EQ(word(at + 4), 0);         // Flags
    // Flags, both points, Top and Bot fill the first 10 bytes of a wall. The length follows in
    // 16.16 fixed point: 100.0 is 0x00640000, so its low word is 0 and its high word 0x64.
    EXPECT_EQ(word(at + 4 + 10), 0);    // Length, low word
    EXPECT_EQ(word(at + 4 + 12), 0x64); // Length, high word: 100.0
    EXPECT_EQ(word(at + 4 + 14), 0xFFFF);
    // A wall takes 22 bytes.
    at += 4 + 22;
    EXPECT_EQ(word(at), 'O');
    // Height comes before Angle in the file, the reverse of their order in the template's
    // initialiser. Different values, 32 and 90, would show a swap.
    EXPECT_EQ(word(at + 4 + 4), 32);
    EXPECT_EQ(word(at + 4 + 6), 90);
    // An object is 10 bytes, and nothing follows the last chunk.
    EXPECT_EQ(b.size(), at + 4 + 10);
}

// A wall between far points of a loaded zone is longer than 16.16 can hold: the saved
// length stops at the largest value instead of wrapping.
TEST_F(ZoneIoTest, OverlongWallLengthIsHeldToTheLargestValue) {
    // The distance is 65535 times the square root of 2, about 92680, while signed 16.16 ends just
    // below 32768.
    ASSERT_GE(append_point(-32768, -32768), 0);
    ASSERT_GE(append_point(32767, 32767), 0);
    ASSERT_EQ(append_wall(0, 1), 0);
    ASSERT_TRUE(write_zone_file("FAR.ZON"));
    const Bytes b = read_file("FAR.ZON");
    // Signature, P, an empty T, V with two points of 4 bytes, empty E and F, the head of W, then
    // the 10 bytes before the length. The check below steps back 14 bytes to the W tag.
    const size_t length_at = 2 + 26 + 4 + 4 + 8 + 4 + 4 + 4 + 10;
    ASSERT_EQ(b[length_at - 14], 'W');
    // 0x7FFFFFFF, low byte first.
    EXPECT_EQ(Bytes(b.begin() + long(length_at), b.begin() + long(length_at) + 4),
              (Bytes{0xFF, 0xFF, 0xFF, 0x7F}));
}

TEST_F(ZoneIoTest, SaveThenLoadGivesTheSameZone) {
    // Only one of the room's two textures exists on disk, so the load meets both a found and a
    // missing one.
    write_file("BRICK.TEX", texture_header(64, 64, 1, 0));
    build_room();
    ASSERT_TRUE(write_zone_file("ROOM.ZON"));
    // Loading reads the headers from disk. The room in memory needs the same step before it is
    // described, or Found and the header bytes would differ.
    read_texture_header(&Textures[0]);
    read_texture_header(&Textures[1]);
    const std::string saved = describe();
    const Bytes file = read_file("ROOM.ZON");

    // Kinds missing from a file are kept, so without this reset a chunk that failed to load could
    // pass on old records.
    editor_reset();
    ASSERT_TRUE(read_zone_file("ROOM.ZON"));
    EXPECT_EQ(describe(), saved);
    EXPECT_EQ(Textures[0].Found, 1);
    EXPECT_EQ(Textures[1].Found, 0);
    EXPECT_EQ(Objects[0].Height, 32);
    EXPECT_EQ(Objects[0].Angle, 90);
    EXPECT_EQ(Objects[0].Spare, 5);
    EXPECT_EQ(Effects[1].Flags, 0x80000040u);
    expect_uses_match_references();

    // A second save must give the same bytes, which also covers file contents that describe does
    // not print.
    ASSERT_TRUE(write_zone_file("AGAIN.ZON"));
    EXPECT_EQ(read_file("AGAIN.ZON"), file);
}

TEST_F(ZoneIoTest, WallLengthKeepsSixteenFractionBits) {
    ASSERT_GE(append_point(0, 0), 0);
    ASSERT_GE(append_point(128, 128), 0);
    ASSERT_EQ(append_wall(0, 1), 0);
    EXPECT_DOUBLE_EQ(Walls[0].Length, std::sqrt(32768.0));
    ASSERT_TRUE(write_zone_file("DIAG.ZON"));
    editor_reset();
    ASSERT_TRUE(read_zone_file("DIAG.ZON"));
    ASSERT_EQ(WallCount, 1);
    // Exact equality works because a whole number divided by 65536 fits a double. It also shows
    // that the length is taken from the file: recomputed from the points it would be the square
    // root again.
    EXPECT_EQ(Walls[0].Length, 11863283 / 65536.0); // sqrt(32768) * 65536 = 11863283.2...
    EXPECT_LT(std::sqrt(32768.0) - Walls[0].Length, 1 / 65536.0);
}

TEST_F(ZoneIoTest, UnknownWordsBetweenChunksAreSkipped) {
    build_room();
    ASSERT_TRUE(write_zone_file("ROOM.ZON"));
    Bytes odd = read_file("ROOM.ZON");
    // Between P and T, and just before O.
    const size_t o_at = odd.size() - (4 + 10);
    ASSERT_EQ(odd[o_at], 'O');
    // The later insertion goes first; inserting at 28 would move O two bytes on and make o_at
    // wrong. Offset 28 is the end of the signature and P.
    odd.insert(odd.begin() + long(o_at), {0x34, 0x12, 0x00, 0x00});
    odd.insert(odd.begin() + 28, {0xFF, 0x7F});
    write_file("ODD.ZON", odd);

    editor_reset();
    // The comparison comes from loading the unchanged file, so both descriptions went through the
    // same steps.
    ASSERT_TRUE(read_zone_file("ROOM.ZON"));
    const std::string plain = describe();
    editor_reset();
    ASSERT_TRUE(read_zone_file("ODD.ZON"));
    EXPECT_EQ(describe(), plain);
    EXPECT_EQ(WallCount, 4);
}

// Files that would break the tables are refused whole; the zone stays as it was.
TEST_F(ZoneIoTest, RefusedFilesLeaveTheZoneUntouched) {
    build_room();
    ASSERT_TRUE(write_zone_file("ROOM.ZON"));
    const Bytes good = read_file("ROOM.ZON");
    // Byte offsets in the room file.
    const size_t t_at = 28, v_at = t_at + 4 + 32, e_at = v_at + 4 + 20, f_at = e_at + 4 + 88;
    const size_t w_at = f_at + 4 + 16, o_at = w_at + 4 + 88;
    ASSERT_EQ(good[w_at], 'W');
    ASSERT_EQ(good[o_at], 'O');

    auto with_word = [&](size_t at, int w) {
        Bytes b = good;
        b[at] = uint8_t(w & 0xFF), b[at + 1] = uint8_t((w >> 8) & 0xFF);
        return b;
    };
    Bytes only_points; // one point, while the zone's walls end on points 0 to 3
    put_word(only_points, 0x435A), put_word(only_points, 'V'), put_word(only_points, 1);
    put_word(only_points, 5), put_word(only_points, 5);

    struct Case {
        const char* What;
        Bytes File;
    } cases[] = {
        {"not a zone file", {'B', 'M', 1, 2, 3, 4}},
        {"an empty file", {}},
        {"51 textures", with_word(t_at + 2, 51)},
        {"101 points", with_word(v_at + 2, 101)},
        {"a negative count", with_word(e_at + 2, -3)},
        {"ends after a tag", Bytes(good.begin(), good.begin() + long(w_at + 2))},
        {"a wall end beyond the points", with_word(w_at + 4 + 22 + 4, 5)},
        {"a wall end of none", with_word(w_at + 4 + 2, -1)},
        {"an object on no point", with_word(o_at + 4 + 2, 9)},
        {"ends inside a wall", Bytes(good.begin(), good.begin() + long(w_at + 10))},
    };

    editor_reset();
    set_name(Textures[0].Name, "OLD.TEX");
    ASSERT_GE(append_point(7, 7), 0);
    ASSERT_GE(append_point(9, 9), 0);
    ASSERT_GE(append_point(11, 11), 0);
    ASSERT_GE(append_point(13, 13), 0);
    ASSERT_EQ(append_wall(0, 3), 0);
    const Snapshot before = snapshot();
    for (const Case& c : cases) {
        write_file("BAD.ZON", c.File);
        EXPECT_FALSE(read_zone_file("BAD.ZON")) << c.What;
        EXPECT_EQ(snapshot().Data, before.Data) << c.What;
    }
    EXPECT_FALSE(read_zone_file("NOSUCH.ZON"));
    EXPECT_EQ(snapshot().Data, before.Data);

    // The reason, for the prompt box.
    std::string why;
    write_file("BAD.ZON", with_word(v_at + 2, 101));
    EXPECT_FALSE(read_zone_file("BAD.ZON", &why));
    EXPECT_EQ(why, "BAD.ZON: 101 points, the editor holds 100");
    write_file("BAD.ZON", {'B', 'M', 1, 2});
    EXPECT_FALSE(read_zone_file("BAD.ZON", &why));
    EXPECT_EQ(why, "BAD.ZON: not a zone file");
    EXPECT_FALSE(read_zone_file("NOSUCH.ZON", &why));
    EXPECT_EQ(why, "NOSUCH.ZON: no such file");

    // Walls of the zone in memory do not survive into a file that has only points.
    write_file("BAD.ZON", only_points);
    ASSERT_TRUE(read_zone_file("BAD.ZON"));
    EXPECT_EQ(PointCount, 1);
    EXPECT_EQ(WallCount, 0);

    // 50 records fill a table exactly and still load.
    Bytes full;
    put_word(full, 0x435A), put_word(full, 'T'), put_word(full, 50);
    for (int i = 0; i < 50; ++i) put_name(full, "T.TEX");
    write_file("FULL.ZON", full);
    EXPECT_TRUE(read_zone_file("FULL.ZON"));
    EXPECT_EQ(TextureCount, 50);
}

TEST_F(ZoneIoTest, ReferencesOutsideTheirTablesReadAsNone) {
    Bytes b;
    put_word(b, 0x435A);
    put_word(b, 'T'), put_word(b, 3);
    for (const char* n : {"A.TEX", "B.TEX", "C.TEX"}) put_name(b, n);
    put_word(b, 'V'), put_word(b, 2), put_word(b, 0), put_word(b, 0), put_word(b, 64),
        put_word(b, 0);
    put_word(b, 'E'), put_word(b, 0);
    put_word(b, 'F'), put_word(b, 2);
    for (int w : {1, 0, 7, 0}) put_word(b, w);  // texture 7 of 3, effect 0 of none
    for (int w : {0, 8, 2, -5}) put_word(b, w); // fine
    put_word(b, 'W'), put_word(b, 1);
    // In file order: Flags, Point1, Point2, Top, Bot, Length as 0 and 64, Texture, Effect,
    // TopFloor, BotFloor. Texture 3 and top floor 2 are each one past the end of their tables;
    // bottom floor 1 is the last valid one.
    for (int w : {1, 0, 1, 128, 0, 0, 64, 3, 0, 2, 1}) put_word(b, w); // texture 3, top floor 2
    write_file("REFS.ZON", b);

    ASSERT_TRUE(read_zone_file("REFS.ZON"));
    EXPECT_EQ(Floors[0].Texture, -1);
    EXPECT_EQ(Floors[0].Effect, -1);
    EXPECT_EQ(Floors[1].Texture, 2);
    EXPECT_EQ(Floors[1].Effect, -5) << "none stays as it was written";
    EXPECT_EQ(Walls[0].Texture, -1);
    EXPECT_EQ(Walls[0].Effect, -1);
    EXPECT_EQ(Walls[0].TopFloor, -1);
    EXPECT_EQ(Walls[0].BotFloor, 1);
    EXPECT_EQ(Walls[0].Length, 64.0);
    // Use counts are not in the file. They are counted from the references that survive, so the
    // dropped ones add nothing.
    EXPECT_EQ(Textures[2].Uses, 1);
    EXPECT_EQ(Floors[1].Uses, 1);
    expect_uses_match_references();
}

TEST_F(ZoneIoTest, NamesWithoutTerminatorAreCut) {
    Bytes b;
    put_word(b, 0x435A);
    put_word(b, 'P'), put_word(b, 0), put_word(b, 1), put_word(b, 2), put_word(b, 3);
    // All 16 bytes are letters, with no terminator; the last one gives way to it and 15 remain.
    b.insert(b.end(), 16, 'A');
    put_word(b, 'T'), put_word(b, 1);
    b.insert(b.end(), 16, 'B');
    write_file("LONG.ZON", b);
    ASSERT_TRUE(read_zone_file("LONG.ZON"));
    EXPECT_STREQ(PaletteName, "AAAAAAAAAAAAAAA");
    EXPECT_STREQ(Textures[0].Name, "BBBBBBBBBBBBBBB");
    EXPECT_EQ(Player.X, 1);
    EXPECT_EQ(Player.Height, 3);
}

// A file that ends inside a chunk is refused (its missing words would read as -1 and fill
// the records), wherever it ends; one that ends where a chunk ends loads.
TEST_F(ZoneIoTest, ATruncatedFileIsRefused) {
    build_room();
    ASSERT_TRUE(write_zone_file("ROOM.ZON"));
    const Bytes good = read_file("ROOM.ZON");
    const size_t f_at = 28 + 4 + 32 + 4 + 20 + 4 + 88;
    ASSERT_EQ(good[f_at], 'F');
    const std::string room = describe();

    std::string why;
    for (size_t n = 3; n < good.size(); ++n) {
        write_file("CUT.ZON", Bytes(good.begin(), good.begin() + long(n)));
        // At the end of the signature or of a chunk, or one odd byte (no chunk) after
        // it: it loads.
        const std::vector<size_t> ends{2, 28, 64, 88, f_at, 200, 292};
        const bool at_chunk_end =
            std::count(ends.begin(), ends.end(), n) || std::count(ends.begin(), ends.end(), n - 1);
        const Snapshot before = snapshot();
        EXPECT_EQ(read_zone_file("CUT.ZON", &why), at_chunk_end) << n << " " << why;
        if (!at_chunk_end) {
            EXPECT_EQ(snapshot().Data, before.Data) << n;
        }
    }
    write_file("CUT.ZON", Bytes(good.begin(), good.begin() + long(f_at + 4 + 4 + 1)));
    EXPECT_FALSE(read_zone_file("CUT.ZON", &why));
    EXPECT_EQ(why, "CUT.ZON: cut short in its floors chunk");
    write_file("CUT.ZON", Bytes(good.begin(), good.begin() + 20));
    EXPECT_FALSE(read_zone_file("CUT.ZON", &why));
    EXPECT_EQ(why, "CUT.ZON: cut short in its player chunk");

    // The whole file, and one odd byte after it (no chunk), load.
    Bytes odd = good;
    odd.push_back('P');
    write_file("ODD.ZON", odd);
    ASSERT_TRUE(read_zone_file("ODD.ZON"));
    EXPECT_EQ(describe(), room);
}

TEST_F(ZoneIoTest, ALoadStartsFromAnEmptyZone) {
    // Kinds the file lacks are empty, the palette and start as in a new zone: nothing of
    // the zone in memory is mixed into what the file holds.
    build_room();
    Bytes b;
    put_word(b, 0x435A);
    put_word(b, 'T'), put_word(b, 1);
    put_name(b, "NEW.TEX");
    write_file("TEX.ZON", b);
    ASSERT_TRUE(read_zone_file("TEX.ZON"));
    EXPECT_EQ(TextureCount, 1);
    EXPECT_STREQ(Textures[0].Name, "NEW.TEX");
    EXPECT_EQ(WallCount, 0);
    EXPECT_EQ(PointCount, 0);
    EXPECT_EQ(FloorCount, 0);
    EXPECT_STREQ(PaletteName, "PALETTE.PAL");
    EXPECT_EQ(Player.X, 4096);
    expect_uses_match_references();
}

TEST_F(ZoneIoTest, TheNamePromptAddsTheExtension) {
    struct Case {
        const char* Typed;
        const char* Name;
    } cases[] = {{"room", "ROOM.ZON"},
                 {"a.b", "A.B"},
                 {"LEVEL1.", "LEVEL1."},
                 {"sub.d/room", "SUB.D/ROOM.ZON"}};
    char name[NAME_SIZE];
    for (const Case& c : cases) {
        queue_key(KEY_CLEAR);
        queue_text(c.Typed);
        queue_key(KEY_ENTER);
        ASSERT_TRUE(ask_file_name(name));
        EXPECT_STREQ(name, c.Name);
    }
    // Escape cancels: no name, and the zone's own stays.
    queue_key(KEY_CLEAR), queue_text("other"), queue_key(KEY_ESCAPE);
    EXPECT_FALSE(ask_file_name(name));
    EXPECT_STREQ(ZoneName, "NONAME.ZON");
    // Twelve characters without a dot: the extension would not fit the name field whole,
    // and a cut name (ABCDEFGHIJKL.ZO) is another file.
    queue_key(KEY_CLEAR), queue_text("abcdefghijkl"), queue_key(KEY_ENTER);
    EXPECT_FALSE(ask_file_name(name));
    EXPECT_EQ(shown_message(), "ABCDEFGHIJKL.ZON: the name is too long");
    // Nothing typed (or blanks only): no name, not the hidden file ".ZON".
    for (const char* blank : {"", "   "}) {
        queue_key(KEY_CLEAR), queue_text(blank), queue_key(KEY_ENTER);
        EXPECT_FALSE(ask_file_name(name)) << '"' << blank << '"';
        EXPECT_EQ(shown_message(), "No file name given");
    }
    queue_key(KEY_CLEAR), queue_text("abcdefghijk"), queue_key(KEY_ENTER);
    ASSERT_TRUE(ask_file_name(name));
    EXPECT_STREQ(name, "ABCDEFGHIJK.ZON");
    // A .REC name is the recovery copy's (removed at the end): Save refuses it.
    queue_key(KEY_CLEAR), queue_text("room.rec"), queue_key(KEY_ENTER);
    EXPECT_FALSE(save_zone());
    EXPECT_EQ(shown_message(), "ROOM.REC: .REC is for recovery copies; not saved");
    EXPECT_FALSE(std::filesystem::exists("ROOM.REC"));
}

TEST_F(ZoneIoTest, LoadAndSaveCommands) {
    build_room();
    queue_key(KEY_CLEAR), queue_text("room"), queue_key(KEY_ENTER);
    save_zone();
    EXPECT_STREQ(ZoneName, "ROOM.ZON");
    ASSERT_TRUE(std::filesystem::exists("ROOM.ZON"));
    const std::string room = describe();

    editor_init();
    Mode = MODE_WALLS;
    queue_key(KEY_CLEAR), queue_text("junk.zon"), queue_key(KEY_ENTER);
    write_file("JUNK.ZON", {1, 2, 3});
    const Snapshot empty = snapshot();
    EXPECT_FALSE(load_zone());
    EXPECT_STREQ(ZoneName, "NONAME.ZON");
    EXPECT_EQ(snapshot().Data, empty.Data);
    EXPECT_EQ(shown_message(), "JUNK.ZON: not a zone file");

    queue_key(KEY_CLEAR), queue_text("room"), queue_key(KEY_ENTER);
    load_zone();
    EXPECT_STREQ(ZoneName, "ROOM.ZON");
    EXPECT_EQ(describe(), room);
    EXPECT_EQ(Mode, MODE_WALLS);
    EXPECT_EQ(Current, 0);
    EXPECT_EQ(ListCount, 4);
}

TEST_F(ZoneIoTest, AFailedSaveKeepsTheOldFile) {
    ASSERT_TRUE(write_zone_file("ROOM.ZON"));
    const Bytes old = read_file("ROOM.ZON");
    build_room();

    // A directory that does not exist: nothing can be created.
    set_name(ZoneName, "NODIR/R.ZON");
    queue_key(KEY_ENTER);
    EXPECT_FALSE(save_zone());
    EXPECT_STREQ(ZoneName, "NODIR/R.ZON"); // the name stays
    EXPECT_EQ(shown_message(), "NODIR/R.ZON: cannot be written; not saved");

    // A write that fails half way: the file size limit stops it.
    struct rlimit saved {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    small.rlim_cur = 100;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    set_name(ZoneName, "ROOM.ZON");
    queue_key(KEY_ENTER);
    queue_text("y"); // ROOM.ZON exists and is not the zone's own file: replace it
    EXPECT_FALSE(save_zone());
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, old_handler);

    EXPECT_STREQ(ZoneName, "ROOM.ZON");
    EXPECT_EQ(read_file("ROOM.ZON"), old);
    EXPECT_EQ(read_file("ROOM.BAK"), old);
    int files = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(".")) ++files;
    EXPECT_EQ(files, 2) << "no temporary file is left behind";
    std::filesystem::remove("ROOM.BAK");

    // And an existing file of another case is the one replaced.
    std::filesystem::rename("ROOM.ZON", "room.zon");
    ASSERT_TRUE(write_zone_file("ROOM.ZON"));
    EXPECT_FALSE(std::filesystem::exists("ROOM.ZON") && std::filesystem::exists("room.zon") &&
                 !std::filesystem::equivalent("ROOM.ZON", "room.zon"));
    EXPECT_NE(read_file("room.zon"), old);

    // A file that cannot be written is not replaced (root may write anything).
    if (geteuid() != 0) {
        const Bytes kept = read_file("room.zon");
        std::filesystem::permissions("room.zon", std::filesystem::perms::owner_read);
        EXPECT_FALSE(write_zone_file("room.zon"));
        EXPECT_EQ(read_file("room.zon"), kept);
    }

    // Replacing a file keeps its permissions.
    std::filesystem::permissions("room.zon", std::filesystem::perms::owner_read |
                                                 std::filesystem::perms::owner_write);
    ASSERT_TRUE(write_zone_file("room.zon"));
    EXPECT_EQ(std::filesystem::status("room.zon").permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

// A zone opened through a symbolic link is saved into the file the link leads to: the link
// stays, and the file behind it (elsewhere, perhaps beside the engine) gets the zone.
TEST_F(ZoneIoTest, SavingThroughALinkWritesTheFileBehindIt) {
    std::filesystem::create_directory("real");
    write_file("real/ROOM.ZON", {1, 2, 3});
    std::filesystem::create_symlink("real/ROOM.ZON", "LINK.ZON");
    build_room();
    ASSERT_TRUE(write_zone_file("LINK.ZON"));
    EXPECT_TRUE(std::filesystem::is_symlink("LINK.ZON"));
    ASSERT_TRUE(read_zone_file("real/ROOM.ZON"));
    const std::string room = describe();
    ASSERT_TRUE(read_zone_file("LINK.ZON"));
    EXPECT_EQ(describe(), room);
    EXPECT_EQ(WallCount, 4);
}

// Loading leaves the templates alone, also when the loaded zone has fewer records than
// the one they were edited in: a new record then reads such a reference as none.
TEST_F(ZoneIoTest, TemplatesBeyondTheLoadedTablesGiveNone) {
    Bytes b;
    put_word(b, 0x435A);
    put_word(b, 'T'), put_word(b, 1), put_name(b, "A.TEX");
    put_word(b, 'V'), put_word(b, 3);
    for (int w : {0, 0, 64, 0, 128, 0}) put_word(b, w);
    put_word(b, 'E'), put_word(b, 1);
    // One effect is 22 words.
    for (int i = 0; i < 22; ++i) put_word(b, 0);
    put_word(b, 'F'), put_word(b, 1);
    for (int w : {0, 0, 0, 0}) put_word(b, w);
    put_word(b, 'W'), put_word(b, 0);
    put_word(b, 'O'), put_word(b, 0);
    write_file("SMALL.ZON", b);

    // The file has one texture, one effect and one floor, so only index 0 is valid for each.
    // TopFloor is 2 rather than 1 because the floor appended below becomes floor 1.
    FloorTemplate.Texture = 2, FloorTemplate.Effect = 2;
    WallTemplate.Texture = 2, WallTemplate.Effect = 1;
    WallTemplate.TopFloor = 2, WallTemplate.BotFloor = 0;
    ObjectTemplate.Texture = 1;
    ASSERT_TRUE(read_zone_file("SMALL.ZON"));
    // The references are checked when a record is created, not when the zone is loaded.
    EXPECT_EQ(FloorTemplate.Texture, 2) << "loading does not change the templates";
    EXPECT_EQ(WallTemplate.TopFloor, 2);

    ASSERT_EQ(append_floor(), 1);
    EXPECT_EQ(Floors[1].Texture, NONE);
    EXPECT_EQ(Floors[1].Effect, NONE);
    ASSERT_EQ(append_wall(0, 1), 0);
    EXPECT_EQ(Walls[0].Texture, NONE);
    EXPECT_EQ(Walls[0].Effect, NONE);
    EXPECT_EQ(Walls[0].TopFloor, NONE);
    EXPECT_EQ(Walls[0].BotFloor, 0) << "a reference inside its table is kept";
    ASSERT_EQ(append_object(2), 0);
    EXPECT_EQ(Objects[0].Texture, NONE);
    expect_uses_match_references();
}

TEST_F(ZoneIoTest, RefusedActionsSayWhy) {
    build_room();
    ListCount = 0;
    struct Case {
        int16_t Mode, Current;
        const char* Message;
    } cases[] = {
        {MODE_TEXS, 0, "texture 0 is used by wall 0"},
        {MODE_FLOORS, 1, "floor 1 is used by wall 0"},
        {MODE_EFFECTS, 0, "effect 0 is used by wall 0"},
        {MODE_POINTS, 4, "point 4 is used by object 0"},
        {MODE_POINTS, 1, "point 1 is used by wall 0"},
    };
    const std::string room = describe();
    for (const Case& c : cases) {
        Mode = c.Mode;
        Current = c.Current;
        ListCount = kind_count(mode_kind(Mode));
        clear_message();
        delete_record();
        EXPECT_EQ(shown_message(), c.Message);
        EXPECT_EQ(describe(), room) << c.Message;
    }
    // A full table says so.
    Mode = MODE_FLOORS;
    while (FloorCount < TABLE_LIMIT) ASSERT_GE(append_floor(), 0);
    insert_record();
    EXPECT_EQ(shown_message(), "No more floors: the table is full (49)");
}
