// Parsing and writing input scripts, and the names of keys.
#include "script.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace {

// Turns the text of input scripts into sorted lists of events and back, and maps key names to scan
// codes and codes to names. A script file is read whole by script_load and handed to script_parse,
// which splits each line into words, resolves keys through key_code_of and ends with script_sort.
// The way back is script_format, which names keys through key_name_of. The constant key tables are
// the shared data: which of them a lookup searches decides the name or code it gives.
struct KeyName {
    const char* Name;
    // Bit 7 tells grey keys from keypad keys with the same scan code: Up is C8h, which is 48h +
    // 80h, while Kp8 is plain 48h.
    uint8_t Code;
    // 0 means the table gives no character, and key_bios_entry then keeps its default.
    uint8_t Character;
};

// Set 1 scan codes; the grey keys carry 128 for their E0h prefix.
constexpr KeyName KEY_NAMES[] = {
    {"Escape", 0x01, 0x1B}, {"Enter", 0x1C, 0x0D}, {"Space", 0x39, ' '},  {"Tab", 0x0F, 0x09},
    {"Up", 0xC8, 0},        {"Down", 0xD0, 0},     {"Left", 0xCB, 0},     {"Right", 0xCD, 0},
    {"LAlt", 0x38, 0},      {"RAlt", 0xB8, 0},     {"KpStar", 0x37, '*'}, {"KpSlash", 0xB5, '/'},
    {"1", 0x02, '1'},       {"2", 0x03, '2'},      {"3", 0x04, '3'},      {"4", 0x05, '4'},
    {"5", 0x06, '5'},       {"6", 0x07, '6'},      {"7", 0x08, '7'},      {"8", 0x09, '8'},
    {"9", 0x0A, '9'},       {"0", 0x0B, '0'},      {"Q", 0x10, 'q'},      {"W", 0x11, 'w'},
    {"E", 0x12, 'e'},       {"R", 0x13, 'r'},      {"T", 0x14, 't'},      {"Y", 0x15, 'y'},
    {"U", 0x16, 'u'},       {"I", 0x17, 'i'},      {"O", 0x18, 'o'},      {"P", 0x19, 'p'},
    {"A", 0x1E, 'a'},       {"S", 0x1F, 's'},      {"D", 0x20, 'd'},      {"F", 0x21, 'f'},
    {"G", 0x22, 'g'},       {"H", 0x23, 'h'},      {"J", 0x24, 'j'},      {"K", 0x25, 'k'},
    {"L", 0x26, 'l'},       {"Z", 0x2C, 'z'},      {"X", 0x2D, 'x'},      {"C", 0x2E, 'c'},
    {"V", 0x2F, 'v'},       {"B", 0x30, 'b'},      {"N", 0x31, 'n'},      {"M", 0x32, 'm'},
};

// More names that scripts and key bindings take; recordings keep to the names above and
// write these keys' codes, as they always did.
constexpr KeyName MORE_KEY_NAMES[] = {
    {"Backspace", 0x0E, 0}, {"Minus", 0x0C, 0},      {"Equals", 0x0D, 0},
    {"LBracket", 0x1A, 0},  {"RBracket", 0x1B, 0},   {"LCtrl", 0x1D, 0},
    {"Semicolon", 0x27, 0}, {"Apostrophe", 0x28, 0}, {"Grave", 0x29, 0},
    {"LShift", 0x2A, 0},    {"Backslash", 0x2B, 0},  {"Comma", 0x33, 0},
    {"Period", 0x34, 0},    {"Slash", 0x35, 0},      {"RShift", 0x36, 0},
    {"CapsLock", 0x3A, 0},  {"F1", 0x3B, 0},         {"F2", 0x3C, 0},
    {"F3", 0x3D, 0},        {"F4", 0x3E, 0},         {"F5", 0x3F, 0},
    {"F6", 0x40, 0},        {"F7", 0x41, 0},         {"F8", 0x42, 0},
    {"F9", 0x43, 0},        {"F10", 0x44, 0},        {"F11", 0x57, 0},
    {"F12", 0x58, 0},       {"NumLock", 0x45, 0},    {"ScrollLock", 0x46, 0},
    {"Kp7", 0x47, 0},       {"Kp8", 0x48, 0},        {"Kp9", 0x49, 0},
    {"KpMinus", 0x4A, 0},   {"Kp4", 0x4B, 0},        {"Kp5", 0x4C, 0},
    {"Kp6", 0x4D, 0},       {"KpPlus", 0x4E, 0},     {"Kp1", 0x4F, 0},
    {"Kp2", 0x50, 0},       {"Kp3", 0x51, 0},        {"Kp0", 0x52, 0},
    {"KpPeriod", 0x53, 0},  {"KpEnter", 0x9C, 0},    {"RCtrl", 0x9D, 0},
    {"Home", 0xC7, 0},      {"PageUp", 0xC9, 0},     {"End", 0xCF, 0},
    {"PageDown", 0xD1, 0},  {"Insert", 0xD2, 0},     {"Delete", 0xD3, 0},
};

// Compares without regard to case, and matches only when both strings end together, so "F1" does
// not match "F10".
bool same_name(const std::string& a, const char* b) {
    size_t i = 0;
    for (; i < a.size() && b[i] != 0; ++i) {
        // The casts matter: tolower is undefined for negative values, which a plain char can hold
        // for bytes above 7Fh.
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return i == a.size() && b[i] == 0;
}

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A whole decimal number within [low, high].
bool parse_number(const std::string& word, long low, long high, long* value) {
    if (word.empty()) return false;
    char* end = nullptr;
    // strtol sets errno on overflow but never clears it, so an old error would otherwise reject a
    // good number.
    errno = 0;
    long v = std::strtol(word.c_str(), &end, 10);
    // A word without digits leaves end at its start, so this test on the rest rejects both "x" and
    // "12x". On failure *value keeps what it had.
    if (errno != 0 || *end != 0 || v < low || v > high) return false;
    *value = v;
    return true;
}

// Splits at any run of white space, which also drops the carriage return of a CRLF line.
std::vector<std::string> split_words(const std::string& line) {
    std::vector<std::string> words;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
        size_t start = i;
        while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) ++i;
        // After trailing blanks start is already at the end of the line; without this test an
        // empty word would be added.
        if (i > start) words.push_back(line.substr(start, i - start));
    }
    return words;
}

} // namespace

// Names win over hexadecimal codes: "1" is the digit key (02h) and "F1" is 3Bh, while "C8" matches
// no name and gives the same code as "Up".
int key_code_of(const std::string& name) {
    for (const KeyName& key : KEY_NAMES)
        if (same_name(name, key.Name)) return key.Code;
    // Before the codes: F1 to F9 are the function keys, not the codes F1h to F9h (E0h 71h
    // to 79h, which no keyboard sends).
    for (const KeyName& key : MORE_KEY_NAMES)
        if (same_name(name, key.Name)) return key.Code;
    if (name.size() == 2 && hex_digit(name[0]) >= 0 && hex_digit(name[1]) >= 0) {
        // For example "9C" gives 9 * 16 + 12 = 156, the code of KpEnter.
        int code = hex_digit(name[0]) * 16 + hex_digit(name[1]);
        // Scan code 0 is no key, and 60h with its release bit would read as the prefix.
        if ((code & 0x7F) == 0 || (code & 0x7F) == 0x60) return -1;
        return code;
    }
    return -1;
}

// Searches the first table only, so Backspace comes out as "0E", which key_code_of reads back as
// 14.
std::string key_name_of(uint8_t code) {
    for (const KeyName& key : KEY_NAMES)
        if (key.Code == code) return key.Name;
    // Two hexadecimal digits and the terminator; a uint8_t never needs more.
    char text[3];
    std::snprintf(text, sizeof text, "%02X", code);
    return text;
}

// No code stands in both tables, so searching the second one first hides no name of the first.
std::string key_display_name(uint8_t code) {
    for (const KeyName& key : MORE_KEY_NAMES)
        if (key.Code == code) return key.Name;
    return key_name_of(code);
}

// A character from the table replaces the default of 0 or E0h: Enter gives 1C0Dh, Up gives 48E0h,
// and the grey KpSlash gives 352Fh.
uint16_t key_bios_entry(uint8_t code) {
    uint8_t character = code >= 0x80 ? 0xE0 : 0;
    for (const KeyName& key : KEY_NAMES)
        if (key.Code == code && key.Character != 0) character = key.Character;
    return static_cast<uint16_t>((code & 0x7F) << 8 | character);
}

// Stops at the first bad line. The script then still holds the events read before it, unsorted, so
// callers must not use it after false.
bool script_parse(const std::string& text, const std::string& source, Script* script,
                  std::string* error) {
    *script = Script();
    int line_number = 0;
    size_t position = 0;
    while (position < text.size()) {
        size_t end = text.find('\n', position);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(position, end - position);
        // Steps over the newline. For a last line without one this lands past the end of the text,
        // which ends the loop.
        position = end + 1;
        // Counted before blank and comment lines are skipped, so messages give the line as an
        // editor shows it.
        ++line_number;
        // A '#' starts a comment anywhere in the line, even inside a word, so file names in
        // scripts cannot contain one.
        size_t hash = line.find('#');
        if (hash != std::string::npos) line.resize(hash);
        std::vector<std::string> words = split_words(line);
        if (words.empty()) continue;

        // Always returns false, so that a caller can set the message and leave in one statement.
        auto fail = [&](const std::string& what) {
            *error = source + ":" + std::to_string(line_number) + ": " + what;
            return false;
        };
        if (words[0] == "prompt") {
            if (words.size() < 2) return fail("expected: prompt KEY...");
            if (!script->PromptKeys.empty()) return fail("a second prompt line");
            for (size_t w = 1; w < words.size(); ++w) {
                int code = key_code_of(words[w]);
                if (code < 0) return fail("unknown key '" + words[w] + "'");
                script->PromptKeys.push_back(static_cast<uint8_t>(code));
            }
            continue;
        }
        long pass = 0;
        // The upper limit is the largest int32_t, so the cast to Pass below loses nothing.
        if (!parse_number(words[0], 1, 2147483647L, &pass))
            return fail("expected a pass number from 1 or 'prompt', found '" + words[0] + "'");
        if (words.size() < 2) return fail("expected an event after the pass number");
        // Zeroes the fields that the event's kind does not set. Picture stays 0 for each parsed
        // event, so a shot from a script belongs to the frame of its pass.
        ScriptEvent event{};
        event.Pass = static_cast<int32_t>(pass);
        const std::string& kind = words[1];
        if (kind == "down" || kind == "up") {
            if (words.size() != 3) return fail("expected: PASS " + kind + " KEY");
            int code = key_code_of(words[2]);
            if (code < 0) return fail("unknown key '" + words[2] + "'");
            event.Kind = kind == "down" ? SCRIPT_DOWN : SCRIPT_UP;
            event.Key = static_cast<uint8_t>(code);
        } else if (kind == "mouse") {
            long dx = 0, dy = 0, buttons = 0;
            if (words.size() != 4 && words.size() != 5)
                return fail("expected: PASS mouse DX DY [BUTTONS]");
            if (!parse_number(words[2], -32768, 32767, &dx) ||
                !parse_number(words[3], -32768, 32767, &dy))
                return fail("mouse motion must be whole numbers from -32768 to 32767");
            // The fifth word is optional; without it buttons stays 0, no button held. The limit of
            // 7 is the three button bits together, 1 + 2 + 4.
            if (words.size() == 5 && !parse_number(words[4], 0, 7, &buttons))
                return fail("mouse buttons must be a number from 0 to 7");
            event.Kind = SCRIPT_MOUSE;
            event.DX = static_cast<int32_t>(dx);
            event.DY = static_cast<int32_t>(dy);
            event.Buttons = static_cast<int32_t>(buttons);
        } else if (kind == "shot") {
            if (words.size() != 3) return fail("expected: PASS shot FILE.png");
            event.Kind = SCRIPT_SHOT;
            event.File = words[2];
        } else if (kind == "wait") {
            if (words.size() != 3) return fail("expected: PASS wait FILE");
            event.Kind = SCRIPT_WAIT;
            event.File = words[2];
        } else if (kind == "quit") {
            if (words.size() != 2) return fail("expected: PASS quit");
            event.Kind = SCRIPT_QUIT;
        } else {
            return fail("unknown event '" + kind + "'");
        }
        script->Events.push_back(event);
    }
    // Lines may name passes in any order in the file; playback walks the list once from the front
    // and needs it sorted.
    script_sort(script);
    return true;
}

void script_sort(Script* script) {
    // The sort must be stable: a key's down and up in one pass compare equal, and swapping them
    // would leave the key held.
    std::stable_sort(script->Events.begin(), script->Events.end(),
                     [](const ScriptEvent& a, const ScriptEvent& b) {
                         if (a.Pass != b.Pass) return a.Pass < b.Pass;
                         // Input, then the pictures' shots by picture, then the frame's.
                         auto rank = [](const ScriptEvent& e) {
                             // Everything but a shot ranks 0, waits and quits included. In one
                             // pass, a frame shot, a key down and a shot of picture 2 rank
                             // INT32_MAX, 0 and 2, so they end up as key, picture 2, frame.
                             // Playback stops at the first shot of the current pass, so input
                             // sorted behind it would come late.
                             if (e.Kind != SCRIPT_SHOT) return 0;
                             return e.Picture > 0 ? e.Picture : INT32_MAX;
                         };
                         return rank(a) < rank(b);
                     });
}

bool script_load(const char* file, Script* script, std::string* error) {
    std::FILE* in = std::fopen(file, "rb");
    if (in == nullptr) {
        *error = std::string("cannot open script ") + file;
        return false;
    }
    std::string text;
    char buffer[4096];
    size_t got = 0;
    // fread gives 0 both at the end of the file and on an error; ferror below tells them apart.
    while ((got = std::fread(buffer, 1, sizeof buffer, in)) > 0) {
        text.append(buffer, got);
        // The limit is 64 MiB, checked after each block so that an endless input cannot fill the
        // memory.
        if (text.size() > (64u << 20)) {
            std::fclose(in);
            *error = std::string("script too large: ") + file;
            return false;
        }
    }
    // Must be asked before fclose, after which the stream may no longer be used.
    bool failed = std::ferror(in) != 0;
    std::fclose(in);
    if (failed) {
        *error = std::string("cannot read script ") + file;
        return false;
    }
    return script_parse(text, file, script, error);
}

// Writes the events in the order they have in the list, without sorting them.
std::string script_format(const Script& script) {
    std::string out;
    // Enough for the longest mouse text: three numbers of 11 characters with the words around them
    // take 43 characters and the terminator.
    char line[64];
    // Without keys the line is left out, as script_parse rejects a bare "prompt".
    if (!script.PromptKeys.empty()) {
        out += "prompt";
        for (uint8_t key : script.PromptKeys) out += " " + key_name_of(key);
        out += "\n";
    }
    for (const ScriptEvent& event : script.Events) {
        std::string pass = std::to_string(event.Pass);
        switch (event.Kind) {
        case SCRIPT_DOWN:
            out += pass + " down " + key_name_of(event.Key) + "\n";
            break;
        case SCRIPT_UP:
            out += pass + " up " + key_name_of(event.Key) + "\n";
            break;
        case SCRIPT_MOUSE:
            // The buttons are written even when they are 0, though the parser would take the line
            // without them.
            std::snprintf(line, sizeof line, " mouse %d %d %d\n", event.DX, event.DY,
                          event.Buttons);
            out += pass + line;
            break;
        case SCRIPT_SHOT:
            out += pass + " shot " + event.File + "\n";
            break;
        case SCRIPT_QUIT:
            out += pass + " quit\n";
            break;
        case SCRIPT_WAIT:
            out += pass + " wait " + event.File + "\n";
            break;
        }
    }
    return out;
}
