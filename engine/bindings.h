// Key bindings: the actions of the player's control, each with the keys the user gives
// it. A bound key delivers the action's own key code (the one of the player's control)
// to the keyboard handler, so the control itself never changes; with every action on its
// own keys nothing is translated at all.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct KeyAction {
    const char* Name; // "forward": the setting is key-forward
    uint8_t Codes[2]; // its own key codes (0 = none): what the control reads
    const char* Help; // what it does
};

// The actions in the order of the help and the config file; count in *count.
const KeyAction* key_actions(int* count);

// The keys bound to each action (index as in key_actions); starts as their own keys.
const std::vector<uint8_t>& key_binding(int action);
// Parses and sets the keys of the action named by a setting ("key-forward"): key names as
// scripts write them, separated by spaces or commas, or "none". Returns 1 when set, 0
// when name is no binding, -1 when the value is bad (*error says why as the config files'
// messages follow a setting's name: "needs key names ..., not 'Banana'").
int key_binding_setting(const std::string& name, const std::string& value, std::string* error);
// After every setting: a key bound to two actions is an error (*error names them, and
// *action the later of the two actions whose keys were set).
bool key_bindings_check(std::string* error, int* action);
void key_bindings_reset(); // every action on its own keys again

// The key map for host_set_key_map when any action has keys other than its own, else
// null. While several keys of one action are held, the action's key is down; it comes up
// with the last. Keys that belong to no action pass as they are; the own key of an action
// that is no longer bound to it delivers nothing.
int (*key_bindings_map())(uint8_t code, bool down);
// The keys of an action as names ("Up", "LAlt RAlt", "none").
std::string key_binding_text(int action);

// The keys screen that F1 shows at the start prompt: the bound keys of every action, the
// mouse, and the window's keys. Returns the key that left it, with the prompt's screen
// as it was.
int32_t show_key_help();
