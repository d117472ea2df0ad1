// The one-line editor: every key of its table, the mouse, and what the screen shows.
#include "fixture.h"

#include "input.h"
#include "widgets.h"

#include <cstring>

class LineEdit : public EditorTest {};

TEST_F(LineEdit, KeyCases) {
    struct Case {
        const char* Start;
        int Max;
        const char* Keys;
        const char* Result;
        bool Accepted;
    } cases[] = {
        {"AB", 11, "type cd\nkey Enter", "ABCD", true},                 // letters become capitals
        {"AB", 3, "type cde\nkey Enter", "ABC", true},                  // past max refused
        {"ABC", 11, "key Backspace\nkey Enter", "AB", true},            // at the end
        {"ABC", 11, "key Left\nkey Backspace\nkey Enter", "ABC", true}, // not in the middle
        {"ABC", 11, "key Home\nkey CtrlBackspace\ntype x\nkey Enter", "X", true},
        {"ABC", 11, "key Home\ntype z\nkey Enter", "ZBC", true}, // overtype keeps the rest
        {"ABC", 11, "key Left\nkey Left\ntype x\nkey End\ntype y\nkey Enter", "AXCY", true},
        {"ABC", 11, "key Home\nkey Right\ntype q\nkey Enter", "AQC", true},
        {"ABC", 11, "key Right\ntype d\nkey Enter", "ABCD", true}, // Right at the end: nothing
        {"A", 11, "key Left\nkey Left\ntype b\nkey Enter", "B", true},
        {"ABC", 11, "type x\nkey Escape", "ABC", false},
        {"ABC", 11, "type x\npress left\nrelease left", "ABC", false},    // a click = Escape
        {"ABCDEF", 3, "key Backspace\ntype z\nkey Enter", "ABCDE", true}, // longer than max
        {"", 5, "key Backspace\nkey Left\ntype 1a\nkey Delete\nkey Tab\nkey Enter", "1A", true},
        {"AB", 11, "key Backspace\nkey Backspace\nkey Backspace\ntype c\nkey Enter", "C", true},
    };
    for (const Case& c : cases) {
        char text[64];
        std::strcpy(text, c.Start);
        gfx_bar(100, 100, 300, 120, LIGHT_GREY);
        script(c.Keys);
        bool accepted = line_edit(102, 103, text, c.Max);
        EXPECT_STREQ(text, c.Result) << c.Start << " / " << c.Keys;
        EXPECT_EQ(accepted, c.Accepted) << c.Keys;
        EXPECT_EQ(starved(), 0) << c.Keys;
        // The screen shows the resulting text and nothing after it.
        EXPECT_TRUE(text_at(102, 103, c.Result, BLACK, LIGHT_GREY)) << c.Keys;
        int end = 102 + 8 * int(std::strlen(c.Result));
        EXPECT_TRUE(filled(end, 103, 300, 110, LIGHT_GREY)) << c.Keys;
        EXPECT_EQ(read_pointer(), 0);
    }
}

TEST_F(LineEdit, KeysWaitingBeforeTheEditAreDiscarded) {
    char text[16] = "AB";
    host_feed_key(0x1E61); // 'a', typed before the edit began
    script("type c\nkey Enter");
    line_edit(102, 103, text, 11);
    EXPECT_STREQ(text, "ABC");
}

namespace {
bool CursorSeen = false;
void look_for_cursor() {
    CursorSeen = filled(118, 103, 125, 110, BLACK);
    host_feed_key(0x1C0D);
}
} // namespace

TEST_F(LineEdit, CursorCellIsShownWhileWaiting) {
    char text[16] = "AB";
    // While the first key is awaited, the cursor sits after the text as a black cell.
    host_set_idle_hook(look_for_cursor);
    line_edit(102, 103, text, 11);
    EXPECT_TRUE(CursorSeen);
    EXPECT_TRUE(filled(118, 103, 125, 110, LIGHT_GREY));
}

TEST_F(LineEdit, EditTextBoxAndEditNumber) {
    char text[16] = "128";
    script("key Backspace\ntype 5\nkey Enter");
    gfx_bar(0, 0, 639, 479, RED);
    edit_text(238, 454, text, 5);
    EXPECT_STREQ(text, "125");
    // The outline is erased (flat) after the edit; the inside was filled grey.
    int r = 238 + 5 * 8 + 12;
    EXPECT_TRUE(bevel_at(238, 454, r, 467, LIGHT_GREY, LIGHT_GREY));
    EXPECT_EQ(pixel(r + 1, 454), RED);
    EXPECT_TRUE(text_at(240, 457, "125", BLACK, LIGHT_GREY));

    struct Case {
        int16_t Start;
        const char* Keys;
        int16_t Result;
    } cases[] = {
        {0, "key CtrlBackspace\ntype -90\nkey Enter", -90},
        {64, "type 12ab\nkey Enter", 6412}, // digits then letters: the digits count
        {64, "key CtrlBackspace\ntype -\nkey Enter", 0},
        {64, "key CtrlBackspace\nkey Enter", 0},
        {64, "type 9\nkey Escape", 64},
        {100, "key CtrlBackspace\ntype 99999\nkey Enter", -31073},
    };
    for (const Case& c : cases) {
        int16_t v = c.Start;
        script(c.Keys);
        edit_number(550, 165, &v, 5);
        EXPECT_EQ(v, c.Result) << c.Keys;
    }
}
