// The editor's input script: one event per line, applied one at a time when the editor
// waits for input (the machine's idle hook). See docs/input-scripts.md.
#pragma once

#include <string>

// Reads and checks the whole script. On error returns false with a message "line N: ...".
bool load_script(const char* file, std::string* error);
bool load_script_text(const std::string& text, std::string* error);
bool script_declares_no_mouse();
void install_script(); // sets the idle hook that applies the next event
// What happens at the first wait after the last event; by default the editor ends at
// once with exit code 0, as after Alt+X (nothing saved).
void set_script_end_action(void (*action)());
// The code a run ends with when nothing else went wrong: 1 once a screenshot the script
// asked for could not be written, else 0.
int script_exit_code();
