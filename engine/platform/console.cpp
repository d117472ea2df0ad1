// The text console: 80 x 25 cells of character and attribute in the machine's text
// screen, written directly, with the cursor kept here. Everything printed while the
// text mode is on is also echoed to standard output, so that a user in a terminal sees
// the banner, the report and the frame count.
#include <cstdio>

#include "host/host.h"
#include "platform/platform.h"

uint8_t* TextWindow = nullptr;
uint16_t VideoMode = 3;
int16_t CursorColumn = 0;
int16_t CursorRow = 0;
uint8_t TextAttribute = 7;
void (*TextCapture)(uint8_t character) = nullptr;

static bool LeadingDigit = false;
static bool EchoLineOpen = false; // something printed on the current line of stdout

// Bytes that a terminal would take as controls (a damaged file name, say) are shown
// as '?'; the screen cell keeps the byte itself.
static void echo_char(int character) {
    if (TextCapture != nullptr) return; // the harness has the text instead
    if (character != '\n' && character != '\r' && (character < 0x20 || character > 0x7E))
        character = '?';
    std::fputc(character, stdout);
    EchoLineOpen = character != '\n';
}

// A jump of the cursor to another place starts a new line on stdout, so that what the
// terminal shows reads like the screen.
static void echo_break() {
    if (EchoLineOpen) echo_char('\n');
}

static void scroll_up() {
    for (int i = 0; i < 24 * 160; ++i) TextWindow[i] = TextWindow[i + 160];
    for (int i = 24 * 160; i < 25 * 160; i += 2) {
        TextWindow[i] = ' ';
        TextWindow[i + 1] = TextAttribute;
    }
}

static void normalise() {
    if (CursorColumn > 79) {
        CursorColumn = 0;
        ++CursorRow;
    }
    if (CursorRow > 24) {
        scroll_up();
        CursorRow = 24;
    }
}

void text_init() {
    TextWindow = host_text_cells();
    VgaWindow = host_pixels();
    TextAttribute = 7;
    VideoMode = host_mode();
    // The machine starts with the cursor at the top left; the hardware cursor is kept
    // off the screen (the host draws none).
    CursorColumn = 0;
    CursorRow = 0;
    EchoLineOpen = false;
}

void text_clear() {
    for (int i = 0; i < 2000; ++i) {
        TextWindow[i * 2] = ' ';
        TextWindow[i * 2 + 1] = TextAttribute;
    }
    CursorColumn = 0;
    CursorRow = 0;
    if (VideoMode == 3) echo_break();
}

void text_set_colour(int32_t foreground, int32_t background) {
    uint8_t fg = static_cast<uint8_t>(foreground);
    uint8_t bg = static_cast<uint8_t>(background);
    if (fg < 16) TextAttribute = fg;
    if (bg < 16) TextAttribute = static_cast<uint8_t>(TextAttribute + bg * 16);
}

void text_set_cursor(int32_t column, int32_t row) {
    int16_t new_column = static_cast<uint8_t>(column);
    int16_t new_row = static_cast<uint8_t>(row);
    if (VideoMode == 3 && (new_row != CursorRow || new_column != CursorColumn)) echo_break();
    CursorColumn = new_column;
    CursorRow = new_row;
    normalise();
}

void text_put_char(int32_t character) {
    if (VideoMode != 3) return;
    uint8_t c = static_cast<uint8_t>(character);
    if (c == '\n') {
        CursorColumn = 0;
        ++CursorRow;
    } else if (c == '\r') {
        CursorColumn = 0;
    } else {
        int cell = (CursorRow * 80 + CursorColumn) * 2;
        TextWindow[cell] = c;
        TextWindow[cell + 1] = TextAttribute;
        ++CursorColumn;
    }
    normalise();
    if (TextCapture != nullptr) TextCapture(c);
    echo_char(c);
}

void text_print(const char* text) {
    for (const char* p = text; *p != 0; ++p) text_put_char(static_cast<uint8_t>(*p));
}

void text_print_number(int32_t value) {
    LeadingDigit = false;
    if (value == 0) {
        text_put_char('0');
        return;
    }
    uint32_t rest = static_cast<uint32_t>(value);
    if (value < 0) {
        text_put_char('-');
        rest = 0u - rest; // the most negative value stays 2^31
    }
    for (uint32_t power = 1000000000u; power != 0; power /= 10) {
        uint32_t digit = rest / power;
        rest %= power;
        if (digit != 0 || LeadingDigit) {
            text_put_char(static_cast<int32_t>('0' + digit));
            LeadingDigit = true;
        }
    }
}

void text_host_message(const char* line) {
    echo_break();
    std::fputs(line, stdout);
    echo_char('\n');
    std::fflush(stdout);
}

void cursor_restore() {
    // The terminal goes on after the engine's last line.
    echo_break();
    std::fflush(stdout);
}
