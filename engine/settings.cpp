// korvane's settings: the table of names, their defaults and what they take.
#include "settings.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "bindings.h"
#include "common/config_file.h"
#include "core/screen.h"
#include "script.h"
#include "smooth.h"

namespace {

// Turns a setting's name and its text value into fields of EngineSettings, and writes the same
// settings out as a commented config file. The loader passes each config entry to settings_apply,
// which offers it to the window's settings first, then to the names compared here, and last to the
// key bindings. The table below feeds only the default text: the parser repeats the names and
// holds the limits itself, so a new setting needs a row and a branch. Results are 1 for used, 0
// for an unknown name and -1 for a bad value.
struct EngineSetting {
    const char* Name;
    // Text for the generated file only. The values in force without a file are the initializers in
    // EngineSettings, so both must agree: "auto" here is Smooth = 0 there, "4:3" is WideWidth =
    // 320.
    const char* Default;
    const char* Help;
};

// The settings of the engine itself, after the window's.
const EngineSetting Settings[] = {
    {"fps", "12", "frames a second in the window (0: as fast as it goes); headless never waits"},
    {"smooth", "auto",
     "pictures a frame in the window: auto (as many as the display shows in a frame's time) "
     "or 1 to 1000 (1: each frame alone, as the engine always drew); headless runs and "
     "scripts draw one unless --smooth asks"},
    {"hires", "1",
     "the screen N times 320 x 200 in the window, 1 to 4 (the same picture, N x N pixels "
     "a pixel of old); headless runs and scripts draw 320 x 200 unless --hires asks"},
    {"wide", "4:3",
     "the screen's shape in the window: 4:3, 16:10, 16:9 or 21:9 (the 4:3 view's height "
     "with more at the sides); headless runs and scripts draw 4:3 unless --wide asks"},
    {"watch", "off",
     "on: the window shows every save of the zone, its textures or its palette at once, the "
     "player staying where they are (as --watch); headless runs and scripts watch only with "
     "--watch"},
    {"mouse-sensitivity", "1", "a factor on the mouse's motion while it steers (0.05 to 20)"},
    {"mouse-invert", "off", "on: pushing the mouse away walks backward, free look upside down"},
    {"mouse-steering", "on", "the mouse steers from the start (M switches it)"},
    {"mouse-turn", "keys",
     "keys: 32 mickeys or more in a frame turn as the arrow keys; proportional: the "
     "motion turns the view, 4 mickeys a degree (Alt still steps sideways)"},
};

// The match is exact and case-sensitive, so "On" gives -1, which callers must test before turning
// the result into a bool.
int switch_value(const std::string& value) {
    for (const char* on : {"on", "yes", "true", "1"})
        if (value == on) return 1;
    for (const char* off : {"off", "no", "false", "0"})
        if (value == off) return 0;
    return -1;
}

// Returns -1 so that a caller can fill in the error and refuse the value in one statement. For fps
// = abc the text is "needs a whole number from 0 to 1000, not 'abc'".
int bad(std::string* error, const std::string& wanted, const std::string& value) {
    *error = "needs " + wanted + ", not '" + value + "'";
    return -1;
}

} // namespace

int settings_apply(EngineSettings* settings, const std::string& name, const std::string& value,
                   std::string* error) {
    // Anything but 0 ends the search: 1 means the window took the setting, -1 that the name is the
    // window's but the value is bad, with *error already set.
    int window = host_window_setting(name.c_str(), value.c_str(), &settings->Window, error);
    if (window != 0) return window;
    if (name == "fps") {
        char* end = nullptr;
        // strtol sets errno on overflow but never clears it, so an old error would otherwise
        // refuse a good value.
        errno = 0;
        long fps = std::strtol(value.c_str(), &end, 10);
        // strtol alone would accept an empty text as 0 and stop quietly at the x of "12x"; the
        // tests for empty and for *end refuse both.
        if (value.empty() || value[0] == '+' || value[0] == '-' || errno != 0 || *end != 0 ||
            fps > 1000)
            return bad(error, "a whole number from 0 to 1000", value);
        settings->Window.Fps = int(fps);
        return 1;
    }
    if (name == "smooth") {
        char* end = nullptr;
        errno = 0;
        long pictures = std::strtol(value.c_str(), &end, 10);
        // "auto" is stored as 0, which is why the number branch starts at 1: a written 0 is
        // refused instead of meaning auto.
        if (value == "auto") {
            settings->Smooth = 0;
            return 1;
        }
        if (value.empty() || value[0] == '+' || value[0] == '-' || errno != 0 || *end != 0 ||
            pictures < 1 || pictures > SMOOTH_MAX)
            return bad(error, "auto or a whole number from 1 to " + std::to_string(SMOOTH_MAX),
                       value);
        settings->Smooth = int(pictures);
        return 1;
    }
    if (name == "hires") {
        // One character is compared and converted directly, so "02" and "2 " are refused. This
        // holds only while SCREEN_SCALE_MAX is a single digit.
        if (value.size() != 1 || value[0] < '1' || value[0] > '0' + SCREEN_SCALE_MAX)
            return bad(error, "a whole number from 1 to " + std::to_string(SCREEN_SCALE_MAX),
                       value);
        settings->Hires = value[0] - '0';
        return 1;
    }
    if (name == "wide") {
        const ScreenShape* shape = screen_shape_named(value.c_str());
        if (shape == nullptr) return bad(error, screen_shape_names(), value);
        // Only the width at 1x is kept, not the shape or its name; hires is a separate field, so
        // the two settings may come in either order.
        settings->WideWidth = shape->BaseWidth;
        return 1;
    }
    if (name == "mouse-sensitivity") {
        char* end = nullptr;
        double factor = std::strtod(value.c_str(), &end);
        // strtod also reads "nan" and "inf". A NaN passes both range comparisons, since each is
        // false for it, so isfinite has to refuse it.
        if (value.empty() || *end != 0 || !std::isfinite(factor) || factor < 0.05 || factor > 20)
            return bad(error, "a number from 0.05 to 20", value);
        settings->MouseSensitivity = factor;
        return 1;
    }
    if (name == "watch") {
        int on = switch_value(value);
        if (on < 0) return bad(error, "on or off", value);
        settings->Watch = on != 0;
        return 1;
    }
    if (name == "mouse-invert" || name == "mouse-steering") {
        int on = switch_value(value);
        if (on < 0) return bad(error, "on or off", value);
        (name == "mouse-invert" ? settings->MouseInvert : settings->MouseSteering) = on != 0;
        return 1;
    }
    if (name == "mouse-turn") {
        if (value != "keys" && value != "proportional")
            return bad(error, "keys or proportional", value);
        // Only the two accepted words get this far, so false means "keys".
        settings->MouseProportional = value == "proportional";
        return 1;
    }
    // Last, so its 0 for a name it doesn't know becomes the answer for the whole search.
    return key_binding_setting(name, value, error);
}

bool settings_load(EngineSettings* settings, std::string* error) {
    int action_count = 0;
    const KeyAction* actions = key_actions(&action_count);
    // One "FILE:LINE" for each action, under the index that key_bindings_check reports back, so
    // that a clash found after reading can still name its line.
    std::vector<std::string> binding_lines(static_cast<size_t>(action_count)); // where set
    bool loaded = config_load(
        "korvane.cfg",
        [&](const ConfigEntry& entry, const std::string& path, std::string* why) {
            int used = settings_apply(settings, entry.Name, entry.Value, why);
            // Only a line that was used is noted. A later line for the same action overwrites the
            // place, as its file overrides the earlier one, so an error points at the last line
            // that set it.
            for (int a = 0; used > 0 && a < action_count; ++a)
                if (entry.Name == std::string("key-") + actions[a].Name)
                    binding_lines[size_t(a)] = path + ":" + std::to_string(entry.Line);
            return used;
        },
        error);
    if (!loaded) return false;
    int action = 0;
    std::string what;
    // Checked after the last file because bindings may clash halfway: when two actions swap keys,
    // the first line read gives one key to both until the second is read.
    if (!key_bindings_check(&what, &action)) {
        *error = binding_lines[size_t(action)] + ": " + what;
        return false;
    }
    return true;
}

// Builds the text in the order window, general settings, mouse, keys. Explanations pass through
// config_comment, while the short headings carry their own '#'.
std::string settings_default_text() {
    std::string text =
        config_comment("korvane's settings. korvane reads ~/.config/korvane/korvane.cfg (or "
                       "$XDG_CONFIG_HOME/korvane/korvane.cfg), then korvane.cfg in the current "
                       "directory, each over the one before; the command line overrides both. "
                       "Each line is NAME = VALUE, and '#' starts a comment. Every value here is "
                       "the default.") +
        "\n# The window: the same names as its command-line options.\n" +
        host_window_settings_text();
    auto add = [&](const std::string& name, const std::string& value, const std::string& help) {
        text += "\n" + config_comment(help) + name + " = " + value + "\n";
    };
    // The split goes by position: the first 5 rows, fps to watch, come before the mouse heading
    // and the rest after it. A row added before mouse-sensitivity needs the 5 changed in both
    // loops.
    for (size_t i = 0; i < 5; ++i) add(Settings[i].Name, Settings[i].Default, Settings[i].Help);
    text += "\n# The mouse.\n";
    for (size_t i = 5; i < sizeof Settings / sizeof Settings[0]; ++i)
        add(Settings[i].Name, Settings[i].Default, Settings[i].Help);
    text += "\n" + config_comment("The keys: each action takes one or more keys by the names "
                                  "input scripts use (Up, LAlt, KpStar, Q, F1, Kp8, LShift, "
                                  "...; docs/input-scripts.md lists them), or none. A key "
                                  "serves one action.");
    int count = 0;
    const KeyAction* actions = key_actions(&count);
    for (int a = 0; a < count; ++a) {
        std::string keys;
        // A code of 0 is an empty slot and is skipped. The names are joined by single spaces, so
        // slots holding Up, 0 and Kp8 give "Up Kp8".
        for (uint8_t code : actions[a].Codes)
            if (code != 0) keys += (keys.empty() ? "" : " ") + key_display_name(code);
        // The "key-" prefix must match the one settings_load compares with when it notes a
        // binding's line.
        add(std::string("key-") + actions[a].Name, keys, actions[a].Help);
    }
    return text;
}
