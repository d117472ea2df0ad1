// The drawing layer and the static widgets, checked on the screen buffer.
#include "fixture.h"

#include "widgets.h"

// Draws shapes and widgets onto a screen that the fixture has painted light grey, then reads
// pixels, bevels and glyphs back from the screen buffer. Expected positions are absolute, so a
// test that sets a viewport resets it before checking. Several tests repaint the background red
// first, because widgets use light grey themselves and their fill or flat edges would not show on
// it. The number conversion test at the end needs no screen and runs without the fixture.
class Gfx : public EditorTest {
  protected:
    void SetUp() override {
        EditorTest::SetUp();
        gfx_bar(0, 0, 639, 479, LIGHT_GREY);
    }
};

TEST_F(Gfx, ViewportShiftsOriginAndClips) {
    gfx_set_viewport(100, 100, 109, 109, true);
    // On the screen the bar asks for 95..150 by 95..103; the clip leaves 100..109 by 100..103, so
    // the viewport's corner pixels are drawable.
    gfx_bar(-5, -5, 50, 3, RED); // relative to (100, 100), cut to the viewport
    gfx_line(0, 9, 30, 9, BLUE);
    gfx_reset_viewport();
    EXPECT_TRUE(filled(100, 100, 109, 103, RED));
    EXPECT_EQ(pixel(99, 100), LIGHT_GREY);
    EXPECT_EQ(pixel(110, 100), LIGHT_GREY);
    EXPECT_EQ(pixel(100, 99), LIGHT_GREY);
    EXPECT_TRUE(filled(100, 109, 109, 109, BLUE));
    EXPECT_EQ(pixel(110, 109), LIGHT_GREY);

    // Without clipping only the screen's edge limits drawing.
    gfx_set_viewport(600, 470, 610, 475, false);
    // The viewport ends at (610, 475), yet the bar reaches the screen's last pixel, (639, 479):
    // here the viewport moves the origin without bounding the bar.
    gfx_bar(0, 0, 100, 100, GREEN);
    gfx_reset_viewport();
    EXPECT_TRUE(filled(600, 470, 639, 479, GREEN));
}

TEST_F(Gfx, LinesRectanglesCircles) {
    gfx_line(10, 10, 20, 15, WHITE); // both ends drawn
    EXPECT_EQ(pixel(10, 10), WHITE);
    EXPECT_EQ(pixel(20, 15), WHITE);
    // A clipped line keeps the pixels of the unclipped one.
    gfx_line(200, 50, 260, 70, BLACK);
    std::vector<uint8_t> whole = screen_copy();
    gfx_bar(200, 40, 260, 80, LIGHT_GREY);
    gfx_set_viewport(230, 40, 260, 80, true);
    // Relative to (230, 40) these ends are (200, 50) and (260, 70), the same line as before. A
    // clip that restarted the line at the viewport's edge could round its steps differently and
    // shift pixels.
    gfx_line(-30, 10, 30, 30, BLACK);
    gfx_reset_viewport();
    EXPECT_TRUE(same_area(whole, 230, 40, 260, 80));
    EXPECT_TRUE(filled(200, 40, 229, 80, LIGHT_GREY));

    gfx_rectangle(100, 100, 102, 102, RED);
    EXPECT_TRUE(filled(100, 100, 102, 100, RED));
    EXPECT_TRUE(filled(100, 102, 102, 102, RED));
    EXPECT_EQ(pixel(101, 101), LIGHT_GREY);

    gfx_circle(300, 300, 4, YELLOW);
    for (auto [dx, dy] : {std::pair{4, 0}, {-4, 0}, {0, 4}, {0, -4}})
        EXPECT_EQ(pixel(300 + dx, 300 + dy), YELLOW);
    EXPECT_EQ(pixel(300, 300), LIGHT_GREY);
    int count = 0;
    for (int y = 290; y <= 310; y++)
        for (int x = 290; x <= 310; x++) count += pixel(x, y) == YELLOW;
    EXPECT_GE(count, 20);
    for (int y = 290; y <= 310; y++) // symmetric left-right and up-down
        for (int x = 290; x <= 310; x++) {
            EXPECT_EQ(pixel(x, y), pixel(600 - x, y));
            EXPECT_EQ(pixel(x, y), pixel(x, 600 - y));
        }
}

TEST_F(Gfx, TextUsesTheFontAndEightPixelCells) {
    gfx_text(50, 60, "Ab~", BLACK);
    EXPECT_TRUE(text_at(50, 60, "Ab~", BLACK, LIGHT_GREY));
    EXPECT_EQ(gfx_text_width("Ab~"), 24);
    EXPECT_EQ(gfx_text_width(""), 0);
}

TEST_F(Gfx, BevelStyles) {
    struct Case {
        int Style;
        uint8_t Light, Dark;
    } cases[] = {{STYLE_RAISED, WHITE, BLACK},
                 {STYLE_SUNKEN, BLACK, WHITE},
                 {STYLE_FLAT, LIGHT_GREY, LIGHT_GREY}};
    for (const Case& c : cases) {
        // Red makes the flat style visible, since its edges have the fixture's own background
        // colour.
        gfx_bar(0, 0, 639, 479, RED);
        draw_bevel(10, 20, 60, 33, c.Style);
        EXPECT_TRUE(bevel_at(10, 20, 60, 33, c.Light, c.Dark)) << "style " << c.Style;
        EXPECT_EQ(pixel(11, 21), RED); // only the outline
    }
}

TEST_F(Gfx, LabelExtentsAndText) {
    gfx_bar(0, 0, 639, 479, RED);
    // Five characters take 40 pixels. The outline ends 4 pixels further right, at x = 144, and 13
    // lines down. The text starts at x = 102 and ends at 141, which leaves columns 142 and 143 as
    // padding.
    draw_label(100, 50, "Walls", STYLE_RAISED); // w = 40
    EXPECT_TRUE(bevel_at(100, 50, 144, 63, WHITE, BLACK));
    EXPECT_EQ(pixel(145, 50), RED);
    EXPECT_EQ(pixel(100, 64), RED);
    EXPECT_TRUE(text_at(102, 53, "Walls", BLACK, LIGHT_GREY));
    EXPECT_TRUE(filled(101, 51, 143, 52, LIGHT_GREY));
    EXPECT_TRUE(filled(101, 61, 143, 62, LIGHT_GREY));
    EXPECT_TRUE(filled(142, 51, 143, 62, LIGHT_GREY));
}

TEST_F(Gfx, NumbersAreRightAlignedAndWidenWhenNeeded) {
    draw_number(200, 100, -5, 5, STYLE_SUNKEN);
    EXPECT_TRUE(bevel_at(200, 100, 244, 113, BLACK, WHITE));
    EXPECT_TRUE(text_at(202, 103, "   -5", BLACK, LIGHT_GREY));

    draw_number(200, 200, -32768, 2, STYLE_FLAT); // six characters: the label widens
    EXPECT_TRUE(bevel_at(200, 200, 252, 213, LIGHT_GREY, LIGHT_GREY));
    EXPECT_TRUE(text_at(202, 203, "-32768", BLACK, LIGHT_GREY));
}

TEST_F(Gfx, CheckBoxStates) {
    gfx_bar(0, 0, 639, 479, RED);
    draw_check_box(300, 300, false);
    EXPECT_TRUE(bevel_at(300, 300, 314, 314, WHITE, BLACK));
    // Red around the glyph shows that the box is not filled: what lay under it stays.
    EXPECT_TRUE(text_at(304, 304, "*", WHITE, RED));
    draw_check_box(300, 300, true);
    EXPECT_TRUE(bevel_at(300, 300, 314, 314, BLACK, WHITE));
    // The black star is drawn over the white one; only glyph pixels change.
    EXPECT_TRUE(text_at(304, 304, "*", BLACK, RED));
}

TEST_F(Gfx, ShadowText) {
    draw_shadow_text(20, 20, "Z");
    const uint8_t* glyph = host_font_glyph('Z');
    // Bit 0x80 is the leftmost pixel of a glyph row. The white copy must be complete, so the black
    // one may not cover it where they overlap.
    for (int r = 0; r < 8; r++)
        for (int c = 0; c < 8; c++)
            if (glyph[r] & (0x80 >> c)) {
                EXPECT_EQ(pixel(20 + c, 20 + r), WHITE);
            }
    // Somewhere the black copy shows one pixel down and right.
    int black = 0;
    for (int y = 20; y <= 29; y++)
        for (int x = 20; x <= 29; x++) black += pixel(x, y) == BLACK;
    EXPECT_GT(black, 0);
}

TEST(ParseNumber, DecimalConversionLow16Bits) {
    struct Case {
        const char* Text;
        int16_t Value;
    } cases[] = {{"12AB", 12},      {"-", 0},           {"", 0},         {"  -90", -90},
                 {"+7", 7},         {"X12", 0},         {"70000", 4464}, {"40000", -25536},
                 {"99999", -31073}, {"-32768", -32768}, {"0012", 12}};
    // Conversion stops at the first character after the digits that is not one, and the low 16
    // bits are taken as signed: 70000 - 65536 = 4464, 99999 - 2 * 65536 = -31073.
    for (const Case& c : cases) EXPECT_EQ(parse_number(c.Text), c.Value) << c.Text;
}
