// korvane's settings, by name: the window's (those of every program, host_window_settings),
// fps, smooth, hires and wide, the mouse's and the key bindings. They come from korvane.cfg files
// (the user's, then the current directory's) and, for the window and fps, the command line, which
// overrides both. With no file, every setting is the classic behaviour.
#pragma once

#include <string>

#include "host/host.h"

struct EngineSettings {
    HostConfig Window;              // the window settings and Fps
    int Smooth = 0;                 // pictures a frame in the window; 0 = the display's rate
    int Hires = 1;                  // the screen N times 320 x 200 in the window
    int WideWidth = 320;            // the screen's columns at 1x in the window (4:3: 320)
    double MouseSensitivity = 1.0;  // a factor on the mickeys of the user's mouse
    bool MouseInvert = false;       // the vertical motion turned round
    bool MouseSteering = true;      // the mouse steers from the start (when there is one)
    bool MouseProportional = false; // mouse-turn = proportional
    bool Watch = false;             // live reload in the window (--watch)
};

// Applies one setting. Returns 1 when used, 0 when name is no setting, -1 when the value
// is bad (*error says what it needs).
int settings_apply(EngineSettings* settings, const std::string& name, const std::string& value,
                   std::string* error);
// Reads the config files (config_search_paths("korvane.cfg")), each over the one before.
// On a line it cannot use, returns false with *error "FILE:LINE: what is wrong" (or
// "cannot read FILE"). The key bindings are checked once all are read.
bool settings_load(EngineSettings* settings, std::string* error);
// A config file with every setting at its default, each with what it does.
std::string settings_default_text();
