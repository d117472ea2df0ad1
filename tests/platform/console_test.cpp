/*
 * Checks how the text calls turn characters into cells of an 80 by 25 screen, held in TextWindow
 * as a character byte and then an attribute byte per cell. The calls share CursorColumn, CursorRow
 * and TextAttribute, so each result depends on the calls before it, and the tests clear the screen
 * to begin at column 0, row 0. Printed characters are also followed to standard output or to
 * TextCapture, and graphics mode must stop them reaching the screen or either of these.
 */
#include <cstdint>
#include <string>

#include "platform_fixture.h"

using Console = Machine;

TEST_F(Console, PrintsNumbersInDecimal) {
    struct Case {
        int32_t Value;
        const char* Text;
    };
    // INT32_MIN has no positive counterpart in 32 bits, so a plain negation before taking digits
    // would overflow.
    const Case cases[] = {
        {0, "0"},
        {-5, "-5"},
        {7, "7"},
        {10, "10"},
        {1000000000, "1000000000"},
        {2147483647, "2147483647"},
        {INT32_MIN, "-2147483648"},
        {-1000, "-1000"},
    };
    for (const Case& c : cases) {
        text_clear();
        text_print_number(c.Value);
        EXPECT_EQ(row_text(0), c.Text) << c.Value;
        EXPECT_EQ(CursorColumn, static_cast<int16_t>(std::string(c.Text).size()));
    }
}

TEST_F(Console, WrapsAtColumn79AndScrollsAtRow24) {
    text_clear();
    text_set_cursor(79, 3);
    text_put_char('A');
    EXPECT_EQ(CursorColumn, 0);
    EXPECT_EQ(CursorRow, 4);
    EXPECT_EQ(TextWindow[(3 * 80 + 79) * 2], 'A');

    // Rows 1..24 move up; row 24 is filled with spaces in the current attribute.
    text_clear();
    // Printed before the colour changes: row 0 is the one the scroll discards.
    text_print("top");
    text_set_cursor(0, 1);
    text_print("second");
    text_set_cursor(0, 24);
    text_print("last");
    text_set_colour(2, 4);
    text_put_char('\n');
    EXPECT_EQ(CursorRow, 24);
    EXPECT_EQ(CursorColumn, 0);
    EXPECT_EQ(row_text(0), "second");
    EXPECT_EQ(row_text(23), "last");
    EXPECT_EQ(row_text(24), "");
    EXPECT_EQ(attribute_at(0, 24), 0x42);
    EXPECT_EQ(attribute_at(79, 24), 0x42);
    // The scroll moves attributes along with characters, so the row of "last" keeps 0x07 while the
    // new row gets 4 * 16 + 2 = 0x42.
    EXPECT_EQ(attribute_at(0, 23), 0x07);

    // A character in column 79 of row 24 scrolls too.
    text_set_cursor(79, 24);
    text_put_char('Z');
    EXPECT_EQ(CursorRow, 24);
    EXPECT_EQ(CursorColumn, 0);
    EXPECT_EQ(TextWindow[(23 * 80 + 79) * 2], 'Z');
    EXPECT_EQ(row_text(22), "last");
}

TEST_F(Console, CarriageReturnStaysOnTheRow) {
    text_clear();
    // The return moves to column 0 without erasing, so XY replaces only "ab".
    text_print("abcdef\rXY");
    EXPECT_EQ(row_text(0), "XYcdef");
    EXPECT_EQ(CursorRow, 0);
    EXPECT_EQ(CursorColumn, 2);
}

TEST_F(Console, SetCursorNormalises) {
    text_clear();
    // Column 80 is one past the end and carries into the next row: (80, 3) becomes (0, 4).
    text_set_cursor(80, 3);
    EXPECT_EQ(CursorColumn, 0);
    EXPECT_EQ(CursorRow, 4);
    text_print("keep");
    text_set_cursor(0, 30); // beyond the screen: one scroll, row 24
    EXPECT_EQ(CursorRow, 24);
    EXPECT_EQ(row_text(3), "keep");
    text_set_cursor(0x105, 0x102); // only the low bytes count
    EXPECT_EQ(CursorColumn, 5);
    EXPECT_EQ(CursorRow, 2);
}

TEST_F(Console, IsSilentInGraphicsMode) {
    text_clear();
    text_print("before");
    set_graphics_mode();
    // 80 columns * 25 rows * 2 bytes = 4000, the whole text screen.
    uint8_t saved[4000];
    std::copy(TextWindow, TextWindow + 4000, saved);
    int16_t column = CursorColumn, row = CursorRow;
    testing::internal::CaptureStdout();
    text_print("dropped\n");
    text_print_number(123);
    std::string echoed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(echoed, "");
    EXPECT_TRUE(std::equal(saved, saved + 4000, TextWindow));
    EXPECT_EQ(CursorColumn, column);
    EXPECT_EQ(CursorRow, row);
    EXPECT_EQ(host_mode(), HOST_MODE_VGA256);

    set_text_mode();
    EXPECT_EQ(host_mode(), HOST_MODE_TEXT);
    EXPECT_EQ(CursorColumn, 0);
    EXPECT_EQ(CursorRow, 0);
    EXPECT_EQ(row_text(0), ""); // the mode set cleared the screen
    text_print("after");
    EXPECT_EQ(row_text(0), "after");
}

TEST_F(Console, SetColourMakesTheAttribute) {
    struct Case {
        int32_t Foreground, Background;
        uint8_t Before, After;
    };
    // Background goes in the high four bits, foreground in the low: 14 on 1 gives 0x1E. Foreground
    // 16 on 2 turns 0x1E into 0x1E | 0x20 = 0x3E; background 16 shifts out of the byte and leaves
    // 0.
    const Case cases[] = {
        {14, 1, 0x07, 0x1E},  {7, 0, 0x1E, 0x07},         {8, 1, 0x00, 0x18},
        {15, 15, 0x00, 0xFF}, {16, 2, 0x1E, 0x3E},        // foreground 16 keeps the old bits
        {3, 16, 0x75, 0x03},  {0x10E, 0x101, 0x07, 0x1E}, // low bytes only
    };
    for (const Case& c : cases) {
        TextAttribute = c.Before;
        text_set_colour(c.Foreground, c.Background);
        EXPECT_EQ(TextAttribute, c.After) << c.Foreground << "," << c.Background;
    }
    // The last case left TextAttribute at 0x1E, so this clear fills the cells with it.
    text_clear();
    text_set_colour(14, 1);
    text_put_char('K');
    EXPECT_EQ(attribute_at(0, 0), 0x1E);
    EXPECT_EQ(attribute_at(1, 0), 0x1E); // cleared in the attribute of the time
}

TEST_F(Console, ClearFillsInTheCurrentAttribute) {
    text_set_colour(7, 1);
    text_clear();
    for (int cell = 0; cell < 2000; ++cell) {
        ASSERT_EQ(TextWindow[cell * 2], ' ');
        ASSERT_EQ(TextWindow[cell * 2 + 1], 0x17);
    }
    EXPECT_EQ(CursorColumn, 0);
    EXPECT_EQ(CursorRow, 0);
}

TEST_F(Console, EchoesTextModeOutputToStandardOutput) {
    text_clear();
    testing::internal::CaptureStdout();
    text_print("one");
    // The jump passes two rows but echoes a single line break.
    text_set_cursor(0, 2); // a jump starts a new line
    text_print("two\n\nthree ");
    text_print_number(-12);
    // Clearing ends the unfinished line, which gives the echo its last line break.
    text_clear();
    std::string echoed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(echoed, "one\ntwo\n\nthree -12\n");

    testing::internal::CaptureStdout();
    // The bytes 0x1B, 0x07 and 0xC8 each echo as a question mark, yet take a cell of their own:
    // 0x1B is cell 1, at offset 2, and 0x07 is cell 5, at offset 10.
    text_print("A\x1b[2J\x07\xc8Z\n"); // controls reach the screen, not the terminal
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "A?[2J??Z\n");
    EXPECT_EQ(TextWindow[2], 0x1B);
    EXPECT_EQ(TextWindow[10], 0x07);
}

TEST_F(Console, CaptureTakesTheScreensTextInPlaceOfTheEcho) {
    // Static, so that the lambda can use it without capturing it; it is emptied below because it
    // outlives one run of the test.
    static std::string captured;
    captured.clear();
    TextCapture = [](uint8_t character) { captured += static_cast<char>(character); };
    text_clear();
    testing::internal::CaptureStdout();
    text_print("one");
    text_set_cursor(0, 2); // no line break of the terminal's: the text as printed
    text_print("\x07two\n");
    text_print_number(-12);
    // Read before the mode changes, since setting text mode clears the screen.
    std::string screen = row_text(0) + "|" + row_text(2) + "|" + row_text(3);
    set_graphics_mode();
    text_print("dropped");
    set_text_mode();
    cursor_restore();
    std::string echoed = testing::internal::GetCapturedStdout();
    // TextCapture is shared with the other tests; left set, it would take the text they expect on
    // standard output.
    TextCapture = nullptr;
    EXPECT_EQ(captured, "one\x07two\n-12");
    EXPECT_EQ(echoed, "");
    EXPECT_EQ(screen, "one|\x07two|-12"); // the screen as without the capture
}
