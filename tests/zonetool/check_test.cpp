// The checker: each finding on a minimal change of a zone it has nothing to say about.
#include "fixtures.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <sys/wait.h>
#include <unistd.h>

namespace {

class CheckTest : public ::testing::Test {
  protected:
    // Runs once for the suite, and again for the suite of ChangeTest, which inherits it. The tests
    // share these files and only read them. The extra files are there for the entries of Changes,
    // which bring them in by name.
    static void SetUpTestSuite() {
        Dir = make_files("check");
        write_bytes(Dir + "/SHORT.PAL", std::vector<uint8_t>(768, 1));
        write_bytes(Dir + "/TX4.TEX", tex_bytes(8, 8, 3, 1, -1, "TX4"));
        // Starts with the right marker, so that its 10 bytes fail on their length and not on the
        // marker.
        write_bytes(Dir + "/TINY.TEX", std::vector<uint8_t>{'T', 'X', '3', 0, 8, 0, 8, 0, 3, 3});
        write_bytes(Dir + "/ZERO.TEX", tex_bytes(0, 5, 0, 1));
        // Announces 2 frames of 64 pixels, 128 bytes, but is given 100.
        write_bytes(Dir + "/HALF.TEX", tex_bytes(8, 8, 3, 2, 100));
        write_bytes(Dir + "/ODD.TEX", tex_bytes(100, 64, 7, 1));
        write_bytes(Dir + "/TALL.TEX", tex_bytes(64, 32, 6, 1));
        write_bytes(Dir + "/WIDE.TEX", tex_bytes(300, 4, 9, 1));
        // 20 pixels wide with a Width2 of 3, which stands for a width of only 8.
        write_bytes(Dir + "/SMALL2.TEX", tex_bytes(20, 4, 3, 1));
    }
    static void TearDownTestSuite() { std::filesystem::remove_all(Dir); }
    static std::string Dir;
};
std::string CheckTest::Dir;

TEST_F(CheckTest, GoodZoneHasNothingToReport) {
    Zone z = good_zone();
    // The table below depends on this: with a finding on the unchanged zone, the counts in Changes
    // would not hold.
    EXPECT_EQ(all_text(check(z, Dir)), "");
    std::vector<uint8_t> bytes = zone_bytes(z);
    std::vector<Finding> findings;
    std::string error;
    // The same zone by way of its file bytes, which brings in the checks of the file's layout.
    ASSERT_TRUE(check_zone_bytes(bytes.data(), bytes.size(), Dir, true, &findings, &error));
    EXPECT_EQ(all_text(findings), "");
}

// One edit to good_zone and what it must lead to. Finding is looked for inside the first finding's
// line, so it may stop short of the full text, while Count catches side effects of the edit.
struct Change {
    const char* Name;
    std::function<void(Zone*)> Apply;
    const char* Finding; // the line expected, "subject: part of the text"
    size_t Count = 1;    // findings in all (the expected one is the first)
};

// Where an edit would by itself cause a second finding, the entry also removes that cause or
// counts it, so that the expected finding comes first and nothing unexplained follows.
const Change Changes[] = {
    // references and flags the engine rejects
    {"Point1OutOfRange", [](Zone* z) { z->Walls[1].Point1 = 4; },
     "wall 1: Point1 4 is not a point of this zone (it has 4); the engine rejects the zone "
     "(\"Bad zone file format!\") and the editor refuses the file"},
    {"Point2Negative", [](Zone* z) { z->Walls[0].Point2 = -1; },
     "wall 0: Point2 -1 is not a point"},
    {"SameEnds", [](Zone* z) { z->Walls[2].Point2 = 2; },
     "wall 2: Point1 and Point2 are both point 2"},
    {"SamePlace",
     [](Zone* z) {
         // A fifth point on the spot of point 1: the indices differ, so only a comparison of
         // places can tell that the wall has no extent.
         z->Points.push_back({0, 256});
         z->Walls[1].Point2 = 4;
     },
     "wall 1: Point1 (point 1) and Point2 (point 4) are both at (0, 256): the wall has no extent"},
    {"LengthZero", [](Zone* z) { z->Walls[3].Length = 0; },
     "wall 3: its Length is 0; the engine rejects"},
    {"LengthWrong", [](Zone* z) { z->Walls[3].Length = 100 << 16; },
     "wall 3: its Length is 100 but its points are 256 apart"},
    {"VisibleWithoutTexture", [](Zone* z) { z->Walls[0].Texture = -1; },
     "wall 0: it is Visible but its Texture is none; the engine rejects"},
    {"TextureOutOfRange", [](Zone* z) { z->Walls[0].Texture = 4; },
     "wall 0: Texture 4 is not a texture of this zone (it has 4); the engine rejects the zone "
     "(\"Bad zone file format!\") and the editor reads it as none"},
    {"EffectOutOfRange", [](Zone* z) { z->Walls[0].Effect = 1; },
     "wall 0: Effect 1 is not an effect of this zone (it has 1)"},
    {"TopEdgeWithoutFloor", [](Zone* z) { z->Walls[0].TopFloor = -1; },
     "wall 0: TopEdge is set but TopFloor is none; the engine rejects"},
    {"BotFloorOutOfRange", [](Zone* z) { z->Walls[0].BotFloor = 2; },
     "wall 0: BotFloor 2 is not a floor"},
    {"WallHighBits", [](Zone* z) { z->Walls[0].Flags |= 0x40; },
     "wall 0: Flags 77 has bits above SkyWall set"},
    {"MaskedWithoutVisible",
     [](Zone* z) { z->Walls[0].Flags = WALL_MASKED | WALL_TOPEDGE | WALL_BOTEDGE; },
     "wall 0: Masked has no effect without Visible"},
    {"UpsideDown",
     [](Zone* z) {
         z->Walls[0].Flags = WALL_VISIBLE;
         z->Walls[0].Top = 10;
         z->Walls[0].Bot = 20;
     },
     "wall 0: its bottom (20) is above its top (10)"},
    {"DrawnFloorWithoutTexture", [](Zone* z) { z->Floors[1].Texture = -1; },
     "floor 1: its Texture is none but wall 0 (and 3 more) draws it through TopEdge or BotEdge; "
     "the engine rejects"},
    {"UndrawnFloorTextureOutOfRange",
     [](Zone* z) {
         // The fields are flags, height, texture and effect. No wall refers to this floor, so the
         // finding comes from the index alone.
         z->Floors.push_back({0, 0, 9, -1});
     },
     "floor 2: Texture 9 is not a texture of this zone (it has 4); the editor reads it as none"},
    {"FloorEffectOutOfRange", [](Zone* z) { z->Floors[0].Effect = 5; },
     "floor 0: Effect 5 is not an"},
    {"FloorBits", [](Zone* z) { z->Floors[0].Flags = 3; }, "floor 0: Flags 3 has bits other than"},
    {"ObjectPoint", [](Zone* z) { z->Objects[0].Point = 7; },
     "object 0: Point 7 is not a point of this zone (it has 4); the engine rejects the zone "
     "(\"Bad zone file format!\") and the editor refuses the file"},
    {"ObjectWithoutTexture", [](Zone* z) { z->Objects[0].Texture = -1; },
     "object 0: its Texture is none; the engine rejects"},
    {"ObjectAngle", [](Zone* z) { z->Objects[0].Angle = 360; }, "object 0: its Angle is 360"},
    {"PointOffTheMap",
     [](Zone* z) {
         // One step outside at both ends of the range, -1 and 8193.
         z->Points.push_back({-1, 8193});
         // Gives the new point a user; otherwise it would also be reported as unused.
         z->Objects[0].Point = 4;
     },
     "point 4: it lies at (-1, 8193), outside the editor's map (0 to 8192 in X and Y)"},
    // effects
    {"EffectBits", [](Zone* z) { z->Effects[0].Flags |= 0x10000; },
     "effect 0: Flags 65538 has bits set that no effect uses"},
    {"FadingBelowZero",
     [](Zone* z) {
         // The group holds value, minimum, maximum and rate per second. -24 a second is -2 a
         // frame, so from 0, still above the minimum of -1, the next step lands on -2.
         int16_t* p = z->Effects[0].Params + GROUP_FADING;
         p[0] = 2, p[1] = -1, p[2] = 10, p[3] = -24; // steps of -2: 2, 0, -2 turns back
     },
     "effect 0: its Fading level goes down to -2, below 0"},
    {"MinimumAboveMaximum",
     [](Zone* z) {
         // The copy goes in front so that the original stays last: the last effect gives the sky
         // its shade, and an edit to that one could bring a finding of its own.
         z->Effects.insert(z->Effects.begin(), z->Effects[0]);
         z->Effects[0].Flags = EFFECT_TOPMOVE;
         // The second of the group's four values is the minimum; the maximum that follows it is 0
         // in the good zone.
         z->Effects[0].Params[GROUP_TOPMOVE + 1] = 50;
     },
     "effect 0: its TopMove minimum (50) is above its maximum (0)"},
    // the zone as a whole
    {"NoTextures",
     [](Zone* z) {
         // Everything that refers to a texture goes as well, and the points with it, since without
         // walls and objects each of them would be reported as unused.
         z->Textures.clear();
         z->Points.clear();
         z->Walls.clear();
         z->Objects.clear();
         z->Floors.clear();
     },
     "zone: it has no textures"},
    {"NoEffects", [](Zone* z) { z->Effects.clear(); }, "zone: it has no effects"},
    {"TooManyPoints",
     [](Zone* z) {
         // The good zone's four points and 97 new ones at one place. 101 is the first size that
         // the editor's table of 100 cannot hold.
         z->Points.resize(101, {5, 5});
     },
     "zone: it has 101 points; the editor's table holds 100, so the editor refuses the file",
     1 + 97}, // and each point that nothing uses
    {"TooManyWalls", [](Zone* z) { z->Walls.resize(51, z->Walls[0]); },
     "zone: it has 51 walls; the editor's table holds 50"},
    {"SkyWithoutFading",
     [](Zone* z) {
         // Puts the sky on a wall, so that the shade taken from the last effect is in use.
         z->Walls[0].Flags |= WALL_SKYWALL;
         z->Effects[0].Flags = 0;
     },
     "effect 0: it is the zone's last effect and gives the sky its shade, but Fading is not set"},
    // walls turned inside out, points left over, a texture after the sky's
    {"RingFacesOut",
     [](Zone* z) {
         // Swapping the ends of all the walls keeps the room closed and the lengths right, and
         // changes only the way round.
         for (ZoneWall& w : z->Walls) std::swap(w.Point1, w.Point2);
     },
     "walls 0-3: they face away from their room; a wall is seen from the right of the way "
     "from its Point1 to its Point2, and these run counter-clockwise round the room they "
     "enclose, so from inside the engine draws neither them nor a floor or ceiling: turn round "
     "those that belong to the room (swap their Point1 and Point2)"},
    {"UnusedPoint",
     [](Zone* z) {
         z->Points.push_back({128, 128});
     },
     "point 4: no wall or object uses it"},
    {"TextureAfterSky",
     [](Zone* z) {
         // A wall texture appended after SKY.TEX takes the last place, which is the sky's. Two
         // walls use it and nothing uses texture 3 any more; the finding names both facts.
         ZoneTexture t;
         set_name(t.Name, "STONE.TEX");
         z->Textures.push_back(t);
         z->Walls[2].Texture = z->Walls[3].Texture = 4;
     },
     "texture 4 \"STONE.TEX\": added after texture 3, it became the sky: the engine draws the "
     "sky with the zone's last texture, and wall 2 (and 1 more) uses this one, while nothing "
     "uses texture 3 \"SKY.TEX\", the last before it; keep the sky's texture last"},
    // files
    {"PaletteMissing", [](Zone* z) { set_name(z->PaletteName, "OTHER.PAL"); },
     "player: the palette file \"OTHER.PAL\" is not in directory"},
    {"PaletteShort", [](Zone* z) { set_name(z->PaletteName, "SHORT.PAL"); },
     "player: the palette file \"SHORT.PAL\" is 768 bytes, short of the 4,864"},
    {"PaletteUnterminated", [](Zone* z) { std::memset(z->PaletteName, 'A', 16); },
     "player: PaletteName has no terminating zero"},
    {"TextureMissing", [](Zone* z) { set_name(z->Textures[2].Name, "NONE.TEX"); },
     "texture 2 \"NONE.TEX\": the file is not in directory"},
    {"TextureUnterminated", [](Zone* z) { std::memset(z->Textures[2].Name, 'B', 16); },
     "its Name has no terminating zero"},
    {"NotATexture", [](Zone* z) { set_name(z->Textures[2].Name, "TX4.TEX"); },
     "texture 2 \"TX4.TEX\": the file is not a texture (it does not begin with \"TX3\" and a zero "
     "byte); the engine stops with \"TX4.TEX is not a TEX file!\""},
    {"ShortHeader", [](Zone* z) { set_name(z->Textures[2].Name, "TINY.TEX"); },
     "texture 2 \"TINY.TEX\": the file is 10 bytes, shorter than the 64-byte texture header"},
    {"WidthZero", [](Zone* z) { set_name(z->Textures[2].Name, "ZERO.TEX"); },
     "texture 2 \"ZERO.TEX\": its header gives Width 0 and Height 5; the engine refuses it"},
    {"ShortPixels", [](Zone* z) { set_name(z->Textures[2].Name, "HALF.TEX"); },
     "its header announces 2 frames of 8 x 8 pixels (128 bytes) but the file holds 100"},
    {"WallWidthNotPower", [](Zone* z) { set_name(z->Textures[0].Name, "ODD.TEX"); },
     "texture 0 \"ODD.TEX\": it is used on wall 0 and 3 more but its Width (100) is not 2 to the "
     "power of its Width2 (7)"},
    {"FloorNotSquare", [](Zone* z) { set_name(z->Textures[1].Name, "TALL.TEX"); },
     "texture 1 \"TALL.TEX\": it is the texture of floor 0 and 1 more, which walls draw as a "
     "floor or ceiling, but it is 64 x 32"},
    {"Width2AboveEight", [](Zone* z) { set_name(z->Textures[3].Name, "WIDE.TEX"); },
     "texture 3 \"WIDE.TEX\": its Width2 is 9 (Width 300)"},
    {"SkyWidthNotPower", [](Zone* z) { set_name(z->Textures[3].Name, "ODD.TEX"); },
     "texture 3 \"ODD.TEX\": it is the zone's last texture and so the sky's, but its Width (100)"},
    {"ObjectRowsRepeat", [](Zone* z) { set_name(z->Textures[2].Name, "SMALL2.TEX"); },
     "texture 2 \"SMALL2.TEX\": it is the picture of object 0 but its Width2 (3) is too small"},
};

class ChangeTest : public CheckTest, public ::testing::WithParamInterface<Change> {};

TEST_P(ChangeTest, GivesItsOneFinding) {
    const Change& c = GetParam();
    Zone z = good_zone();
    c.Apply(&z);
    std::vector<Finding> findings = check(z, Dir);
    std::string text = all_text(findings);
    // The count comes first: it makes findings[0] valid, and it prints the whole report when an
    // edit has side effects.
    ASSERT_EQ(findings.size(), c.Count) << text;
    // Only the first finding is searched, so order matters: the expected one has to come ahead of
    // those that follow from it, as with the 97 unused points.
    EXPECT_NE((findings[0].Subject + ": " + findings[0].Text).find(c.Finding), std::string::npos)
        << text;
}

// The names in the table have letters and digits only, so they serve as test names unchanged.
INSTANTIATE_TEST_SUITE_P(Table, ChangeTest, ::testing::ValuesIn(Changes),
                         [](const auto& info) { return std::string(info.param.Name); });

// Zones of bare walls laid round polygons: each polygon's corners in order, a wall from
// each to the next (points at the same place are the same place to the checker).
Zone polygons(const std::vector<std::vector<ZonePoint>>& shapes) {
    Zone z;
    zone_init(&z);
    for (const std::vector<ZonePoint>& shape : shapes) {
        // Corner numbers count from the points already there, so a second square gets points 4 to
        // 7.
        const int16_t first = int16_t(z.Points.size());
        for (size_t i = 0; i < shape.size(); i++) {
            z.Points.push_back(shape[i]);
            // The remainder closes the ring: from corner 3 of a square that starts at 4, (3 + 1) %
            // 4 is 0 and the wall leads back to point 4.
            const int16_t next = int16_t(first + (i + 1) % shape.size());
            // No flags, no texture, effect or floors, and a length of 1.0 that is not measured, so
            // what the ring tests expect rests on the end points.
            z.Walls.push_back({0, int16_t(first + i), next, 128, 0, 1 << 16, -1, -1, -1, -1});
        }
    }
    return z;
}

// Clockwise (a room) and counter-clockwise (a pillar, or a room turned inside out).
std::vector<ZonePoint> cw(int x1, int y1, int x2, int y2) {
    // With Y upward this goes up the left side, right along the top, down and back. The inside
    // lies to the right of each wall, the side from which a wall is seen.
    return {{int16_t(x1), int16_t(y1)},
            {int16_t(x1), int16_t(y2)},
            {int16_t(x2), int16_t(y2)},
            {int16_t(x2), int16_t(y1)}};
}
std::vector<ZonePoint> ccw(int x1, int y1, int x2, int y2) {
    std::vector<ZonePoint> p = cw(x1, y1, x2, y2);
    // Reversing also moves the start: the first wall now goes up the right side, from (x2, y1) to
    // (x2, y2).
    std::reverse(p.begin(), p.end());
    return p;
}

TEST(Rings, InsideOutRoomsButNotPillars) {
    // Eight rooms round a solid middle: the middle's ring faces out, into the rooms.
    std::vector<std::vector<ZonePoint>> courtyard;
    // Nine cells without the middle one. Where two rooms touch, their walls coincide but run in
    // opposite directions, and the four walls round the gap belong to rooms that face the right
    // way.
    for (int y = 0; y < 3; y++)
        for (int x = 0; x < 3; x++)
            if (x != 1 || y != 1)
                courtyard.push_back(cw(100 * x, 100 * y, 100 * x + 100, 100 * y + 100));
    // In "beside a room" the room's wall 2 and the ring's wall 6 both run from (100, 100) to (100,
    // 0). Nothing tells the two apart by place, so both are listed, along with 4, 5 and 7.
    struct Case {
        const char* Name;
        std::vector<std::vector<ZonePoint>> Shapes;
        std::vector<std::vector<int>> Rings;
    } cases[] = {
        {"room", {cw(0, 0, 100, 100)}, {}},
        {"inside out", {ccw(0, 0, 100, 100)}, {{0, 1, 2, 3}}},
        {"pillar in a room", {cw(0, 0, 300, 300), ccw(100, 100, 200, 200)}, {}},
        {"inside out round a turned pillar",
         {ccw(0, 0, 300, 300), cw(100, 100, 200, 200)},
         {{0, 1, 2, 3}}},
        // The wall of the room next door on the shared edge runs the same way: both named.
        {"beside a room", {cw(0, 0, 100, 100), ccw(100, 0, 200, 100)}, {{2, 4, 5, 6, 7}}},
        {"solid between rooms", courtyard, {}},
        {"two", {ccw(0, 0, 100, 100), ccw(500, 0, 600, 50)}, {{0, 1, 2, 3}, {4, 5, 6, 7}}},
    };
    // Reduces the rings to their wall numbers so that they can be compared with the table.
    auto rings = [](const Zone& z) {
        std::vector<std::vector<int>> walls;
        for (const WallRing& r : outward_rings(z)) walls.push_back(r.Walls);
        return walls;
    };
    for (const Case& c : cases) EXPECT_EQ(rings(polygons(c.Shapes)), c.Rings) << c.Name;

    Zone open = polygons({ccw(0, 0, 100, 100)});
    // Without wall 3 the chain stops at point 3 and does not return to point 0.
    open.Walls.pop_back();
    EXPECT_EQ(rings(open), std::vector<std::vector<int>>{}) << "not closed";
    // Walls with no extent or no points beside the ring change nothing.
    Zone z = polygons({ccw(0, 0, 100, 100)});
    // Begins and ends at point 0, so it has no direction to follow.
    z.Walls.push_back({0, 0, 0, 128, 0, 0, -1, -1, -1, -1});
    // The zone has four points, so point 77 does not exist; the search has to pass over this wall
    // without looking the point up.
    z.Walls.push_back({0, 2, 77, 128, 0, 0, -1, -1, -1, -1});
    EXPECT_EQ(rings(z), (std::vector<std::vector<int>>{{0, 1, 2, 3}}));
}

// The finding names the walls (runs of three or more as ranges) and the record to show:
// the first that no other wall lies along, so surely the ring's own.
TEST(Rings, FindingListsTheWalls) {
    Zone z = polygons({ccw(100, 0, 200, 100), cw(0, 0, 100, 100)}); // the ring: 0-3 and 6
    // The extra wall is a copy of the room's left side. It pushes the later walls up by one and so
    // breaks up the ring's numbers: 0 stays, 1-3 become 2-4 and 6 becomes 7.
    z.Walls.insert(z.Walls.begin() + 1, z.Walls[4]);                // now 0, 2-4 and 7
    std::vector<Finding> all, findings;
    check_zone(z, nullptr, "", false, &all);
    // Other findings on these bare walls do not matter here, so only those about facing are kept.
    for (const Finding& f : all)
        if (f.Text.find("face away") != std::string::npos) findings.push_back(f);
    ASSERT_EQ(findings.size(), 1u) << all_text(all);
    EXPECT_EQ(findings[0].Subject, "walls 0, 2-4 and 7");
    EXPECT_EQ(findings[0].Kind, KIND_WALL);
    // Wall 0 runs from (200, 0) to (200, 100), where the room next door has no wall, so it can
    // stand for the ring.
    EXPECT_EQ(findings[0].Index, 0);
    z.Walls.insert(z.Walls.begin(), z.Walls[0]); // now 0 and 1 lie along each other
    findings.clear();
    all.clear();
    check_zone(z, nullptr, "", false, &all);
    for (const Finding& f : all)
        if (f.Text.find("face away") != std::string::npos) findings.push_back(f);
    ASSERT_EQ(findings.size(), 1u) << all_text(all);
    // Two neighbours, 0 and 1, are listed singly; 3-5 is long enough for a range.
    EXPECT_EQ(findings[0].Subject, "walls 0, 1, 3-5 and 8");
    // 0 and 1 are copies of each other and 2 belongs to the room, so 3 is the first wall that is
    // surely the ring's own.
    EXPECT_EQ(findings[0].Index, 3);
}

TEST_F(CheckTest, FindsTexturesWhateverTheCaseOfTheirNames) {
    Zone z = good_zone();
    // The file is STONE.TEX on disk, so an exact comparison of names would report it as missing.
    set_name(z.Textures[0].Name, "stone.tex");
    set_name(z.PaletteName, "Palette.Pal");
    EXPECT_EQ(all_text(check(z, Dir)), "");
    EXPECT_NE(find_in_dir(Dir, "sTone.TEX"), "");
    // A name that is only the beginning of a file's name must not match.
    EXPECT_EQ(find_in_dir(Dir, "STONE.TE"), "");
}

// A palette or texture that is there but cannot be read is named so, not as missing. Run
// as nobody when the test runs as root (root reads any file).
TEST(CheckFiles, AFileThatCannotBeReadIsNotCalledMissing) {
    // A directory of its own, since the tests on the shared one need these two files readable.
    std::string dir = make_files("unreadable");
    // The child may run as another user and must still be able to enter and list the directory, or
    // the files would look missing instead of unreadable.
    std::filesystem::permissions(dir, std::filesystem::perms(0755));
    std::filesystem::permissions(dir + "/STONE.TEX", std::filesystem::perms::none);
    std::filesystem::permissions(dir + "/PALETTE.PAL", std::filesystem::perms::none);
    int channel[2];
    ASSERT_EQ(pipe(channel), 0);
    // Giving up root cannot be undone, so it happens in a child, and the report comes back through
    // the pipe.
    pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        // The group goes first, because after setuid the process no longer has the right to change
        // it. Exit code 77 tells the parent to skip the test.
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(77);
        std::string text = all_text(check(good_zone(), dir));
        bool ok = write(channel[1], text.data(), text.size()) == ssize_t(text.size());
        // _exit leaves out the exit handlers and buffered output inherited from the test program.
        _exit(ok ? 0 : 1);
    }
    // As long as the parent holds this end open, the read loop below cannot see the end of the
    // data.
    close(channel[1]);
    std::string text;
    char buffer[4096];
    // Reads to the end before waiting, so a report larger than the pipe's buffer cannot leave the
    // child blocked while the parent waits for it.
    for (ssize_t got; (got = read(channel[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, size_t(got));
    close(channel[0]);
    int status = 0;
    waitpid(child, &status, 0);
    // Comes before the skip and the assertions, since these can leave the function and the
    // directory would stay behind.
    std::filesystem::remove_all(dir);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 77) GTEST_SKIP() << "cannot become nobody";
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(text, "player: the palette file \"PALETTE.PAL\" in directory \"" + dir +
                        "\" cannot be read (Permission denied); the engine stops with \"Cannot "
                        "open PAL file!\"\n"
                        "texture 0 \"STONE.TEX\": the file in directory \"" +
                        dir +
                        "\" cannot be read (Permission denied); the engine stops with \"Cannot "
                        "open TEX file\" and the editor shows the texture as not found\n");
}

TEST_F(CheckTest, FileLayoutAndTheEngineLimit) {
    Zone z = good_zone();
    std::vector<uint8_t> bytes = zone_bytes(z);
    // A word that is no tag after the last chunk.
    std::vector<uint8_t> extra = bytes;
    extra.push_back('Q'), extra.push_back(0);
    std::vector<Finding> findings;
    std::string error;
    ASSERT_TRUE(check_zone_bytes(extra.data(), extra.size(), Dir, true, &findings, &error));
    ASSERT_EQ(findings.size(), 1u) << all_text(findings);
    EXPECT_EQ(findings[0].Subject, "file");
    EXPECT_NE(findings[0].Text.find("is not a chunk tag; the editor skips it; the engine rejects"),
              std::string::npos);

    // 5,000 bytes: the points chunk runs past the 4,096 bytes the engine reads.
    Zone big = z;
    // 'V' starts at 96: 2 bytes of signature, 26 of player and 4 + 64 for four textures. With 4 +
    // 4000 bytes it ends at 4196, 100 past the engine's limit.
    big.Points.resize(1000, {1, 1});
    bytes = zone_bytes(big);
    findings.clear();
    ASSERT_TRUE(check_zone_bytes(bytes.data(), bytes.size(), Dir, true, &findings, &error));
    std::string text = all_text(findings);
    EXPECT_NE(text.find("file: it is " + std::to_string(bytes.size()) +
                        " bytes and the engine reads only the first 4,096: the records of the "
                        "'V' chunk at byte 96 run past them, so the engine rejects"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("zone: it has 1000 points"), std::string::npos) << text;

    // The signature's two letters in the wrong order: a zone starts with 5A 43, that is 'Z' and
    // then 'C'.
    const uint8_t not_zone[] = {'C', 'Z', 0};
    EXPECT_FALSE(check_zone_bytes(not_zone, 3, Dir, true, &findings, &error));
    EXPECT_NE(error.find("not a zone file"), std::string::npos);
}

TEST_F(CheckTest, NamesRecordsFromTheSource) {
    Zone z;
    ZoneNames names;
    std::vector<SourceError> errors;
    // The wall stands on the fifth line of this text, is called w1 and sets no Texture; the
    // finding has to bring line, name and index together.
    ASSERT_TRUE(parse_zone_source("texture stone Name=STONE.TEX\neffect\n"
                                  "point a X=0 Y=0\npoint b X=10 Y=0\n"
                                  "wall w1 Flags=Visible Point1=a Point2=b\n",
                                  &z, &names, &errors));
    std::vector<Finding> findings;
    check_zone(z, &names, Dir, true, &findings);
    std::string text = all_text(findings);
    EXPECT_NE(text.find("line 5: wall 0 \"w1\": it is Visible but its Texture is none"),
              std::string::npos)
        << text;
}

} // namespace

namespace {

// Damaged copies of a good zone: the checker and the reader stay well-behaved, and dump
// then build still gives back exactly the bytes the reader understood.
TEST_F(CheckTest, DamagedZonesNeverTripTheReaderOrTheChecker) {
    std::vector<uint8_t> good = zone_bytes(good_zone());
    // The seed is fixed, so a failing round can be repeated by its number.
    std::mt19937 rng(99);
    for (int round = 0; round < 3000; round++) {
        std::vector<uint8_t> b = good;
        // One to six writes, which may hit the same byte twice.
        int flips = 1 + int(rng() % 6);
        for (int i = 0; i < flips; i++) b[rng() % b.size()] = uint8_t(rng());
        if (rng() % 4 == 0) b.resize(rng() % b.size());
        if (rng() % 8 == 0) b.insert(b.begin() + long(rng() % b.size()), uint8_t(rng()));
        std::vector<Finding> findings;
        std::string error;
        bool zone = check_zone_bytes(b.data(), b.size(), Dir, true, &findings, &error);
        // Damage to the body gives findings, not a false result: the two signature bytes alone
        // decide whether the bytes count as a zone.
        EXPECT_EQ(zone, b.size() >= 2 && b[0] == 0x5A && b[1] == 0x43);
        Zone z;
        std::vector<Finding> notes;
        // The reader can give up on bytes that do carry the signature; there is then no zone to
        // write out and compare.
        if (!read_zone(b.data(), b.size(), &z, &notes)) continue;
        // The layout notes say the engine rejects the file exactly when its walk does.
        bool said = all_text(notes).find("the engine rejects") != std::string::npos;
        // engine_walk gives an empty text when the engine's walk accepts the bytes. Comparing for
        // equality checks both ways: no refusal goes unmentioned and none is made up.
        EXPECT_EQ(said, !engine_walk(b.data(), b.size()).empty())
            << round << ": " << engine_walk(b.data(), b.size()) << "\n"
            << all_text(notes);
        bool terminated = name_terminated(z.PaletteName);
        for (const ZoneTexture& t : z.Textures) terminated = terminated && name_terminated(t.Name);
        Zone back;
        std::vector<SourceError> errors;
        // Runs for unterminated names as well, so that the writer and the parser meet them, but
        // the result counts only when the names are terminated.
        bool parsed = parse_zone_source(zone_source_text(z, notes), &back, nullptr, &errors);
        if (!terminated) continue;
        ASSERT_TRUE(parsed) << round << ": " << errors[0].Text;
        // Compared with the zone as it was read and not with b: the reader may skip words, and the
        // rebuilt file does not have those.
        ASSERT_EQ(zone_bytes(back), zone_bytes(z)) << round;
    }
}

} // namespace
