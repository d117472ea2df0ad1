// Key bindings: which key delivers which action's key code.
#include "bindings.h"

#include <cstring>

#include "platform/platform.h"
#include "script.h"

namespace {

// How the messages of a binding describe the names of keys.
const char* const KEY_NAMES = "as input scripts write them (Up, LAlt, Q, F5, Kp8, ...)";

// The row number is the action index that Bound and SetOrder share. The first code must not be 0,
// because key_bindings_map delivers it for every bound key that is not one of the action's own.
const KeyAction Actions[] = {
    {"forward", {0xC8, 0}, "walk forward"},
    {"back", {0xD0, 0}, "walk backward"},
    {"turn-left", {0xCB, 0}, "turn left (with strafe: step left)"},
    {"turn-right", {0xCD, 0}, "turn right (with strafe: step right)"},
    {"strafe", {0x38, 0xB8}, "held: the turn keys step sideways, jump glides"},
    {"jump", {0x0F, 0}, "jump"},
    {"tilt-up", {0x11, 0}, "tilt the view up (the horizon moves down)"},
    {"tilt-down", {0x2D, 0}, "tilt the view down (the horizon moves up)"},
    {"look-left", {0x1E, 0}, "look left while walking straight on"},
    {"look-right", {0x20, 0}, "look right"},
    {"look-ahead", {0x1F, 0}, "look straight ahead again"},
    {"mouse", {0x32, 0}, "mouse steering on and off"},
    {"shade-farther", {0x37, 0}, "darkness comes later with distance"},
    {"shade-nearer", {0xB5, 0}, "darkness comes sooner with distance"},
    {"quit", {0x01, 0}, "end"},
};
constexpr int ACTION_COUNT = int(sizeof Actions / sizeof Actions[0]);

// An empty list has two meanings: with SetOrder 0 it is not filled yet, with SetOrder above 0 the
// user chose "none".
std::vector<uint8_t> Bound[ACTION_COUNT];
int SetOrder[ACTION_COUNT]; // when each action's keys were last set (0 = never)
int Settings = 0;

// The key map's state.
uint8_t Target[256];  // the code a key delivers; 0 = nothing
bool Held[256];       // the user's keys that are down
// Counted by delivered code, not by key, so that several keys can hold one code down together.
uint8_t HeldFor[256]; // keys held down for each delivered code

std::vector<uint8_t> own_keys(int action) {
    std::vector<uint8_t> keys;
    for (uint8_t code : Actions[action].Codes)
        if (code != 0) keys.push_back(code);
    return keys;
}

// Turns one key event into the code to deliver, or -1 when nothing is to be delivered, using the
// tables that key_bindings_map fills.
int map_key(uint8_t code, bool down) {
    uint8_t target = Target[code];
    if (target == 0) return -1;
    if (down) {
        // Only the first press counts: repeats come without releases of their own, and counting
        // them would keep the code down after the key is let go.
        if (!Held[code]) {
            Held[code] = true;
            ++HeldFor[target];
        }
        return target; // a repeat repeats the action's key
    }
    // A release whose press was not seen since the tables were cleared passes on, unless another
    // key still holds the same code.
    if (!Held[code]) return HeldFor[target] == 0 ? target : -1;
    Held[code] = false;
    // With two keys held for C8h, the first release takes the count from 2 to 1 and gives -1; the
    // second takes it to 0 and gives C8h.
    return --HeldFor[target] == 0 ? target : -1;
}

} // namespace

const KeyAction* key_actions(int* count) {
    *count = ACTION_COUNT;
    return Actions;
}

// Fills the list on first use, so the bindings work without a reset at start-up. The index is not
// checked.
const std::vector<uint8_t>& key_binding(int action) {
    if (Bound[action].empty() && SetOrder[action] == 0) Bound[action] = own_keys(action);
    return Bound[action];
}

void key_bindings_reset() {
    for (int a = 0; a < ACTION_COUNT; ++a) {
        Bound[a] = own_keys(a);
        SetOrder[a] = 0;
    }
    Settings = 0;
}

// Works on a local list and stores it only after the whole value has parsed, so a bad value leaves
// the earlier binding in place.
int key_binding_setting(const std::string& name, const std::string& value, std::string* error) {
    if (name.rfind("key-", 0) != 0) return 0;
    int action = -1;
    for (int a = 0; a < ACTION_COUNT; ++a)
        if (name.compare(4, std::string::npos, Actions[a].Name) == 0) action = a;
    if (action < 0) return 0;
    std::vector<uint8_t> keys;
    std::string word;
    bool none = false;
    // Ends the current word and adds its key. An empty word is accepted, which lets "Up, Q" have a
    // comma and a space in a row.
    auto take = [&]() -> bool {
        if (word.empty()) return true;
        std::string current = word;
        word.clear();
        if (current == "none") {
            none = true;
            return true;
        }
        int code = key_code_of(current);
        if (code < 0) {
            *error = std::string("needs key names ") + KEY_NAMES + ", not '" + current + "'";
            return false;
        }
        if (code == 0x58) {
            *error = "needs keys other than F12 (the window's screenshot key)";
            return false;
        }
        // A key named twice is kept once, without an error.
        for (uint8_t k : keys)
            if (k == code) return true;
        keys.push_back(static_cast<uint8_t>(code));
        return true;
    };
    for (char c : value) {
        if (c == ' ' || c == '\t' || c == ',') {
            if (!take()) return -1;
        } else {
            word += c;
        }
    }
    // The last word has no separator after it to end it.
    if (!take()) return -1;
    if (none && !keys.empty()) {
        *error = "needs keys or none, not both";
        return -1;
    }
    if (!none && keys.empty()) {
        *error = std::string("needs key names ") + KEY_NAMES + " or none";
        return -1;
    }
    key_binding(action);
    Bound[action] = keys;
    // The count is raised first, so the order is at least 1 and key_binding does not refill a list
    // emptied by "none".
    SetOrder[action] = ++Settings;
    return 1;
}

// Compares each pair of actions once and stops at the first shared key.
bool key_bindings_check(std::string* error, int* action) {
    for (int a = 0; a < ACTION_COUNT; ++a)
        for (int b = a + 1; b < ACTION_COUNT; ++b)
            for (uint8_t key : key_binding(a))
                for (uint8_t other : key_binding(b)) {
                    if (key != other) continue;
                    // An action still on its own keys has order 0, so if only jump was set, to
                    // forward's key, jump is the one reported.
                    int later = SetOrder[b] >= SetOrder[a] ? b : a;
                    int earlier = later == a ? b : a;
                    *action = later;
                    *error = key_display_name(key) + " is bound to " + Actions[earlier].Name +
                             " and to " + Actions[later].Name;
                    return false;
                }
    return true;
}

int (*key_bindings_map())(uint8_t code, bool down) {
    bool own = true;
    // The comparison includes the order of the keys: strafe's two own keys given in reverse still
    // build a map, which then delivers the same codes.
    for (int a = 0; a < ACTION_COUNT; ++a) own = own && key_binding(a) == own_keys(a);
    if (own) return nullptr;
    // Every key as it is, but the actions' own keys deliver nothing until bound.
    for (int code = 0; code < 256; ++code) Target[code] = static_cast<uint8_t>(code);
    // All own keys are cleared before any binding is entered. In a single loop, forward bound to
    // 0Fh would be wiped again when jump's turn came.
    for (int a = 0; a < ACTION_COUNT; ++a)
        for (uint8_t code : own_keys(a)) Target[code] = 0;
    for (int a = 0; a < ACTION_COUNT; ++a) {
        std::vector<uint8_t> own_codes = own_keys(a);
        for (uint8_t key : key_binding(a)) {
            bool is_own = false;
            for (uint8_t code : own_codes) is_own = is_own || code == key;
            // An own key keeps its code, so B8h bound to strafe still delivers B8h, while a
            // foreign key delivers 38h.
            Target[key] = is_own ? key : own_codes[0];
        }
    }
    std::memset(Held, 0, sizeof Held);
    std::memset(HeldFor, 0, sizeof HeldFor);
    // The tables are shared, so a later call that builds a map also changes what a pointer
    // returned earlier does.
    return map_key;
}

std::string key_binding_text(int action) {
    const std::vector<uint8_t>& keys = key_binding(action);
    if (keys.empty()) return "none";
    std::string text;
    for (uint8_t key : keys) text += (text.empty() ? "" : " ") + key_display_name(key);
    return text;
}

int32_t show_key_help() {
    // The prompt's screen comes back as it was.
    uint8_t cells[4000];
    // 4000 bytes are 80 x 25 cells of a character and an attribute each.
    std::memcpy(cells, TextWindow, sizeof cells);
    int16_t column = CursorColumn, row = CursorRow;
    uint8_t attribute = TextAttribute;

    text_clear();
    text_set_colour(14, 1);
    text_print(" Korvane keys                                                                   ");
    text_set_colour(7, 0);
    text_set_cursor(0, 2);
    for (int a = 0; a < ACTION_COUNT; ++a) {
        std::string keys = "  " + key_binding_text(a);
        // Pads the keys to 24 characters so the help texts line up; a longer list gets one space,
        // so 30 characters become 31.
        keys.resize(keys.size() < 24 ? 24 : keys.size() + 1, ' ');
        text_print((keys + Actions[a].Help + "\n").c_str());
    }
    text_print("\n  Mouse (steering on): move to walk and turn, left button jumps, right\n"
               "  button looks where the pointer is. In the window: F12 saves a screenshot,\n"
               "  Alt+Enter switches full screen. The keys come from korvane.cfg.\n");
    text_set_cursor(0, 24);
    text_print("Press a key to return ...");
    int32_t key = key_wait();

    std::memcpy(TextWindow, cells, sizeof cells);
    TextAttribute = attribute;
    text_set_cursor(column, row);
    return key;
}
