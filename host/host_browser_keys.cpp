// KeyboardEvent.code names by the USB HID usage of the key position they name.
#include "host_browser_keys.h"

#include <cstring>

#include "host_hid.h"

namespace {

// Finds the HID usage of a browser key name by walking a constant table of name and usage pairs
// from the top until a name matches exactly. browser_key_usage is the one way into the table,
// which the unnamed namespace keeps private to this unit. A call changes nothing, so lookups need
// no set-up and may come in any order.
struct CodeUsage {
    // Goes straight to strcmp, so each row needs a name that is not null.
    const char* Code;
    int Usage;
};

// The first match wins, so a name should stand here once, while a usage may repeat: MetaLeft and
// OSLeft both give HID_LGUI.
const CodeUsage Codes[] = {
    {"Escape", HID_ESCAPE},
    {"Digit1", HID_1},
    {"Digit2", HID_2},
    {"Digit3", HID_3},
    {"Digit4", HID_4},
    {"Digit5", HID_5},
    {"Digit6", HID_6},
    {"Digit7", HID_7},
    {"Digit8", HID_8},
    {"Digit9", HID_9},
    {"Digit0", HID_0},
    {"Minus", HID_MINUS},
    {"Equal", HID_EQUALS},
    {"Backspace", HID_BACKSPACE},
    {"Tab", HID_TAB},
    {"KeyQ", HID_Q},
    {"KeyW", HID_W},
    {"KeyE", HID_E},
    {"KeyR", HID_R},
    {"KeyT", HID_T},
    {"KeyY", HID_Y},
    {"KeyU", HID_U},
    {"KeyI", HID_I},
    {"KeyO", HID_O},
    {"KeyP", HID_P},
    {"BracketLeft", HID_LEFTBRACKET},
    {"BracketRight", HID_RIGHTBRACKET},
    {"Enter", HID_RETURN},
    {"ControlLeft", HID_LCTRL},
    {"KeyA", HID_A},
    {"KeyS", HID_S},
    {"KeyD", HID_D},
    {"KeyF", HID_F},
    {"KeyG", HID_G},
    {"KeyH", HID_H},
    {"KeyJ", HID_J},
    {"KeyK", HID_K},
    {"KeyL", HID_L},
    {"Semicolon", HID_SEMICOLON},
    {"Quote", HID_APOSTROPHE},
    {"Backquote", HID_GRAVE},
    {"ShiftLeft", HID_LSHIFT},
    {"Backslash", HID_BACKSLASH},
    {"KeyZ", HID_Z},
    {"KeyX", HID_X},
    {"KeyC", HID_C},
    {"KeyV", HID_V},
    {"KeyB", HID_B},
    {"KeyN", HID_N},
    {"KeyM", HID_M},
    {"Comma", HID_COMMA},
    {"Period", HID_PERIOD},
    {"Slash", HID_SLASH},
    {"ShiftRight", HID_RSHIFT},
    {"NumpadMultiply", HID_KP_MULTIPLY},
    {"AltLeft", HID_LALT},
    {"Space", HID_SPACE},
    {"CapsLock", HID_CAPSLOCK},
    {"F1", HID_F1},
    {"F2", HID_F2},
    {"F3", HID_F3},
    {"F4", HID_F4},
    {"F5", HID_F5},
    {"F6", HID_F6},
    {"F7", HID_F7},
    {"F8", HID_F8},
    {"F9", HID_F9},
    {"F10", HID_F10},
    {"NumLock", HID_NUMLOCKCLEAR},
    {"ScrollLock", HID_SCROLLLOCK},
    {"Numpad7", HID_KP_7},
    {"Numpad8", HID_KP_8},
    {"Numpad9", HID_KP_9},
    {"NumpadSubtract", HID_KP_MINUS},
    {"Numpad4", HID_KP_4},
    {"Numpad5", HID_KP_5},
    {"Numpad6", HID_KP_6},
    {"NumpadAdd", HID_KP_PLUS},
    {"Numpad1", HID_KP_1},
    {"Numpad2", HID_KP_2},
    {"Numpad3", HID_KP_3},
    {"Numpad0", HID_KP_0},
    {"NumpadDecimal", HID_KP_PERIOD},
    {"IntlBackslash", HID_NONUSBACKSLASH},
    {"F11", HID_F11},
    {"F12", HID_F12},
    {"NumpadEnter", HID_KP_ENTER},
    {"ControlRight", HID_RCTRL},
    {"NumpadDivide", HID_KP_DIVIDE},
    {"AltRight", HID_RALT},
    {"Home", HID_HOME},
    {"ArrowUp", HID_UP},
    {"PageUp", HID_PAGEUP},
    {"ArrowLeft", HID_LEFT},
    {"ArrowRight", HID_RIGHT},
    {"End", HID_END},
    {"ArrowDown", HID_DOWN},
    {"PageDown", HID_PAGEDOWN},
    {"Insert", HID_INSERT},
    {"Delete", HID_DELETE},
    {"MetaLeft", HID_LGUI},
    {"MetaRight", HID_RGUI},
    {"OSLeft", HID_LGUI}, // older browsers' names of the two system keys
    {"OSRight", HID_RGUI},
    {"ContextMenu", HID_APPLICATION},
};

} // namespace

int browser_key_usage(const char* code) {
    // strcmp must not be given null, so a missing name gets the same answer as an unknown one.
    if (!code) return 0;
    // The comparison is case-sensitive and covers the whole name: "KeyA" gives HID_A, but "keya"
    // or "Key" falls through to 0.
    for (const CodeUsage& c : Codes)
        if (std::strcmp(c.Code, code) == 0) return c.Usage;
    // HID assigns no key to usage 0, so it cannot clash with a real one.
    return 0;
}
