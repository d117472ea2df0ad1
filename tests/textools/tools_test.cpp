// picbake and flipreel run as a user runs them: files in a directory, exit codes and
// every message.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <random>
#include <thread>

#include "fixtures.h"
#include "palette.h"
#include "pngfile.h"

namespace {

// A shared palette in which entry 16 + i is picture colour i of the test pictures, so
// that every picture colour i (1 to 239) maps to index 16 + i.
uint8_t shared_colour(int entry, int k) {
    // Entries 16 to 255 all differ and stay below 64: entry 200 is (8, 60, 7), from 200 % 64 and
    // 200 / 64 = 3 times 20. Two equal entries would let the lower index win and break the 16 + i
    // rule.
    const uint8_t c[3] = {static_cast<uint8_t>(entry % 64), static_cast<uint8_t>((entry / 64) * 20),
                          7};
    return c[k];
}

// Sets up a directory holding only a palette, then lets a test add pictures and lists and run
// either tool there. The expected bytes in the tests rest on this palette and on picture() using
// the same colours.
struct ToolDir : ::testing::Test {
    std::string Dir;
    void SetUp() override {
        Dir = make_temp_dir();
        ASSERT_FALSE(Dir.empty());
        // Only the first 768 bytes hold colours, three for each of 256 entries; the rest of the
        // file stays zero. Entries 0 to 15 are left black.
        std::vector<uint8_t> pal(4864, 0);
        for (int j = 16; j < 256; ++j)
            for (int k = 0; k < 3; ++k) pal[j * 3 + k] = shared_colour(j, k);
        write_file(path("PALETTE.PAL"), pal);
    }
    // Also removes the textures and previews the tools wrote, so nothing carries over to the next
    // test.
    void TearDown() override { remove_tree(Dir); }
    std::string path(const std::string& name) const { return Dir + "/" + name; }

    // A picture whose pixel (x, y) is value(x, y) (below 240).
    template <class F>
    void picture(const std::string& name, int w, int h, F value, int transparent = -1) {
        TestGif gif;
        gif.Width = w;
        gif.Height = h;
        gif.Transparent = transparent;
        // Entries 240 to 255 stay black.
        gif.Colours.assign(768, 0);
        gif.Colours[0] = gif.Colours[1] = gif.Colours[2] = 255; // colour 0 white
        // The palette has 6-bit components and a GIF has 8-bit ones, so each is shifted up by two.
        // Shifting down again gives the exact palette colour: 63 becomes 252 and then 63, so the
        // match has distance 0.
        for (int i = 1; i < 240; ++i)
            for (int k = 0; k < 3; ++k)
                gif.Colours[i * 3 + k] = static_cast<uint8_t>(shared_colour(16 + i, k) << 2);
        // Pixels go in row by row, as a GIF holds them; the textures expected later are read
        // column by column.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) gif.Pixels.push_back(static_cast<uint8_t>(value(x, y)));
        // A fatal assertion returns from this helper only: the test is marked as failed, but the
        // caller carries on.
        ASSERT_TRUE(write_gif(path(name), gif));
    }
    // Relative names in args are looked up in Dir, so tests pass bare names to the tool and use
    // path() for their own access.
    RunResult picbake(std::vector<std::string> args) { return run_program(PICBAKE, args, Dir); }
    RunResult flipreel(std::vector<std::string> args) { return run_program(FLIPREEL, args, Dir); }
    // Writes the text as it stands, with no newline added, so a list can end right after its last
    // word or be empty.
    void list(const std::string& name, const std::string& text) {
        write_file(path(name), std::vector<uint8_t>(text.begin(), text.end()));
    }
};

// The index expected in a texture for picture colour v. Colour 0 keeps index 0 whatever its
// colour, and 239 gives 255, the last index.
int mapped(int v) {
    return v == 0 ? 0 : 16 + v;
}
// Reads a two-byte header field, low byte first: 0x2C, 0x01 is 0x012C, or 300. Both bytes must lie
// within t.
int field16(const std::vector<uint8_t>& t, int at) {
    return t[at] | (t[at + 1] << 8);
}

const char* const PicbakeUsage =
    "\nUsage:\n        PICBAKE file.GIF\nSee TEXTURES.TXT for details.\n";
const char* const FlipreelUsage =
    "\nUsage:\n        FLIPREEL listfile\n\nSee TEXTURES.TXT for details.\n";

TEST_F(ToolDir, UsageWhenTheArgumentCountIsWrong) {
    // picbake takes one picture or more, flipreel a list or GIF and an optional texture.
    for (auto args : {std::vector<std::string>{}, std::vector<std::string>{"--dither"}}) {
        RunResult p = picbake(args);
        EXPECT_EQ(p.ExitCode, 1);
        EXPECT_EQ(p.Output, PicbakeUsage);
    }
    for (auto args : {std::vector<std::string>{}, std::vector<std::string>{"a", "b", "c"}}) {
        RunResult f = flipreel(args);
        EXPECT_EQ(f.ExitCode, 1);
        EXPECT_EQ(f.Output, FlipreelUsage);
    }
    // A run that stops at the usage text must not create anything.
    EXPECT_EQ(list_dir(Dir), std::vector<std::string>{"PALETTE.PAL"});
}

TEST_F(ToolDir, PicbakeStoresColumnsAndMapsColours) {
    // 64 wide, 32 high, lower-case file found through the upper-cased name.
    auto value = [](int x, int y) { return (x * 5 + y * 3) % 240; };
    picture("wall.gif", 64, 32, value);
    // The extension given is replaced by .GIF, so "wall.bmp" asks for WALL.GIF, which finds
    // wall.gif.
    RunResult r = picbake({"wall.bmp"});
    EXPECT_EQ(r.ExitCode, 0);
    EXPECT_EQ(r.Output, "");
    std::vector<uint8_t> t = read_file(path("WALL.TEX"));
    ASSERT_EQ(t.size(), 64u + 64 * 32);
    // The length is passed explicitly, since the fourth byte is a zero that would otherwise end
    // the string.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(t.data()), 4), std::string("TX3\0", 4));
    // Width holds the picture's height and Height its width, because the picture is stored by
    // columns; the exponents in bytes 8 and 9 are swapped in the same way.
    EXPECT_EQ(field16(t, 4), 32);
    EXPECT_EQ(field16(t, 6), 64);
    EXPECT_EQ(t[8], 5);
    EXPECT_EQ(t[9], 6);
    EXPECT_EQ(t[10], 1);
    EXPECT_EQ(t[11], 0);
    for (int i = 12; i < 64; ++i) EXPECT_EQ(t[i], 0);
    for (int x = 0; x < 64; ++x)
        for (int y = 0; y < 32; ++y)
            ASSERT_EQ(t[64 + x * 32 + y], mapped(value(x, y))) << x << "," << y;
    // value(1, 0) is 5, so this byte is 21.
    EXPECT_EQ(t[64 + 32], mapped(value(1, 0))); // column 1, row 0 is the 33rd byte
    EXPECT_EQ(t[64 + 0], 0);                    // white colour 0 stays 0
    // Capitals sort before small letters here. The exact list also shows that no temporary file
    // stays behind.
    EXPECT_EQ(list_dir(Dir), (std::vector<std::string>{"PALETTE.PAL", "WALL.TEX", "wall.gif"}));
}

TEST_F(ToolDir, PicbakeSizesAndNames) {
    struct Case {
        const char* File;
        int W, H;
        const char* Arg;
        const char* Out;
        // Width2 belongs to the picture's height and Height2 to its width: 3 x 100 gives 7 for 100
        // and 2 for 3.
        int Width2, Height2;
    } cases[] = {
        {"T16.GIF", 16, 16, "t16.gif", "T16.TEX", 4, 4},
        {"WIDE.GIF", 128, 64, "wide", "WIDE.TEX", 6, 7},
        {"A.GIF", 3, 100, "a.b.gif", "A.TEX", 7, 2},
        {"averyveryverylongname.gif", 2, 300, "averyveryverylongname.gif",
         "AVERYVERYVERYLONGNAME.TEX", 9, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Arg);
        // Values run from 1 to 200, which avoids colour 0 and its special case.
        picture(c.File, c.W, c.H, [](int x, int y) { return 1 + (x + 2 * y) % 200; });
        RunResult r = picbake({c.Arg});
        ASSERT_EQ(r.ExitCode, 0) << r.Output;
        EXPECT_EQ(r.Output, "");
        std::vector<uint8_t> t = read_file(path(c.Out));
        ASSERT_EQ(t.size(), 64u + c.W * c.H);
        EXPECT_EQ(field16(t, 4), c.H);
        EXPECT_EQ(field16(t, 6), c.W);
        EXPECT_EQ(t[8], c.Width2);
        EXPECT_EQ(t[9], c.Height2);
        // The value is 3, so the byte is 19. Stored by rows, this place would hold pixel (1, 0)
        // with value 2, or 18; the test thus tells the two orders apart.
        EXPECT_EQ(t[65], mapped(1 + 2 % 200)); // column 0, row 1
    }
}

TEST_F(ToolDir, PicbakeKeepsTheDirectoryPart) {
    ASSERT_EQ(mkdir(path("Art").c_str(), 0755), 0);
    picture("Art/brick.gif", 4, 4, [](int, int) { return 3; });
    RunResult r = picbake({"Art/brick.gif"});
    ASSERT_EQ(r.ExitCode, 0) << r.Output;
    // The texture lands beside its picture. Only the file name is upper-cased, while "Art" keeps
    // its spelling.
    EXPECT_EQ(list_dir(path("Art")), (std::vector<std::string>{"BRICK.TEX", "brick.gif"}));
}

// A texture or preview name that is a symbolic link (to a shared directory of textures,
// say) is written into the file behind it; the link stays a link.
TEST_F(ToolDir, TexturesAndPreviewsAreWrittenThroughLinks) {
    ASSERT_EQ(mkdir(path("shared").c_str(), 0755), 0);
    picture("brick.gif", 4, 4, [](int, int) { return 3; });
    // One frame at rate 0 is what picbake writes for a single picture, which lets the two textures
    // be compared at the end.
    list("fire.lst", "1 1 0 brick.gif");
    for (const char* name : {"BRICK.TEX", "FIRE.TEX", "p.png"}) {
        write_file(path(std::string("shared/") + name), {'o', 'l', 'd'});
        // The target is relative to the directory of the link, so it reads "shared/BRICK.TEX" and
        // not a full path.
        ASSERT_EQ(symlink((std::string("shared/") + name).c_str(), path(name).c_str()), 0);
    }
    ASSERT_EQ(picbake({"brick.gif", "--preview", "p.png"}).ExitCode, 0);
    ASSERT_EQ(flipreel({"fire.lst"}).ExitCode, 0);
    for (const char* name : {"BRICK.TEX", "FIRE.TEX", "p.png"}) {
        struct stat st {};
        // lstat looks at the link itself; stat would follow it and report a plain file. Saving by
        // renaming a new file over the name would replace the link and fail this check.
        ASSERT_EQ(lstat(path(name).c_str(), &st), 0);
        EXPECT_TRUE(S_ISLNK(st.st_mode)) << name;
        // More than three bytes means that the "old" content behind the link was replaced.
        EXPECT_GT(read_file(path(std::string("shared/") + name)).size(), 3u) << name;
    }
    // Both tools must make the same header and pixels from the same picture.
    EXPECT_EQ(read_file(path("shared/BRICK.TEX")), read_file(path("shared/FIRE.TEX")));
}

TEST_F(ToolDir, TransparentColourBecomesIndexZero) {
    // Each row holds 0, 4, 5, 6, 7. Colour 5 would map to 21 if it were not transparent; the
    // others give 0, 20, 22 and 23, twice each since a column has two pixels.
    picture(
        "glass.gif", 5, 2, [](int x, int) { return x == 0 ? 0 : x + 3; }, 5);
    ASSERT_EQ(picbake({"glass.gif"}).ExitCode, 0);
    std::vector<uint8_t> t = read_file(path("GLASS.TEX"));
    ASSERT_EQ(t.size(), 64u + 10);
    // Colour 0 and the transparent colour 5 both become 0.
    EXPECT_EQ((std::vector<uint8_t>(t.begin() + 64, t.end())),
              (std::vector<uint8_t>{0, 0, 20, 20, 0, 0, 22, 22, 23, 23}));
}

TEST_F(ToolDir, PicbakeFailuresLeaveNoFileAndTheOldTextureIntact) {
    // 321 x 200 is 64,200 pixels, just over the limit.
    picture("big.gif", 321, 200, [](int, int) { return 1; });
    // Within 64,000 pixels, but a side that the signed 16-bit Width or Height cannot hold.
    picture("tall.gif", 1, 40000, [](int, int) { return 1; });
    picture("long.gif", 32768, 1, [](int, int) { return 1; });
    picture("ok.gif", 8, 8, [](int, int) { return 1; });
    write_file(path("NOTGIF.GIF"), {'P', 'N', 'G', 0, 1, 2});
    std::vector<uint8_t> good = read_file(path("ok.gif"));
    // Dropping the last six bytes leaves a valid start, so the error appears only while the pixels
    // are being read.
    write_file(path("CUT.GIF"), std::vector<uint8_t>(good.begin(), good.end() - 6));
    std::vector<uint8_t> old = {'o', 'l', 'd'};
    for (const char* name : {"BIG.TEX", "NOTGIF.TEX", "CUT.TEX", "GONE.TEX", "TALL.TEX"})
        write_file(path(name), old);
    // Taken after the old textures are in place. LONG.TEX is not among them, so the comparison
    // below also shows that a failed run doesn't create a texture where none was.
    std::vector<std::string> before = list_dir(Dir);
    struct Case {
        const char* Arg;
        const char* Message;
    } cases[] = {
        {"gone.gif", "Cannot use GIF file GONE.GIF: file not found!\n"},
        {"notgif", "Cannot use GIF file NOTGIF.GIF: not a GIF picture!\n"},
        {"cut.gif", "Cannot use GIF file CUT.GIF: picture data end early!\n"},
        {"big.gif", "Cannot use GIF file BIG.GIF: 321 x 200 is more than 64000 pixels!\n"},
        {"tall.gif", "Cannot use GIF file TALL.GIF: 1 x 40000 has a side of more than 32767 "
                     "pixels!\n"},
        {"long.gif", "Cannot use GIF file LONG.GIF: 32768 x 1 has a side of more than 32767 "
                     "pixels!\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Arg);
        RunResult r = picbake({c.Arg});
        EXPECT_EQ(r.ExitCode, 1);
        // The message has the name looked for, upper-cased and with .GIF, not the argument as
        // typed.
        EXPECT_EQ(r.Output, c.Message);
    }
    EXPECT_EQ(list_dir(Dir), before);
    for (const char* name : {"BIG.TEX", "NOTGIF.TEX", "CUT.TEX", "GONE.TEX", "TALL.TEX"})
        EXPECT_EQ(read_file(path(name)), old) << name;

    // No palette.
    ASSERT_EQ(std::rename(path("PALETTE.PAL").c_str(), path("OTHER.PAL").c_str()), 0);
    // The picture itself is good, so the palette is the only reason for this failure.
    RunResult r = picbake({"ok.gif"});
    EXPECT_EQ(r.ExitCode, 1);
    EXPECT_EQ(r.Output, "Cannot open PAL file PALETTE.PAL!\n");
    EXPECT_FALSE(file_exists(path("OK.TEX")));
    ASSERT_EQ(std::rename(path("OTHER.PAL").c_str(), path("palette.pal").c_str()), 0);
    EXPECT_EQ(picbake({"ok.gif"}).ExitCode, 0); // found in lower case

    // The texture cannot be written (its name is taken by a directory).
    ASSERT_EQ(mkdir(path("DIR.TEX").c_str(), 0755), 0);
    picture("dir.gif", 2, 2, [](int, int) { return 1; });
    r = picbake({"dir.gif"});
    EXPECT_EQ(r.ExitCode, 1);
    EXPECT_EQ(r.Output, "Cannot save to TEX file DIR.TEX !\n");
    // A failed save must remove its temporary file as well.
    for (const std::string& name : list_dir(Dir))
        EXPECT_EQ(name.find(".tmp"), std::string::npos) << name;
}

TEST_F(ToolDir, PicbakeBatchConvertsEveryPictureItCan) {
    auto value = [](int x, int y) { return 1 + (x * 7 + y) % 200; };
    picture("a.gif", 6, 4, value);
    picture("c.gif", 3, 5, [](int x, int) { return 40 + x; });
    picture("cut.gif", 8, 8, [](int, int) { return 1; });
    std::vector<uint8_t> cut = read_file(path("cut.gif"));
    // The damaged picture stands between good ones in the batch, to show that conversion goes on
    // after it.
    write_file(path("cut.gif"), std::vector<uint8_t>(cut.begin(), cut.end() - 6));
    write_file(path("CUT.TEX"), {'o', 'l', 'd'});
    // A PNG of the same picture as a.gif.
    picture("b.gif", 6, 4, value);
    // The samples are the RGB values that the GIF's colour table holds for the same pixels, three
    // for each pixel and row by row, so both pictures must give the same texture.
    TestPng png;
    png.Width = 6;
    png.Height = 4;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            for (int k = 0; k < 3; ++k)
                png.Samples.push_back(
                    static_cast<uint16_t>(shared_colour(16 + value(x, y), k) << 2));
    ASSERT_TRUE(write_png(path("b.png"), png));
    // With the GIF gone, B.TEX can be made only from the PNG.
    std::remove(path("b.gif").c_str());

    RunResult r = picbake({"a.gif", "gone.gif", "b.png", "cut.gif", "c.gif"});
    // One bad picture is enough for exit code 1, though the other three are converted. Messages
    // come in the order of the arguments.
    EXPECT_EQ(r.ExitCode, 1);
    EXPECT_EQ(r.Output, "Cannot use GIF file GONE.GIF: file not found!\n"
                        "Cannot use GIF file CUT.GIF: picture data end early!\n");
    std::vector<uint8_t> a = read_file(path("A.TEX")), b = read_file(path("B.TEX"));
    ASSERT_EQ(a.size(), 64u + 24);
    EXPECT_EQ(a, b);
    for (int x = 0; x < 6; ++x)
        for (int y = 0; y < 4; ++y) EXPECT_EQ(a[64 + x * 4 + y], mapped(value(x, y)));
    std::vector<uint8_t> c = read_file(path("C.TEX"));
    ASSERT_EQ(c.size(), 64u + 15);
    // Columns have five pixels, so column 2 starts at 10. Its value is 42, which gives 58.
    EXPECT_EQ(c[64 + 5 * 2], mapped(42));
    EXPECT_EQ(read_file(path("CUT.TEX")), (std::vector<uint8_t>{'o', 'l', 'd'}));

    // All good: no output, exit 0; the textures are those of one picture at a time.
    r = picbake({"c.gif", "a.gif"});
    EXPECT_EQ(r.ExitCode, 0);
    EXPECT_EQ(r.Output, "");
    EXPECT_EQ(read_file(path("A.TEX")), a);
    EXPECT_EQ(read_file(path("C.TEX")), c);

    // Two pictures for one texture name: the first one keeps it.
    r = picbake({"a.gif", "A.bmp", "c.gif"});
    EXPECT_EQ(r.ExitCode, 1);
    EXPECT_EQ(r.Output, "Cannot save to TEX file A.TEX: made from A.GIF already!\n");
    EXPECT_EQ(read_file(path("A.TEX")), a);

    // Without the palette nothing can be converted.
    ASSERT_EQ(std::remove(path("PALETTE.PAL").c_str()), 0);
    // The textures of the earlier runs must go first, or their presence would hide whether this
    // run wrote any.
    std::remove(path("A.TEX").c_str());
    std::remove(path("C.TEX").c_str());
    // The missing picture is reported before the palette is found missing, and the palette message
    // appears once, not once for each of the two good pictures.
    r = picbake({"gone.gif", "a.gif", "c.gif"});
    EXPECT_EQ(r.ExitCode, 1);
    EXPECT_EQ(r.Output, "Cannot use GIF file GONE.GIF: file not found!\n"
                        "Cannot open PAL file PALETTE.PAL!\n");
    EXPECT_FALSE(file_exists(path("A.TEX")));
    EXPECT_FALSE(file_exists(path("C.TEX")));
}

// ---- flipreel ----

std::vector<uint8_t> frame_of(const std::vector<uint8_t>& t, int n, int size) {
    return std::vector<uint8_t>(t.begin() + 64 + n * size, t.begin() + 64 + (n + 1) * size);
}

TEST_F(ToolDir, FlipreelFramesAndHeader) {
    // Picture i uses values from i * 10 to i * 10 + 4. The ranges don't overlap, so a frame from
    // the wrong picture can't match.
    for (int i = 1; i <= 4; ++i)
        picture(std::string("f").append(std::to_string(i)).append(".gif"), 4, 2,
                [i](int x, int y) { return i * 10 + x + y; });
    struct Case {
        const char* List;
        int Frames;
        int Fps;
        std::vector<int> Pictures; // picture number of every frame written
    } cases[] = {
        {"4 1\n8\nF1.GIF\nF2.GIF\nF3.GIF\nF4.GIF\n", 4, 8, {1, 2, 3, 4}},
        {"4 2 8 f1.gif f2.gif f3.gif f4.gif f4.gif f3.gif f2.gif f1.gif",
         4,
         8,
         {1, 2, 3, 4, 4, 3, 2, 1}},
        {"0 5 12 f2.gif f3.gif", 0, 12, {2}},
        {"1 1 0 f3.gif f1.gif", 1, 0, {3}},
        {"3 1 5 f1.gif f2.gif", 3, 5, {1, 2, 2}}, // a short list repeats its last picture
        {"2 1 300 f1.gif f4.gif", 2, 44, {1, 4}}, // the rate's low byte
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.List);
        list("anim.lst", c.List);
        RunResult r = flipreel({"anim.lst"});
        ASSERT_EQ(r.ExitCode, 0) << r.Output;
        EXPECT_EQ(r.Output, "");
        std::vector<uint8_t> t = read_file(path("ANIM.TEX"));
        // A 4 x 2 picture takes 8 bytes per frame, so the size proves how many frames were
        // written, whatever the header shows.
        ASSERT_EQ(t.size(), 64u + 8 * c.Pictures.size());
        EXPECT_EQ(field16(t, 4), 2);
        EXPECT_EQ(field16(t, 6), 4);
        EXPECT_EQ(t[8], 1);
        EXPECT_EQ(t[9], 2);
        EXPECT_EQ(t[10], c.Frames);
        EXPECT_EQ(t[11], c.Fps);
        for (size_t n = 0; n < c.Pictures.size(); ++n) {
            int i = c.Pictures[n];
            std::vector<uint8_t> want;
            // x is the outer loop because frames are stored by columns.
            for (int x = 0; x < 4; ++x)
                for (int y = 0; y < 2; ++y)
                    want.push_back(static_cast<uint8_t>(mapped(i * 10 + x + y)));
            EXPECT_EQ(frame_of(t, static_cast<int>(n), 8), want) << "frame " << n;
        }
    }
}

// Pictures in runs that share one colour table and pictures with tables of their own,
// one of them see-through in an entry of the shared table: every frame is each picture's
// colours matched on their own, entry by entry.
TEST_F(ToolDir, FlipreelFramesWithSharedAndOwnColourTables) {
    const int w = 6, h = 4;
    // The same seed gives the same table, so equal numbers in frames[] mean equal colours.
    auto table = [](uint32_t seed) {
        std::mt19937 rng(seed);
        std::vector<uint8_t> colours(768);
        for (uint8_t& c : colours) c = static_cast<uint8_t>(rng());
        return colours;
    };
    struct Frame {
        const char* Name;
        uint32_t Table;
        int Transparent;
    } frames[] = {{"a.gif", 1, -1}, {"b.gif", 1, -1}, {"c.gif", 2, -1},
                  {"d.gif", 2, -1}, {"e.gif", 1, 7},  {"f.gif", 1, -1}};
    std::vector<TestGif> gifs;
    for (size_t n = 0; n < std::size(frames); ++n) {
        TestGif gif;
        gif.Width = w;
        gif.Height = h;
        gif.Colours = table(frames[n].Table);
        gif.Transparent = frames[n].Transparent;
        // Transparency needs the GIF89a form; the older one can't carry it.
        gif.Gif89 = gif.Transparent >= 0;
        for (int i = 0; i < w * h; ++i) gif.Pixels.push_back(static_cast<uint8_t>(i * 11 + n));
        // Puts entry 7 in each picture, so it is sure to be seen both as transparent, in e.gif,
        // and as an ordinary colour in the others.
        gif.Pixels[0] = 7;
        ASSERT_TRUE(write_gif(path(frames[n].Name), gif));
        gifs.push_back(gif);
    }
    list("anim.lst", "6 1 8 a.gif b.gif c.gif d.gif e.gif f.gif");
    RunResult r = flipreel({"anim.lst"});
    ASSERT_EQ(r.ExitCode, 0) << r.Output;
    std::vector<uint8_t> t = read_file(path("ANIM.TEX"));
    ASSERT_EQ(t.size(), 64u + 6 * w * h);
    uint8_t palette[768];
    ASSERT_EQ(read_palette(palette, path("PALETTE.PAL").c_str()), 1);
    for (size_t n = 0; n < gifs.size(); ++n) {
        std::vector<uint8_t> want;
        for (int x = 0; x < w; ++x)
            for (int y = 0; y < h; ++y) {
                int i = gifs[n].Pixels[y * w + x];
                const uint8_t* c = &gifs[n].Colours[i * 3];
                // The expected index is worked out for each pixel alone, with no map kept between
                // pictures. Components are cut to 6 bits first, the scale of the palette.
                want.push_back(i == 0 || i == gifs[n].Transparent
                                   ? 0
                                   : nearest_colour(palette, c[0] >> 2, c[1] >> 2, c[2] >> 2));
            }
        EXPECT_EQ(frame_of(t, static_cast<int>(n), w * h), want) << "frame " << n;
    }
}

// flipreel run with FLIPREEL_THREADS set to threads (null: unset).
RunResult flipreel_with_threads(ToolDir* dir, const char* threads, std::vector<std::string> args) {
    // The tool inherits the environment of the test program, so the variable has to be set before
    // the run.
    if (threads)
        setenv("FLIPREEL_THREADS", threads, 1);
    else
        unsetenv("FLIPREEL_THREADS");
    RunResult r = dir->flipreel(std::move(args));
    // Cleared again so that later runs in this process don't inherit the setting.
    unsetenv("FLIPREEL_THREADS");
    return r;
}

// Frames made on several threads are the frames of one thread, byte for byte, whatever
// the pictures: colour tables shared by runs of them or their own, see-through entries,
// interlaced and PNG pictures, a name listed twice, and a list that ends early (its last
// picture repeated). Pictures of 128 x 128 and more get threads without the setting.
TEST_F(ToolDir, FlipreelFramesAreTheSameOnOneThreadAndMany) {
    for (int side : {24, 128}) {
        SCOPED_TRACE(side);
        // A fixed seed makes a failing set of pictures come back on the next run.
        std::mt19937 rng(static_cast<uint32_t>(side));
        std::vector<uint8_t> tables[3];
        for (auto& table : tables) {
            table.resize(768);
            for (uint8_t& c : table) c = static_cast<uint8_t>(rng());
        }
        std::string list_text = "24 1 8";
        for (int n = 0; n < 20; ++n) {
            TestGif gif;
            gif.Width = gif.Height = side;
            // Pictures 0 to 3 and 7 to 10 share table 0, while 4 and 5 use tables 1 and 2; this
            // mixes runs of one table with changes of table.
            gif.Colours = tables[n % 7 < 4 ? 0 : n % 3];
            gif.Transparent = n % 5 == 2 ? static_cast<int>(rng() % 256) : -1;
            gif.Gif89 = gif.Transparent >= 0;
            // Pictures 1, 7, 13 and 19 are interlaced, and picture 7 is transparent as well.
            gif.Interlaced = n % 6 == 1;
            for (int i = 0; i < side * side; ++i)
                gif.Pixels.push_back(static_cast<uint8_t>((i / (1 + n % 4) + n * 7) % 256));
            std::string name = "p" + std::to_string(n) + ".gif";
            ASSERT_TRUE(write_gif(path(name), gif));
            list_text += " " + name;
        }
        std::vector<uint8_t> rgb;
        for (int i = 0; i < side * side * 3; ++i) rgb.push_back(static_cast<uint8_t>(rng()));
        std::vector<uint8_t> png;
        ASSERT_TRUE(png_encode_rgb(side, side, rgb.data(), &png));
        write_file(path("rgb.png"), png);
        // This makes 22 names for 24 frames, so the last two frames repeat p1.gif.
        list_text += " RGB.PNG p1.gif"; // an RGB PNG, and a picture listed again
        list("anim.lst", list_text);

        // The run on one thread is the reference for the others. Its size is checked first, so an
        // empty or short texture can't serve as the standard.
        ASSERT_EQ(flipreel_with_threads(this, "1", {"anim.lst"}).ExitCode, 0);
        const std::vector<uint8_t> one = read_file(path("ANIM.TEX"));
        ASSERT_EQ(one.size(), 64u + 24u * side * side);
        // The cast gives all items the type const char*; a bare nullptr has another type, and the
        // list would not compile.
        for (const char* threads : {"2", "4", "16", static_cast<const char*>(nullptr)}) {
            SCOPED_TRACE(threads ? threads : "unset");
            // Without this, a run that wrote nothing would pass on the texture of the run before
            // it.
            ASSERT_EQ(std::remove(path("ANIM.TEX").c_str()), 0);
            RunResult r = flipreel_with_threads(this, threads, {"anim.lst"});
            ASSERT_EQ(r.ExitCode, 0) << r.Output;
            EXPECT_EQ(r.Output, "");
            // Compared as a plain condition, so a mismatch doesn't print two vectors of up to
            // 393,280 bytes.
            EXPECT_TRUE(read_file(path("ANIM.TEX")) == one);
        }
    }
}

// With several bad pictures the message is the first one's in list order, whichever
// thread met which: the exit code, the message and the files are those of one thread.
TEST_F(ToolDir, FlipreelReportsTheFirstBadPictureOnAnyNumberOfThreads) {
    for (int n = 0; n < 12; ++n)
        picture("g" + std::to_string(n) + ".gif", 8, 4, [n](int x, int y) { return n + x + y; });
    picture("small.gif", 4, 4, [](int, int) { return 1; });
    std::vector<uint8_t> cut = read_file(path("g1.gif"));
    cut.resize(40);
    write_file(path("cut.gif"), cut);
    write_file(path("ANIM.TEX"), {'o', 'l', 'd'});
    // Six good pictures come first in most cases, so that several threads are at work when the bad
    // ones are reached.
    const std::string good = " g0.gif g1.gif g2.gif g3.gif g4.gif g5.gif";
    struct Case {
        std::string List;
        // The last two cases put the only bad picture in the twelfth and last place, where no
        // later one can hide it. Unlike picbake, flipreel reports a picture's name as the list
        // spells it.
        const char* Message;
    } cases[] = {
        {"12 1 8 gone.gif" + good, "Cannot use GIF file gone.gif: file not found!\n"},
        {"12 1 8" + good + " cut.gif small.gif gone.gif g6.gif",
         "Cannot use GIF file cut.gif: picture data end early!\n"},
        {"12 1 8" + good + " small.gif PALETTE.PAL cut.gif g7.gif",
         "Cannot use GIF file small.gif: 4 x 4, not 8 x 4 like the first picture!\n"},
        {"12 1 8" + good + " g6.gif g7.gif g8.gif g9.gif g10.gif PALETTE.PAL",
         "Cannot use GIF file PALETTE.PAL: not a GIF picture!\n"},
        {"12 1 8" + good + " g6.gif g7.gif g8.gif g9.gif g10.gif gone.gif",
         "Cannot use GIF file gone.gif: file not found!\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.List);
        list("anim.lst", c.List);
        std::vector<std::string> before = list_dir(Dir);
        for (const char* threads : {"1", "3", "8"}) {
            SCOPED_TRACE(threads);
            RunResult r = flipreel_with_threads(this, threads, {"anim.lst"});
            EXPECT_EQ(r.ExitCode, 1);
            EXPECT_EQ(r.Output, c.Message);
            // Compared after each run, so a temporary file left by any number of threads is
            // noticed.
            EXPECT_EQ(list_dir(Dir), before);
            EXPECT_EQ(read_file(path("ANIM.TEX")), (std::vector<uint8_t>{'o', 'l', 'd'}));
        }
    }
}

// A listed name that is not a plain file (a pipe that nobody writes) is read only when
// its turn comes, as one thread reads it: a bad picture before it ends the run, and no
// thread is left waiting on the pipe.
TEST_F(ToolDir, FlipreelThreadsLeaveAPipeForItsTurn) {
    for (int n = 0; n < 4; ++n)
        picture("g" + std::to_string(n) + ".gif", 8, 4, [n](int x, int y) { return n + x + y; });
    ASSERT_EQ(mkfifo(path("pipe.gif").c_str(), 0600), 0);
    // The missing picture is third and the pipe fifth, so the run must end before the pipe's turn.
    list("anim.lst", "8 1 8 g0.gif g1.gif gone.gif g2.gif pipe.gif g3.gif");
    // Should a reader wait on the pipe, this lets it go after a while (and says so).
    std::atomic<bool> done{false}, reader_waited{false};
    // Opening a pipe for reading blocks until a writer comes. This thread acts as that writer
    // after five seconds, so a tool that does wait makes the test fail instead of hanging it.
    std::thread watch([&] {
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!done) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            if (std::chrono::steady_clock::now() < until) continue;
            // With O_NONBLOCK, opening for writing fails at once unless a reader has the pipe
            // open. Success therefore proves that someone is waiting.
            int fd = open(path("pipe.gif").c_str(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0) {
                reader_waited = true;
                // Closing the only writer gives the reader an end of file and lets it go on.
                close(fd);
            }
        }
    });
    RunResult r = flipreel_with_threads(this, "8", {"anim.lst"});
    done = true;
    // The join comes before any check: leaving the test with the thread still joinable would end
    // the whole program. It also settles reader_waited before it is read.
    watch.join();
    EXPECT_FALSE(reader_waited);
    EXPECT_EQ(r.ExitCode, 1);
    EXPECT_EQ(r.Output, "Cannot use GIF file gone.gif: file not found!\n");
}

TEST_F(ToolDir, FlipreelFirstNumberThreeHundredGivesFramesFortyFour) {
    picture("dot.gif", 1, 1, [](int, int) { return 9; });
    // The list is stored in capitals and asked for in small letters, so the search works in this
    // direction too.
    list("LONG.LST", "300 1 4 dot.gif");
    ASSERT_EQ(flipreel({"long.lst"}).ExitCode, 0);
    std::vector<uint8_t> t = read_file(path("LONG.TEX"));
    ASSERT_EQ(t.size(), 64u + 300);
    // The header has one byte for the count, so 300 becomes 300 - 256 = 44, while all 300 frames
    // are still written.
    EXPECT_EQ(t[10], 44);
    // Each frame is a single byte, 25, because the one picture is repeated to the end.
    for (size_t i = 64; i < t.size(); ++i) ASSERT_EQ(t[i], mapped(9));
}

TEST_F(ToolDir, FlipreelNamesAndDirectories) {
    ASSERT_EQ(mkdir(path("Reel").c_str(), 0755), 0);
    picture("a_picture_with_a_long_name.gif", 2, 2, [](int, int) { return 1; });
    // The picture lies in the working directory and not beside the list: names in a list are not
    // taken relative to the list's own directory.
    list("Reel/water.anim.lst", "1 1 0 A_PICTURE_WITH_A_LONG_NAME.GIF");
    RunResult r = flipreel({"Reel/water.anim.lst"});
    ASSERT_EQ(r.ExitCode, 0) << r.Output;
    // The name is cut at its first dot, so "water.anim.lst" gives WATER.TEX, placed next to the
    // list.
    EXPECT_EQ(list_dir(path("Reel")), (std::vector<std::string>{"WATER.TEX", "water.anim.lst"}));
    list("noext", "1 1 0 a_picture_with_a_long_name.gif");
    // A list needs no extension: it is opened under the name given, and .TEX is added for the
    // result.
    ASSERT_EQ(flipreel({"noext"}).ExitCode, 0);
    EXPECT_TRUE(file_exists(path("NOEXT.TEX")));
}

TEST_F(ToolDir, FlipreelFailures) {
    picture("f1.gif", 4, 2, [](int, int) { return 1; });
    picture("small.gif", 2, 2, [](int, int) { return 1; });
    // An existing texture must survive each of the failures below.
    write_file(path("ANIM.TEX"), {'o', 'l', 'd'});
    struct Case {
        const char* List;
        // The count shown is the low byte of the first number, so -4 shows as 256 - 4 = 252 and -1
        // as 255. The product is compared with that: -3 x -1 is 3, fewer than 253. This check
        // comes before the names are looked up, since f2.gif and f3.gif don't exist and are not
        // mentioned.
        const char* Message;
    } cases[] = {
        {"", "Missing frame count in list file ANIM.LST!\n"},
        {"4", "Missing multiplier in list file ANIM.LST!\n"},
        {"4 1", "Missing rate in list file ANIM.LST!\n"},
        {"four 1 8 f1.gif", "Bad frame count \"four\" in list file ANIM.LST!\n"},
        // Bytes a terminal would act on (a picture given as the list) are shown as codes.
        {"\x1b[2J\x01 1 8 f1.gif", "Bad frame count \"\\x1B[2J\\x01\" in list file ANIM.LST!\n"},
        {"4 1x 8 f1.gif", "Bad multiplier \"1x\" in list file ANIM.LST!\n"},
        {"4 1 99999999999 f1.gif", "Bad rate \"99999999999\" in list file ANIM.LST!\n"},
        {"4 1 8", "List file ANIM.LST names no picture!\n"},
        {"2 1 8 f1.gif gone.gif", "Cannot use GIF file gone.gif: file not found!\n"},
        {"2 1 8 f1.gif small.gif",
         "Cannot use GIF file small.gif: 2 x 2, not 4 x 2 like the first picture!\n"},
        {"2 1 8 PALETTE.PAL f1.gif", "Cannot use GIF file PALETTE.PAL: not a GIF picture!\n"},
        // Fewer frames than the header shows: the texture would be short.
        {"4 0 8 f1.gif", "List file ANIM.LST: 4 x 0 frames are fewer than the 4 shown!\n"},
        {"4 -1 8 f1.gif", "List file ANIM.LST: 4 x -1 frames are fewer than the 4 shown!\n"},
        {"-4 1 8 f1.gif", "List file ANIM.LST: -4 x 1 frames are fewer than the 252 shown!\n"},
        {"-1 -1 8 f1.gif", "List file ANIM.LST: -1 x -1 frames are fewer than the 255 shown!\n"},
        {"-3 -1 7 f1.gif f2.gif f3.gif",
         "List file ANIM.LST: -3 x -1 frames are fewer than the 253 shown!\n"},
        {"1000 100 8 f1.gif", "List file ANIM.LST: 1000 x 100 frames are more than 32767!\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.List);
        list("anim.lst", c.List);
        std::vector<std::string> before = list_dir(Dir);
        RunResult r = flipreel({"anim.lst"});
        EXPECT_EQ(r.ExitCode, 1);
        EXPECT_EQ(r.Output, c.Message);
        // The old texture is part of this list, so neither a new file nor a removed one goes
        // unnoticed.
        EXPECT_EQ(list_dir(Dir), before);
        EXPECT_EQ(read_file(path("ANIM.TEX")), (std::vector<uint8_t>{'o', 'l', 'd'}));
    }

    RunResult r = flipreel({"missing.lst"});
    EXPECT_EQ(r.ExitCode, 1);
    EXPECT_EQ(r.Output, "Cannot open list file!\n");

    // The list is called self.tex and its texture would be SELF.TEX. Names are matched without
    // regard to case, so the two count as one even where the file system tells them apart.
    list("self.tex", "1 1 0 f1.gif");
    r = flipreel({"self.tex"});
    EXPECT_EQ(r.ExitCode, 1);
    EXPECT_EQ(r.Output, "Cannot use list file SELF.TEX: its texture would overwrite it!\n");
    // The list's text is 12 characters long; an unchanged size shows that it was not replaced by a
    // texture.
    EXPECT_EQ(read_file(path("self.tex")).size(), 12u);

    // The longest valid names work: the temporary file's name is kept short.
    std::string long_name(250, 'a');
    list(long_name + ".lst", "1 1 0 f1.gif");
    r = flipreel({long_name + ".lst"});
    EXPECT_EQ(r.ExitCode, 0) << r.Output;
    EXPECT_EQ(read_file(path(std::string(250, 'A') + ".TEX")).size(), 64u + 4u * 2u);

    // The list and its picture are good from here on, which leaves the palette as the only cause
    // of failure.
    ASSERT_EQ(std::remove(path("PALETTE.PAL").c_str()), 0);
    list("anim.lst", "1 1 0 f1.gif");
    r = flipreel({"anim.lst"});
    EXPECT_EQ(r.ExitCode, 1);
    EXPECT_EQ(r.Output, "Cannot open PAL file PALETTE.PAL!\n");
    // A directory of that name can be opened but not read: no palette either.
    ASSERT_EQ(mkdir(path("PALETTE.PAL").c_str(), 0755), 0);
    r = flipreel({"anim.lst"});
    EXPECT_EQ(r.ExitCode, 1);
    EXPECT_EQ(r.Output, "Cannot open PAL file PALETTE.PAL!\n");
    // picbake must treat the directory in the same way, with the same message and no texture.
    r = picbake({"f1.gif"});
    EXPECT_EQ(r.ExitCode, 1);
    EXPECT_EQ(r.Output, "Cannot open PAL file PALETTE.PAL!\n");
    EXPECT_FALSE(file_exists(path("F1.TEX")));
}

} // namespace
