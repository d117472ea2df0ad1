// The editor's input script: parsed whole at start, applied one event per idle wait.
#include "script.h"

#include "backups.h"
#include "platform.h"
#include "test_play.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

enum EventKind : uint8_t { EV_MOVE, EV_BUTTONS, EV_KEY, EV_SHOT, EV_WHEEL };

// One step of the script. A wheel event has no field of its own: it carries its notches in X, 1
// for up and -1 for down.
struct Event {
    EventKind Kind;
    int X, Y;         // move
    int Buttons;      // the whole button mask after a press or release
    uint16_t Key;     // BIOS key: scan code << 8 | character
    std::string File; // shot
};

// Filled by load_script_text and then played in order; NextEvent is the index of the next one to
// apply, and reaching the size means the script is used up.
std::vector<Event> Events;
size_t NextEvent = 0;
bool NoMouse = false;

struct NamedKey {
    const char* Name;
    uint16_t Key;
};
// The high byte is the scan code and the low byte the character, which is 0 for keys without one,
// such as Up (0x4800). Names must match exactly, letter case included.
const NamedKey NamedKeys[] = {
    {"Enter", 0x1C0D},  {"Escape", 0x011B}, {"Backspace", 0x0E08}, {"CtrlBackspace", 0x0E7F},
    {"Tab", 0x0F09},    {"Space", 0x3920},  {"Up", 0x4800},        {"Down", 0x5000},
    {"Left", 0x4B00},   {"Right", 0x4D00},  {"Home", 0x4700},      {"End", 0x4F00},
    {"Insert", 0x5200}, {"Delete", 0x5300}, {"AltX", 0x2D00},      {"CtrlZ", 0x2C1A},
    {"CtrlY", 0x1519},  {"F1", 0x3B00},     {"F2", 0x3C00},        {"F3", 0x3D00},
    {"F4", 0x3E00},     {"F5", 0x3F00},     {"F6", 0x4000},        {"F7", 0x4100},
    {"F8", 0x4200},     {"F9", 0x4300},     {"F10", 0x4400},
};

// Scan codes of the US layout for the printable characters, so that scripted keys look
// like typed ones (the editor itself reads only the character).
uint8_t scan_of(char c) {
    // Rows and Shifted run in parallel: the same row and column is the same key, and its scan code
    // is First[row] plus the column. Both 'd' and 'D' are row 2, column 2, so 0x1E + 2 = 0x20. A
    // change to one table needs the same change in the other.
    static const char* const Rows[] = {"1234567890-=", "qwertyuiop[]", "asdfghjkl;'`",
                                       "zxcvbnm,./"};
    static const char* const Shifted[] = {"!@#$%^&*()_+", "QWERTYUIOP{}", "ASDFGHJKL:\"~",
                                          "ZXCVBNM<>?"};
    static const uint8_t First[] = {0x02, 0x10, 0x1E, 0x2C};
    if (c == ' ') return 0x39;
    if (c == '\\' || c == '|') return 0x2B;
    for (int r = 0; r < 4; r++) {
        const char* p = std::strchr(Rows[r], c);
        // strchr also finds the terminating zero, so c is tested to keep a zero character from
        // matching.
        if (c && p) return uint8_t(First[r] + (p - Rows[r]));
        p = std::strchr(Shifted[r], c);
        if (c && p) return uint8_t(First[r] + (p - Shifted[r]));
    }
    return 0;
}

// The character passes through uint8_t so that a negative char cannot spill into the scan code.
// 'a' gives 0x1E61.
uint16_t char_key(char c) {
    return uint16_t(scan_of(c) << 8 | uint8_t(c));
}

// Accepts a number only when it is the whole word, so "12x" fails. *out is written only on
// success.
bool parse_int(const std::string& s, int lo, int hi, int* out) {
    if (s.empty()) return false;
    char* end = nullptr;
    long v = std::strtol(s.c_str(), &end, 10);
    if (*end != 0 || v < lo || v > hi) return false;
    *out = int(v);
    return true;
}

// The button's bit in the mask, or 0 for an unknown name, which callers turn into an error.
int button_bit(const std::string& s) {
    if (s == "left") return 1;
    if (s == "right") return 2;
    if (s == "middle") return 4;
    return 0;
}

// Splits off words; a word starting with '#' ends the line (a trailing comment).
std::vector<std::string> words(const std::string& line) {
    std::vector<std::string> out;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) i++;
        // Only a '#' at the start of a word begins a comment; "a#b" stays one word.
        if (i >= line.size() || line[i] == '#') break;
        size_t j = i;
        while (j < line.size() && line[j] != ' ' && line[j] != '\t') j++;
        out.push_back(line.substr(i, j - i));
        i = j;
    }
    return out;
}

// One line into events; false with a message on error.
bool parse_line(const std::string& raw, bool first_event, int* buttons, std::string* error) {
    std::string line = raw;
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
    size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos || line[start] == '#') return true;
    // Only leading blanks are cut, so spaces at the end of a type line are typed too.
    line = line.substr(start);

    // type and key take the rest of the line literally (so '#' and spaces can be typed).
    if (line.compare(0, 5, "type ") == 0 || line == "type") {
        std::string text = line.size() > 5 ? line.substr(5) : "";
        // The comma operator stores the message and then returns false; the other errors here use
        // the same form.
        if (text.empty()) return *error = "type needs a text", false;
        for (char c : text) {
            if (uint8_t(c) < 32 || uint8_t(c) > 126)
                return *error = "type takes printable characters only", false;
            // Each character is its own event and so takes its own wait: "type ab" adds 0x1E61 and
            // then 0x3062.
            Events.push_back({EV_KEY, 0, 0, 0, char_key(c), {}});
        }
        return true;
    }
    if (line.compare(0, 4, "key ") == 0 || line == "key") {
        // The key's name is the next word, even when it is '#'; a comment may follow.
        size_t from = line.find_first_not_of(" \t", 3);
        std::string name, rest;
        if (from != std::string::npos) {
            size_t to = line.find_first_of(" \t", from);
            name = line.substr(from, to == std::string::npos ? std::string::npos : to - from);
            if (to != std::string::npos) {
                size_t more = line.find_first_not_of(" \t", to);
                if (more != std::string::npos) rest = line.substr(more);
            }
        }
        // A second word is an error unless it starts a comment, so "key # # note" types '#'.
        if (!rest.empty() && rest[0] != '#') return *error = "key takes one key", false;
        if (name.size() == 1 && uint8_t(name[0]) >= 33 && uint8_t(name[0]) <= 126) {
            Events.push_back({EV_KEY, 0, 0, 0, char_key(name[0]), {}});
            return true;
        }
        // Ctrl+CHAR: a letter, or one of @ [ \\ ] ^ _, as its control character.
        if (name.size() == 6 && name.compare(0, 5, "Ctrl+") == 0) {
            char c = name[5];
            if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
            if ((c >= 'A' && c <= 'Z') || std::strchr("@[\\]^_", c)) {
                // The scan code is looked up for the unshifted letter, while the low five bits of
                // the capital give the control character. Ctrl+z and Ctrl+Z both become 0x2C1A,
                // the same key as the named CtrlZ.
                const uint8_t scan = scan_of(c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c);
                Events.push_back({EV_KEY, 0, 0, 0, uint16_t(scan << 8 | (c & 0x1F)), {}});
                return true;
            }
        }
        for (const NamedKey& k : NamedKeys)
            if (name == k.Name) {
                Events.push_back({EV_KEY, 0, 0, 0, k.Key, {}});
                return true;
            }
        return *error = "unknown key '" + name + "'", false;
    }

    std::vector<std::string> w = words(line);
    // w[0] exists: the line is known to start with something other than a blank or '#'.
    const std::string& cmd = w[0];
    int x = 0, y = 0;
    if (cmd == "move" || cmd == "click") {
        bool ok = (w.size() == 3 || (cmd == "click" && w.size() == 4)) &&
                  parse_int(w[1], 0, 639, &x) && parse_int(w[2], 0, 479, &y);
        if (!ok) return *error = cmd + " needs X (0..639) and Y (0..479)", false;
        Events.push_back({EV_MOVE, x, y, 0, 0, {}});
        if (cmd == "move") return true;
        int bit = w.size() == 4 ? button_bit(w[3]) : 1;
        if (!bit || bit == 4) return *error = "click takes left or right", false;
        // A click leaves *buttons as it was and keeps other held buttons in the mask: with right
        // held (2), a left click sends 3 and then 2.
        Events.push_back({EV_BUTTONS, 0, 0, *buttons | bit, 0, {}});
        Events.push_back({EV_BUTTONS, 0, 0, *buttons, 0, {}});
        return true;
    }
    if (cmd == "press" || cmd == "release") {
        // The mask carries over from line to line: press left, press right, release left sends 1,
        // 3 and 2.
        int bit = w.size() == 2 ? button_bit(w[1]) : 0;
        if (!bit) return *error = cmd + " takes left, right or middle", false;
        *buttons = cmd == "press" ? (*buttons | bit) : (*buttons & ~bit);
        Events.push_back({EV_BUTTONS, 0, 0, *buttons, 0, {}});
        return true;
    }
    if (cmd == "wheel") {
        if (w.size() != 2 || (w[1] != "up" && w[1] != "down"))
            return *error = "wheel takes up or down", false;
        Events.push_back({EV_WHEEL, w[1] == "up" ? 1 : -1, 0, 0, 0, {}});
        return true;
    }
    if (cmd == "shot") {
        if (w.size() != 2) return *error = "shot needs one file name", false;
        Events.push_back({EV_SHOT, 0, 0, 0, 0, w[1]});
        return true;
    }
    if (cmd == "nomouse") {
        // Blank and comment lines may come before nomouse, since they leave first_event true; a
        // second nomouse is refused.
        if (w.size() != 1 || !first_event) return *error = "nomouse must be the first line", false;
        NoMouse = true;
        return true;
    }
    return *error = "unknown event '" + cmd + "'", false;
}

// A screenshot the script asked for could not be written: the run ends with code 1.
bool ShotFailed = false;

// The events are used up: the editor ends as after Alt+X with nothing saved, wherever it
// was waiting, and like any normal end it ends an engine it opened and removes its
// recovery copy.
void end_editor() {
    // This comes before platform_close because it can still draw: if the engine has already failed
    // by itself, its message goes to the prompt box.
    test_play_end();
    recovery_remove();
    platform_close();
    std::exit(script_exit_code());
}
void (*EndAction)() = end_editor;

// The idle hook: each call feeds one event, so the editor handles it before its next wait brings
// another.
void apply_next() {
    // NextEvent stays at the end, so an action that returns is called again at every later wait.
    if (NextEvent >= Events.size()) {
        EndAction();
        return;
    }
    const Event& e = Events[NextEvent++];
    switch (e.Kind) {
    case EV_MOVE:
        platform_feed_mouse_move(e.X, e.Y);
        break;
    case EV_BUTTONS:
        platform_feed_mouse_buttons(e.Buttons);
        break;
    case EV_KEY:
        platform_feed_key(e.Key);
        break;
    case EV_WHEEL:
        platform_feed_mouse_wheel(e.X);
        break;
    case EV_SHOT:
        if (!platform_save_screenshot(e.File.c_str())) {
            std::fprintf(stderr, "zonedit: cannot write screenshot %s\n", e.File.c_str());
            // The script goes on after a failed shot; only the exit code remembers it.
            ShotFailed = true;
        }
        break;
    }
}

} // namespace

// Replaces any script loaded before, but keeps the end action that was set.
bool load_script_text(const std::string& text, std::string* error) {
    Events.clear();
    NextEvent = 0;
    ShotFailed = false;
    NoMouse = false;
    int number = 0, buttons = 0;
    bool first_event = true;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(pos, end - pos);
        pos = end + 1;
        number++;
        size_t before = Events.size();
        bool was_no_mouse = NoMouse;
        if (!parse_line(line, first_event, &buttons, error)) {
            *error = "line " + std::to_string(number) + ": " + *error;
            // The failed line may already have added events, as a click with a bad button has
            // added its move, so everything goes and no half script is left.
            Events.clear();
            NoMouse = false;
            return false;
        }
        // nomouse adds no event, so the flag is compared as well to notice that it was used.
        if (Events.size() != before || NoMouse != was_no_mouse) first_event = false;
    }
    return true;
}

// If the file cannot be opened or read, load_script_text is not reached and the script loaded
// before stays in place.
bool load_script(const char* file, std::string* error) {
    std::FILE* f = std::fopen(file, "rb");
    if (!f) return *error = "cannot open the script", false;
    std::string text;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
    bool read_error = std::ferror(f) != 0;
    std::fclose(f);
    if (read_error) return *error = "cannot read the script", false;
    return load_script_text(text, error);
}

bool script_declares_no_mouse() {
    return NoMouse;
}

// Load the script first: with no events, the first wait already runs the end action.
void install_script() {
    platform_set_idle_hook(apply_next);
}

int script_exit_code() {
    return ShotFailed ? 1 : 0;
}

// Null restores the default, end_editor.
void set_script_end_action(void (*action)()) {
    EndAction = action ? action : end_editor;
}
