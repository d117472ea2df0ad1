// Input scripts of the engine: a text file of events keyed by pass number (see
// docs/input-scripts.md), parsed into a list, and the key names they use.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum ScriptKind : uint8_t {
    SCRIPT_DOWN,
    SCRIPT_UP,
    SCRIPT_MOUSE,
    SCRIPT_SHOT,
    SCRIPT_QUIT,
    SCRIPT_WAIT, // the run waits until File exists
};

struct ScriptEvent {
    int32_t Pass; // from 1
    ScriptKind Kind;
    uint8_t Key;      // down, up
    int32_t DX, DY;   // mouse motion in mickeys
    int32_t Buttons;  // mouse: bit 0 left, bit 1 right, bit 2 middle
    std::string File; // shot, wait
    // shot: 0 for the frame of the pass; k for picture k between the frames of passes
    // Pass - 1 and Pass (smooth motion), taken before the frame of Pass.
    int32_t Picture;
};

struct Script {
    // The keys pressed at the start prompt, in order (the last answers it; F1 before it
    // shows the keys screen); empty without a prompt line.
    std::vector<uint8_t> PromptKeys;
    std::vector<ScriptEvent> Events; // in the order of script_sort
};

// Parses a script; source names it in messages. On error returns false and sets error
// to one line: "SOURCE:LINE: what is wrong".
bool script_parse(const std::string& text, const std::string& source, Script* script,
                  std::string* error);
bool script_load(const char* file, Script* script, std::string* error);
// Writes a script in the same format (what --record produces).
std::string script_format(const Script& script);
// Puts the events in pass order, keeping the order of events of the same pass, with the
// screenshots after its input events: those of the pictures before the pass's frame by
// picture, then those of the frame.
void script_sort(Script* script);

// Key codes (the keyboard handler's codes: scan code, plus 128 after E0h) by name:
// Escape Enter Space Tab Up Down Left Right LAlt RAlt KpStar KpSlash, letters, digits,
// or two hexadecimal digits. -1 for none.
int key_code_of(const std::string& name);
// Also Backspace Minus Equals LBracket RBracket LCtrl RCtrl LShift RShift Semicolon
// Apostrophe Grave Backslash Comma Period Slash CapsLock NumLock ScrollLock F1..F12,
// Kp0..Kp9 KpMinus KpPlus KpPeriod KpEnter, and the grey Home End PageUp PageDown Insert
// Delete.
std::string key_name_of(uint8_t code);      // a first-list name where there is one, else hex
std::string key_display_name(uint8_t code); // any name where there is one, else hex
// The BIOS queue entry of a key: scan code << 8 | character (E0h for grey keys).
uint16_t key_bios_entry(uint8_t code);
