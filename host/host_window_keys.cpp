// Translation of keys into PC scan codes (set 1), by physical position (USB HID usage).
#include "host_window_keys.h"

#include "host_hid.h"

// Turns a key's physical position into the one or two bytes a PC keyboard sends for it. A constant
// table pairs HID usages with scan codes; the first call spreads it into two arrays indexed by
// usage, and later calls only look up there. Nothing about a key is remembered between calls, so
// the caller says whether it went down or up.
struct KeyCode {
    int Key; // HID usage
    // The make code, below 80h because bit 7 marks a release; 0 is not usable here, since the
    // lookup takes it as no key.
    uint8_t Scan;
    // Tells apart keys that share a code: Return and keypad Enter are both 1Ch, but only Enter has
    // this set.
    bool Extended;
};

// Rows may stand in any order, and two usages may share a code, as both backslash and non-US hash
// give 2Bh. A usage given twice would keep its last row.
static const KeyCode Keys[] = {
    {HID_ESCAPE, 0x01, false},
    {HID_1, 0x02, false},
    {HID_2, 0x03, false},
    {HID_3, 0x04, false},
    {HID_4, 0x05, false},
    {HID_5, 0x06, false},
    {HID_6, 0x07, false},
    {HID_7, 0x08, false},
    {HID_8, 0x09, false},
    {HID_9, 0x0A, false},
    {HID_0, 0x0B, false},
    {HID_MINUS, 0x0C, false},
    {HID_EQUALS, 0x0D, false},
    {HID_BACKSPACE, 0x0E, false},
    {HID_TAB, 0x0F, false},
    {HID_Q, 0x10, false},
    {HID_W, 0x11, false},
    {HID_E, 0x12, false},
    {HID_R, 0x13, false},
    {HID_T, 0x14, false},
    {HID_Y, 0x15, false},
    {HID_U, 0x16, false},
    {HID_I, 0x17, false},
    {HID_O, 0x18, false},
    {HID_P, 0x19, false},
    {HID_LEFTBRACKET, 0x1A, false},
    {HID_RIGHTBRACKET, 0x1B, false},
    {HID_RETURN, 0x1C, false},
    {HID_LCTRL, 0x1D, false},
    {HID_A, 0x1E, false},
    {HID_S, 0x1F, false},
    {HID_D, 0x20, false},
    {HID_F, 0x21, false},
    {HID_G, 0x22, false},
    {HID_H, 0x23, false},
    {HID_J, 0x24, false},
    {HID_K, 0x25, false},
    {HID_L, 0x26, false},
    {HID_SEMICOLON, 0x27, false},
    {HID_APOSTROPHE, 0x28, false},
    {HID_GRAVE, 0x29, false},
    {HID_LSHIFT, 0x2A, false},
    {HID_BACKSLASH, 0x2B, false},
    {HID_NONUSHASH, 0x2B, false},
    {HID_Z, 0x2C, false},
    {HID_X, 0x2D, false},
    {HID_C, 0x2E, false},
    {HID_V, 0x2F, false},
    {HID_B, 0x30, false},
    {HID_N, 0x31, false},
    {HID_M, 0x32, false},
    {HID_COMMA, 0x33, false},
    {HID_PERIOD, 0x34, false},
    {HID_SLASH, 0x35, false},
    {HID_RSHIFT, 0x36, false},
    {HID_KP_MULTIPLY, 0x37, false},
    {HID_LALT, 0x38, false},
    {HID_SPACE, 0x39, false},
    {HID_CAPSLOCK, 0x3A, false},
    {HID_F1, 0x3B, false},
    {HID_F2, 0x3C, false},
    {HID_F3, 0x3D, false},
    {HID_F4, 0x3E, false},
    {HID_F5, 0x3F, false},
    {HID_F6, 0x40, false},
    {HID_F7, 0x41, false},
    {HID_F8, 0x42, false},
    {HID_F9, 0x43, false},
    {HID_F10, 0x44, false},
    {HID_NUMLOCKCLEAR, 0x45, false},
    {HID_SCROLLLOCK, 0x46, false},
    {HID_KP_7, 0x47, false},
    {HID_KP_8, 0x48, false},
    {HID_KP_9, 0x49, false},
    {HID_KP_MINUS, 0x4A, false},
    {HID_KP_4, 0x4B, false},
    {HID_KP_5, 0x4C, false},
    {HID_KP_6, 0x4D, false},
    {HID_KP_PLUS, 0x4E, false},
    {HID_KP_1, 0x4F, false},
    {HID_KP_2, 0x50, false},
    {HID_KP_3, 0x51, false},
    {HID_KP_0, 0x52, false},
    {HID_KP_PERIOD, 0x53, false},
    {HID_NONUSBACKSLASH, 0x56, false},
    {HID_F11, 0x57, false},
    {HID_F12, 0x58, false},
    {HID_KP_ENTER, 0x1C, true},
    {HID_RCTRL, 0x1D, true},
    {HID_KP_DIVIDE, 0x35, true},
    {HID_RALT, 0x38, true},
    {HID_HOME, 0x47, true},
    {HID_UP, 0x48, true},
    {HID_PAGEUP, 0x49, true},
    {HID_LEFT, 0x4B, true},
    {HID_RIGHT, 0x4D, true},
    {HID_END, 0x4F, true},
    {HID_DOWN, 0x50, true},
    {HID_PAGEDOWN, 0x51, true},
    {HID_INSERT, 0x52, true},
    {HID_DELETE, 0x53, true},
    {HID_LGUI, 0x5B, true},
    {HID_RGUI, 0x5C, true},
    {HID_APPLICATION, 0x5D, true},
};

int window_scan_bytes(int usage, bool down, uint8_t out[2]) {
    static uint8_t Scan[HID_USAGE_LIMIT];
    static bool ExtendedKey[HID_USAGE_LIMIT];
    static bool Ready = false;
    if (!Ready) {
        // Usages index the arrays unchecked here, so each row's must be below HID_USAGE_LIMIT.
        for (const KeyCode& k : Keys) {
            Scan[k.Key] = k.Scan;
            ExtendedKey[k.Key] = k.Extended;
        }
        Ready = true;
    }
    // The range is tested before the array is read; on 0 the output bytes are left untouched.
    if (usage <= 0 || usage >= HID_USAGE_LIMIT || !Scan[usage]) return 0;
    int n = 0;
    // The prefix goes out on release too: HID_UP gives E0h 48h when pressed and E0h C8h when
    // released.
    if (ExtendedKey[usage]) out[n++] = 0xE0;
    out[n++] = uint8_t(Scan[usage] | (down ? 0 : 0x80));
    return n;
}
