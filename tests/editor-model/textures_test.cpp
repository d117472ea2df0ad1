// Texture headers: found, not found, short files, and what the Texs panel shows.
#include <cstring>
#include <filesystem>
#include <vector>

#include "fixture.h"
#include "gfx/gfx.h"
#include "model.h"
#include "panels.h"
#include "textures.h"
#include "widgets.h"

using TexturesTest = EditorTest;

// Whether the screen shows exactly what draw_label would draw there.
static bool shows_label(int x, int y, const char* text, int style) {
    // Static, so that a whole screen of pixels does not go on the stack.
    static uint8_t scratch[SCREEN_WIDTH * SCREEN_HEIGHT];
    uint8_t* screen = gfx_pixels();
    // The label is drawn over a copy of the screen, so pixels of the box that draw_label leaves
    // alone match anyway. The real screen must be attached again before returning, or later
    // drawing would land in the copy.
    std::memcpy(scratch, screen, sizeof scratch);
    gfx_attach(scratch);
    draw_label(x, y, text, style);
    gfx_attach(screen);
    // Eight pixels a character plus a margin of 4: "TX3" compares columns x to x + 28, over 14
    // rows.
    const int w = int(std::strlen(text)) * 8 + 4;
    for (int j = y; j <= y + 13; ++j)
        for (int i = x; i <= x + w; ++i)
            if (scratch[j * SCREEN_WIDTH + i] != screen[j * SCREEN_WIDTH + i]) return false;
    return true;
}

TEST_F(TexturesTest, FoundAndNotFound) {
    write_file("wall.tex", texture_header(64, 128, 4, 12));
    ASSERT_EQ(append_texture(), 0);
    Texture& t = Textures[0];
    set_name(t.Name, "WALL.TEX"); // found whatever the case on disk
    read_texture_header(&t);
    EXPECT_EQ(t.Found, 1);
    EXPECT_EQ(std::vector<uint8_t>(t.FileHeader, t.FileHeader + 64),
              texture_header(64, 128, 4, 12));

    // The panel shows the record at Current. The second number of its title is the last index, not
    // the count, so a single texture reads 00/00.
    Mode = MODE_TEXS, Current = 0, ListCount = 1;
    draw_texs_panel();
    EXPECT_TRUE(shows_label(460, 115, " Texture 00/00 ", STYLE_RAISED));
    EXPECT_TRUE(shows_label(510, 135, "WALL.TEX", STYLE_SUNKEN));
    EXPECT_TRUE(shows_label(460, 165, "  Texture info  ", STYLE_RAISED));
    EXPECT_TRUE(shows_label(566, 185, "TX3", STYLE_FLAT));
    EXPECT_TRUE(shows_label(550, 200, "   64", STYLE_FLAT));
    EXPECT_TRUE(shows_label(550, 215, "  128", STYLE_FLAT));
    EXPECT_TRUE(shows_label(550, 230, "    6", STYLE_FLAT));
    EXPECT_TRUE(shows_label(550, 260, "    4", STYLE_FLAT));
    EXPECT_TRUE(shows_label(550, 275, "   12", STYLE_FLAT));

    set_name(t.Name, "MISSING.TEX");
    read_texture_header(&t);
    EXPECT_EQ(t.Found, 0);
    // The length is given because the expected bytes hold zeros: four spaces, then four zero
    // bytes. That is why the two sizes below read 0.
    EXPECT_EQ(std::memcmp(t.FileHeader, "    \0\0\0\0", 8), 0);
    EXPECT_EQ(t.FileHeader[8], 6) << "bytes from offset 8 keep what they held";
    EXPECT_EQ(t.FileHeader[10], 4);
    draw_texs_panel();
    EXPECT_TRUE(shows_label(460, 165, " File not found ", STYLE_RAISED));
    EXPECT_TRUE(shows_label(550, 200, "    0", STYLE_FLAT));
    EXPECT_TRUE(shows_label(550, 215, "    0", STYLE_FLAT));
}

TEST_F(TexturesTest, AShortFileCountsAsFound) {
    ASSERT_EQ(append_texture(), 0);
    Texture& t = Textures[0];
    // A filler that the file does not contain tells bytes that were read from bytes left alone:
    // the five-byte file replaces offsets 0 to 4, and 5 to 63 keep 0xAB.
    std::memset(t.FileHeader, 0xAB, 64);
    write_file("SHORT.TEX", {'A', 'B', 'C', 'D', 5});
    set_name(t.Name, "SHORT.TEX");
    read_texture_header(&t);
    EXPECT_EQ(t.Found, 1);
    EXPECT_EQ(std::memcmp(t.FileHeader, "ABCD\x05", 5), 0);
    EXPECT_EQ(t.FileHeader[5], 0xAB);
    EXPECT_EQ(t.FileHeader[63], 0xAB);
}

TEST_F(TexturesTest, RenamingKeepsReferences) {
    write_file("STONE.TEX", texture_header(32, 32, 1, 0));
    ASSERT_EQ(append_texture(), 0);
    ASSERT_EQ(append_texture(), 1);
    // append_floor takes its references from the template and counts them, so texture 1 has one
    // use before the rename.
    FloorTemplate.Texture = 1;
    ASSERT_EQ(append_floor(), 0);
    Mode = MODE_TEXS, Current = 1, ListCount = 2;
    // The keys are queued first because the click itself runs the name prompt and reads them
    // before it returns.
    queue_key(KEY_CLEAR);
    queue_text("STONE.TEX");
    queue_key(KEY_ENTER);
    texs_panel_click();
    EXPECT_STREQ(Textures[1].Name, "STONE.TEX");
    EXPECT_EQ(Textures[1].Found, 1);
    // Floors refer to a texture by index, so a new name changes neither the reference nor the use
    // count.
    EXPECT_EQ(Floors[0].Texture, 1);
    EXPECT_EQ(Textures[1].Uses, 1);
    // The test never draws the panel, so these labels come from the click.
    EXPECT_TRUE(shows_label(460, 165, "  Texture info  ", STYLE_RAISED));
    EXPECT_TRUE(shows_label(460, 115, " Texture 01/01 ", STYLE_RAISED));
}

// A directory of the texture's name is no texture file: it is not found, as on DOS.
TEST_F(TexturesTest, ADirectoryIsNotFound) {
    std::filesystem::create_directory("STONE.TEX");
    ASSERT_EQ(append_texture(), 0);
    Texture& t = Textures[0];
    // Start from a found texture with a filled header, so the not-found result has to be written
    // and cannot be left over from a new record.
    t.Found = 1;
    std::memset(t.FileHeader, 'X', 12);
    set_name(t.Name, "STONE.TEX");
    read_texture_header(&t);
    EXPECT_EQ(t.Found, 0);
    EXPECT_EQ(std::memcmp(t.FileHeader, "    \0\0\0\0", 8), 0);
}
