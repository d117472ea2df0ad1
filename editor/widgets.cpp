// Bevels, labels, numbers, check boxes and the one-line text editor.
#include "widgets.h"

#include "gfx/gfx.h"
#include "input.h"

#include <cstdio>
#include <cstring>

namespace {

// Draws small widgets straight onto the screen and runs a blocking one-line editor inside them. No
// widget is remembered between calls: the caller passes position and content each time. Number
// editing goes through the framed text field to the key loop, which edits a private copy and
// writes the caller's buffer only on Enter.
const uint8_t BevelLight[3] = {WHITE, BLACK, LIGHT_GREY}; // top and left edges
const uint8_t BevelDark[3] = {BLACK, WHITE, LIGHT_GREY};  // bottom and right edges

// An unknown style becomes flat, so the colour tables are never read out of range.
int clamp_style(int style) {
    return style < 0 || style > 2 ? 2 : style;
}

bool printable(char c) {
    return c >= 32 && c <= 126;
}

// One character drawn in the 8x8 cell at (x, y).
void draw_char(int x, int y, char c, uint8_t colour) {
    char s[2] = {c, 0};
    gfx_text(x, y, s, colour);
}

} // namespace

void draw_bevel(int x1, int y1, int x2, int y2, int style) {
    style = clamp_style(style);
    gfx_line(x1, y2, x1, y1, BevelLight[style]);
    gfx_line(x1, y1, x2, y1, BevelLight[style]);
    gfx_line(x2, y1, x2, y2, BevelDark[style]);
    gfx_line(x2, y2, x1, y2, BevelDark[style]);
}

void draw_text(int x, int y, const char* text) {
    gfx_text(x, y, text, BLACK);
}

void draw_shadow_text(int x, int y, const char* text) {
    gfx_text(x + 1, y + 1, text, BLACK);
    gfx_text(x, y, text, WHITE);
}

void draw_label(int x, int y, const char* text, int style) {
    int w = gfx_text_width(text);
    draw_bevel(x, y, x + w + 4, y + 13, style);
    gfx_bar(x + 1, y + 1, x + w + 3, y + 12, LIGHT_GREY);
    draw_text(x + 2, y + 3, text);
}

void draw_number(int x, int y, int16_t value, int width, int style) {
    char text[32];
    // Holding the width to 16 keeps the padded number well inside the buffer. A value of 42 at
    // width 5 gives three blanks and then 42.
    if (width < 0) width = 0;
    if (width > 16) width = 16;
    std::snprintf(text, sizeof text, "%*d", width, int(value));
    draw_label(x, y, text, style);
}

void draw_check_box(int x, int y, bool on) {
    draw_bevel(x, y, x + 14, y + 14, on ? STYLE_SUNKEN : STYLE_RAISED);
    gfx_text(x + 4, y + 4, "*", on ? BLACK : WHITE);
}

bool edit_text(int x, int y, char* text, int max) {
    // Eight pixels per character plus 12 leave room for the cursor cell after the last character:
    // with max 4 the frame ends at x + 44, and that cell covers x + 34 to x + 41.
    int r = x + max * 8 + 12;
    draw_bevel(x, y, r, y + 13, STYLE_SUNKEN);
    gfx_bar(x + 1, y + 1, r - 1, y + 12, LIGHT_GREY);
    const bool accepted = line_edit(x + 2, y + 3, text, max);
    // Flat edges have the background colour, so this wipes the sunken frame away.
    draw_bevel(x, y, r, y + 13, STYLE_FLAT);
    return accepted;
}

int16_t parse_number(const char* text) {
    const char* p = text;
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\f' || *p == '\v') p++;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    uint32_t value = 0; // only the low 16 bits are kept, so wrapping is harmless
    while (*p >= '0' && *p <= '9') value = value * 10u + uint32_t(*p++ - '0');
    // Negating modulo 2^32 keeps the low 16 bits right: "-5" ends in 0xFFFB, which is -5. Without
    // a sign, "40000" wraps to -25536.
    if (negative) value = 0u - value;
    return int16_t(uint16_t(value & 0xFFFFu));
}

void edit_number(int x, int y, int16_t* value, int max) {
    char text[32];
    std::snprintf(text, sizeof text, "%d", int(*value));
    // The result can be ignored: after Escape the buffer still holds the old number, and parsing
    // it gives the same value back. The buffer limits max to 31.
    edit_text(x, y, text, max);
    *value = parse_number(text);
}

bool line_edit(int x, int y, char* text, int max) {
    // The caller's buffer holds the text and room for max characters; the work copy
    // holds whichever is longer.
    char work[256];
    int n = int(std::strlen(text));
    if (n > 254) n = 254;
    std::memcpy(work, text, size_t(n));
    work[n] = 0;
    if (max < 0) max = 0;
    if (max > 254) max = 254;
    // The cursor starts just past the last character. Throughout the loop p stays within 0 to n,
    // and work[n] is the terminator.
    int p = n;

    gfx_bar(x, y, x + 8 * n + 8, y + 8, LIGHT_GREY);
    draw_text(x, y, work);
    // A button still held from the click that opened the field would end the edit at once, and
    // keys typed earlier would land in the text.
    wait_buttons_released();
    discard_keys();

    int key = 0;
    for (;;) {
        int cell = x + 8 * p;
        gfx_bar(cell, y, cell + 7, y + 7, BLACK);
        // At the end of the text work[p] is the terminator, so the cursor shows there as a plain
        // black block.
        if (printable(work[p])) draw_char(cell, y, work[p], WHITE);

        // Wait for a key; a mouse button going down ends the edit as Escape does.
        int scan = -1;
        for (;;) {
            if (read_pointer() != 0 || window_closed()) {
                key = 27;
                break;
            }
            if (key_waiting()) {
                key = read_key();
                // A zero key announces a special key, whose scan code is the next value read.
                if (key == 0) scan = read_key();
                break;
            }
            wait_for_input();
        }

        gfx_bar(cell, y, cell + 7, y + 7, LIGHT_GREY);
        if (printable(work[p])) draw_char(cell, y, work[p], BLACK);

        if (key == 13 || key == 27) break;
        if (key == 0) {
            switch (scan) {
            case SCAN_HOME:
                if (p == n) gfx_bar(cell, y, cell + 7, y + 7, LIGHT_GREY);
                p = 0;
                break;
            case SCAN_LEFT:
                if (p == n) gfx_bar(cell, y, cell + 7, y + 7, LIGHT_GREY);
                if (p > 0) p--;
                break;
            case SCAN_RIGHT:
                if (p < n) p++;
                break;
            case SCAN_END:
                p = n;
                break;
            default:
                break;
            }
        } else if (key == 127) { // Ctrl+Backspace
            // The whole shown text goes, also what lies right of the cursor.
            gfx_bar(x, y, x + 8 * n + 8, y + 8, LIGHT_GREY);
            p = n = 0;
            work[0] = 0;
        } else if (key == 8) {
            // Backspace deletes only at the end of the text; further left it does nothing. From
            // "ABC" it leaves "AB" with the cursor on the third cell.
            if (p == n) {
                gfx_bar(cell, y, cell + 7, y + 7, LIGHT_GREY);
                if (p > 0) p--, n--;
                work[p] = 0;
            }
        } else if (key >= 32 && key <= 126 && p < max) {
            char c = char(key);
            if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
            work[p] = c; // overtype: the rest of the text stays
            gfx_bar(cell, y, cell + 7, y + 7, LIGHT_GREY);
            draw_char(cell, y, c, BLACK);
            p++;
            // Only typing past the end lengthens the text. Overtyping the B of "ABC" with X gives
            // "AXC", still three long.
            if (p > n) {
                n = p;
                work[n] = 0;
            }
        }
    }

    bool accepted = key == 13;
    if (accepted) {
        std::memcpy(text, work, size_t(n));
        text[n] = 0;
    }
    // Measured from the caller's buffer, so a cancelled edit shows the old text again.
    int m = int(std::strlen(text));
    gfx_bar(x, y, x + 8 * m + 8, y + 8, LIGHT_GREY);
    draw_text(x, y, text);
    // The click that ended the edit is used up here, before the caller goes on.
    wait_buttons_released();
    return accepted;
}
