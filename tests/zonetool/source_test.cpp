// The zone source format: names, references, defaults and the mistakes it reports.
#include "fixtures.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

// Uses EXPECT_TRUE because ASSERT_TRUE cannot stand in a function that returns a value. After a
// failure the caller therefore goes on with whatever the parser left in z.
Zone parse_ok(const std::string& text, ZoneNames* names = nullptr) {
    Zone z;
    std::vector<SourceError> errors;
    EXPECT_TRUE(parse_zone_source(text, &z, names, &errors))
        << (errors.empty() ? ""
                           : std::to_string(errors[0].Line) + ":" +
                                 std::to_string(errors[0].Column) + ": " + errors[0].Text);
    return z;
}

TEST(Source, NamesIndicesForwardReferencesAndDefaults) {
    const char* text = "# a comment line\n"
                       "PLAYER x=1 y=2 height=3 palettename=\"MY PAL.PAL\"\n"
                       "texture brick Name=BRICK.TEX   # trailing comment\n"
                       "texture sky Name=SKY.TEX\n"
                       "point a X=0 Y=0\n"
                       "point b X=0x10 Y=-5\n"
                       "wall w Flags=visible|TOPEDGE Point1=a Point2=1 Texture=sky TopFloor=up\n"
                       "wall Point1=b Point2=a\n"
                       "floor up Height=99 Texture=brick Effect=-\n"
                       "effect Flags=HMove|0x100 HMove=1,2,3,-4\n";
    ZoneNames names;
    Zone z = parse_ok(text, &names);
    EXPECT_EQ(z.X, 1);
    EXPECT_EQ(z.Y, 2);
    EXPECT_EQ(z.Height, 3);
    EXPECT_EQ(name_text(z.PaletteName), "MY PAL.PAL");
    ASSERT_EQ(z.Points.size(), 2u);
    EXPECT_EQ(z.Points[1].X, 16);
    EXPECT_EQ(z.Points[1].Y, -5);
    ASSERT_EQ(z.Walls.size(), 2u);
    const ZoneWall& w = z.Walls[0];
    EXPECT_EQ(w.Flags, WALL_VISIBLE | WALL_TOPEDGE);
    EXPECT_EQ(w.Point1, 0);
    EXPECT_EQ(w.Point2, 1);
    EXPECT_EQ(w.Texture, 1);
    EXPECT_EQ(w.TopFloor, 0); // a floor given later in the text
    int32_t length;
    ASSERT_TRUE(wall_length(0, 0, 16, -5, &length));
    EXPECT_EQ(w.Length, length); // computed from the points, as the editor does
    // The editor's defaults for what a line leaves out.
    const ZoneWall& d = z.Walls[1];
    EXPECT_EQ(d.Flags, 0);
    EXPECT_EQ(d.Top, 128);
    EXPECT_EQ(d.Bot, 0);
    EXPECT_EQ(d.Texture, -1);
    EXPECT_EQ(d.Effect, -1);
    EXPECT_EQ(d.TopFloor, -1);
    EXPECT_EQ(d.BotFloor, -1);
    ASSERT_EQ(z.Floors.size(), 1u);
    EXPECT_EQ(z.Floors[0].Height, 99);
    EXPECT_EQ(z.Floors[0].Texture, 0);
    EXPECT_EQ(z.Floors[0].Effect, -1);
    ASSERT_EQ(z.Effects.size(), 1u);
    EXPECT_EQ(z.Effects[0].Flags, EFFECT_HMOVE | 0x100u);
    EXPECT_EQ(z.Effects[0].Params[GROUP_HMOVE + 3], -4);
    EXPECT_EQ(z.Effects[0].Params[GROUP_TEXMOVE], 0);
    EXPECT_EQ(names.Names[KIND_WALL][0], "w");
    EXPECT_EQ(names.Names[KIND_WALL][1], "");
    EXPECT_EQ(names.Lines[KIND_FLOOR][0], 9);
    // Windows line ends and a leading UTF-8 mark are fine.
    Zone crlf = parse_ok("\xEF\xBB\xBFpoint X=1 Y=2\r\npoint X=3 Y=4\r\n");
    EXPECT_EQ(crlf.Points.size(), 2u);
    EXPECT_EQ(crlf.Points[1].Y, 4);
    // Names live per kind: a texture and a floor may share one.
    Zone s = parse_ok("texture hall Name=A.TEX\nfloor hall Texture=hall\n");
    EXPECT_EQ(s.Floors[0].Texture, 0);
}

TEST(Source, LengthIsRoundedToTheNearestStep) {
    Zone z = parse_ok("point X=0 Y=0\nwall Point1=0 Point2=0 Length=0.00001\n"
                      "wall Point1=0 Point2=0 Length=-2.25\nwall Point1=0 Point2=0 Length=7\n");
    // Both ends of the wall are point 0, so a computed length would be 0, and so would a truncated
    // one.
    EXPECT_EQ(z.Walls[0].Length, 1); // 0.65536 steps
    // -2.25 is -9/4, and a quarter is 1 << 14 steps of 1/65536, which gives -147456.
    EXPECT_EQ(z.Walls[1].Length, -(9 << 14));
    EXPECT_EQ(z.Walls[2].Length, 7 << 16);
}

struct Mistake {
    const char* Text;
    int Line, Column;
    const char* Message; // part of the message
};

// Several rows sit just past a limit: -32769 and 0x8000 (32768) miss the 16-bit range by one, and
// a name of 16 characters leaves no room for its terminator in 16 bytes. Points at -30000 and
// 30000 are each valid, but their distance of 60000 is more than a 16.16 Length can hold.
const Mistake Mistakes[] = {
    {"wal Point1=0 Point2=0", 1, 1, "unknown record kind \"wal\" (did you mean wall?)"},
    {"point X=1 Y=2\npoint X=1 Z=2", 2, 11, "unknown field \"Z\" for a point"},
    {"texture Nmae=A.TEX", 1, 9, "(did you mean Name?)"},
    {"point a X=1 Y=2\n\n  wall Point1=a", 3, 3, "a wall needs Point2"},
    {"point X=1", 1, 1, "a point needs Y"},
    {"point a X=1 Y=2\npoint a X=3 Y=4", 2, 7, "a point named \"a\" is already given on line 1"},
    {"point X=40000 Y=2", 1, 9, "value 40000 is out of the 16-bit range (-32768 to 32767)"},
    {"point X=-32769 Y=2", 1, 9, "out of the 16-bit range"},
    {"point X=1 Y=0x8000", 1, 13, "out of the 16-bit range"},
    {"point X=1 Y=2\nobject Point=0 Texture=lamp", 2, 24, "no texture is named \"lamp\""},
    {"texture lamp Name=L.TEX\npoint X=1 Y=2\nobject Point=0 Texture=lamb", 3, 24,
     "(did you mean lamp?)"},
    {"point X=1 Y=2\nwall Flags=Visible|Maskd Point1=0 Point2=0", 2, 20,
     "unknown flag \"Maskd\" for a wall (did you mean Masked?)"},
    {"point X=1 Y=2\nwall Flags=Visible,Masked Point1=0 Point2=0", 2, 12, "joined with |"},
    {"texture Name=\"A.TEX", 1, 14, "no closing \""},
    {"texture Name=ABCDEFGHIJKLMNOP", 1, 14, "has 16 characters"},
    {"point X=1 X=2 Y=3", 1, 11, "the field X is given twice"},
    {"player X=1\nplayer X=2", 2, 1, "the player is already given on line 1"},
    {"player me X=1", 1, 8, "the player has no name"},
    {"effect TopMove=1,2,3", 1, 16, "TopMove takes four numbers"},
    {"point X=1 Y=2 3", 1, 15, "expected a field written as Name=value"},
    {"point X= Y=2", 1, 10, "a value is missing after X="},
    {"point X=1,2 Y=2", 1, 9, "X takes one value"},
    {"point 5a X=1 Y=2", 1, 7, "\"5a\" cannot be a name"},
    {"point X=1 Y=two", 1, 13, "\"two\" is not a number"},
    {"point X=0 Y=0\nwall Point1=0 Point2=3", 2, 1, "Length cannot be computed: 3 is not a point"},
    {"point X=-30000 Y=0\npoint X=30000 Y=0\nwall Point1=0 Point2=1", 3, 1, "too far apart"},
    {"point X=0 Y=0\nwall Point1=0 Point2=0 Length=40000", 2, 31, "range of a Length"},
    {"texture Name=\"A\\q\"", 1, 16, "unknown escape"},
};

class MistakeTest : public ::testing::TestWithParam<Mistake> {};

TEST_P(MistakeTest, IsReportedWithItsPosition) {
    const Mistake& m = GetParam();
    Zone z;
    std::vector<SourceError> errors;
    ASSERT_FALSE(parse_zone_source(m.Text, &z, nullptr, &errors));
    // Stops on an empty list, since the lines below read errors[0]. Only that first error is
    // compared, so the mistake a row is meant to show must be the first one reported.
    ASSERT_FALSE(errors.empty());
    EXPECT_EQ(errors[0].Line, m.Line) << errors[0].Text;
    EXPECT_EQ(errors[0].Column, m.Column) << errors[0].Text;
    EXPECT_NE(errors[0].Text.find(m.Message), std::string::npos) << errors[0].Text;
}

// No name function is given, so cases are numbered by their place in the table, and a row added in
// the middle renumbers those after it.
INSTANTIATE_TEST_SUITE_P(Table, MistakeTest, ::testing::ValuesIn(Mistakes));

TEST(Source, ReportsEveryMistakeNotOnlyTheFirst) {
    Zone z;
    std::vector<SourceError> errors;
    ASSERT_FALSE(
        parse_zone_source("point X=1\npoint Y=2\nfloor Height=99999\n", &z, nullptr, &errors));
    ASSERT_EQ(errors.size(), 3u);
    EXPECT_EQ(errors[0].Line, 1);
    EXPECT_EQ(errors[1].Line, 2);
    EXPECT_EQ(errors[2].Line, 3);
}

// Unknown names come in the same run as the mistakes of the lines, in the order of the
// text. A name that a line with a mistake gave is not reported again where it is used,
// and a wall whose ends are in doubt gets no Length message on top.
TEST(Source, ReportsUnknownNamesWithTheOtherMistakes) {
    const char* text = "point a X=0 Y=0\n"
                       "wall Point1=a Point2=nowhere\n"      // unknown name
                       "point b X=5 Y=5 Z=1\n"               // a mistake: b is lost
                       "wall Point1=a Point2=b\n"            // b is not reported again
                       "wal c X=1\n"                         // an unknown kind: c is lost
                       "object Point=c Texture=stone\n"      // c is not; stone is
                       "wall Point1=a Point2=70000\n"        // the value, not the Length
                       "floor Height=1 Texture=\"unclosed\n" // a line that cannot be read
                       "floor Effect=fx\n";                  // fx is unknown
    Zone z;
    std::vector<SourceError> errors;
    ASSERT_FALSE(parse_zone_source(text, &z, nullptr, &errors));
    std::string all;
    for (const SourceError& e : errors)
        all += std::to_string(e.Line) + ":" + std::to_string(e.Column) + ": " + e.Text + "\n";
    EXPECT_EQ(all, "2:22: no point is named \"nowhere\"\n"
                   "3:17: unknown field \"Z\" for a point (did you mean X?); its fields are X, Y\n"
                   "5:1: unknown record kind \"wal\" (did you mean wall?); a line begins with "
                   "player, texture, point, effect, floor, wall or object\n"
                   "6:24: no texture is named \"stone\"\n"
                   "7:22: value 70000 is out of the 16-bit range (-32768 to 32767)\n"
                   "8:24: the string has no closing \"\n"
                   "9:14: no effect is named \"fx\"\n");
}

} // namespace

namespace {

// The complete example of docs/zone-source.md builds, and its dump builds the same bytes.
TEST(Source, TheDocumentedExampleBuilds) {
    std::ifstream in(std::string(ZONETOOL_DOCS) + "/zone-source.md");
    std::stringstream all;
    all << in.rdbuf();
    std::string doc = all.str();
    size_t at = doc.find("## A complete example");
    ASSERT_NE(at, std::string::npos);
    size_t begin = doc.find("```\n", at) + 4, end = doc.find("```\n", begin);
    ASSERT_NE(end, std::string::npos);
    ZoneNames names;
    Zone z = parse_ok(doc.substr(begin, end - begin), &names);
    EXPECT_EQ(z.Textures.size(), 5u);
    EXPECT_EQ(z.Walls.size(), 9u);
    EXPECT_EQ(names.Names[KIND_WALL][5], "door");
    EXPECT_EQ(z.Walls[5].Effect, 0);
    std::vector<uint8_t> bytes = zone_bytes(z);
    std::vector<Finding> notes;
    Zone read;
    ASSERT_TRUE(read_zone(bytes.data(), bytes.size(), &read, &notes));
    EXPECT_TRUE(notes.empty());
    EXPECT_EQ(zone_bytes(parse_ok(zone_source_text(read, notes))), bytes);
    // Nothing but the files is missing for the checker.
    std::vector<Finding> findings;
    check_zone(z, &names, "", false, &findings);
    EXPECT_EQ(all_text(findings), "");
}

} // namespace
