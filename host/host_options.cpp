// The window settings every program takes: how the screen is scaled and shaped, vsync,
// full screen, the starting size and the screenshots' size.
#include "host.h"

#include "common/config_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Reads, lists and describes the window settings from one table of names, values, defaults and
// help. host_window_setting checks a name and value and stores the result in a HostConfig;
// host_window_option turns a command-line argument into such a pair, and two functions print the
// table as config text and as help. Results are 1 for taken, 0 for a name not known here and -1
// for a refusal with its reason. A new setting needs both a row here and a branch in
// host_window_setting.
const HostSettingInfo Settings[] = {
    {"scale", "nearest|integer|sharp", "sharp", "filling, whole multiples, or crisp at any size"},
    {"aspect", "4:3|square", "4:3", "as on a monitor of the time, or square pixels"},
    {"vsync", "on|off", "on", "wait for the display's refresh"},
    {"fullscreen", "on|off", "off", "start full screen"},
    {"window", "WxH", "auto", "starting size (auto: a multiple of the screen)"},
    {"shot-scale", "N", "1", "screenshots N times larger (1-8), at 4:3 aspect-corrected"},
    {"shot-dir", "DIR", ".", "where F12 saves its screenshots (made when missing)"},
};
constexpr int SETTING_COUNT = int(sizeof Settings / sizeof Settings[0]);

// The whole text must be a number in range: "640px" stops strtol early and is refused. out is
// written only on success.
bool parse_int(const char* text, long low, long high, long* out) {
    char* end = nullptr;
    // strtol sets errno on overflow but never clears it, so an older error would otherwise count
    // as this one's.
    errno = 0;
    long value = std::strtol(text, &end, 10);
    if (!text[0] || text[0] == '+' || text[0] == '-' || errno || *end || value < low ||
        value > high)
        return false;
    *out = value;
    return true;
}

// on/off and their usual spellings.
int parse_switch(const char* text) {
    for (const char* on : {"on", "yes", "true", "1"})
        if (std::strcmp(text, on) == 0) return 1;
    for (const char* off : {"off", "no", "false", "0"})
        if (std::strcmp(text, off) == 0) return 0;
    // Neither on nor off, kept apart from 0; the comparison is exact, so "ON" ends here too.
    return -1;
}

} // namespace

// The table has no end marker, so a caller that walks it needs the count.
const HostSettingInfo* host_window_settings(int* count) {
    if (count) *count = SETTING_COUNT;
    return Settings;
}

bool host_window_setting_is_flag(const char* name) {
    return name && std::strcmp(name, "fullscreen") == 0;
}

// A refused value leaves config as it was.
int host_window_setting(const char* name, const char* value, HostConfig* config,
                        std::string* error) {
    std::string n = name ? name : "";
    std::string v = value ? value : "";
    // Returns -1 so that a branch can refuse in one statement; "blur" for scale gives "needs
    // nearest, integer or sharp, not 'blur'".
    auto bad = [&](const std::string& wanted) {
        if (error) *error = "needs " + wanted + ", not '" + v + "'";
        return -1;
    };
    if (n == "scale") {
        if (v == "nearest")
            config->Scale = HOST_SCALE_NEAREST;
        else if (v == "integer")
            config->Scale = HOST_SCALE_INTEGER;
        else if (v == "sharp")
            config->Scale = HOST_SCALE_SHARP;
        else
            return bad("nearest, integer or sharp");
        return 1;
    }
    if (n == "aspect") {
        if (v == "4:3")
            config->Aspect = HOST_ASPECT_4_3;
        else if (v == "square")
            config->Aspect = HOST_ASPECT_SQUARE;
        else
            return bad("4:3 or square");
        return 1;
    }
    if (n == "vsync" || n == "fullscreen") {
        int on = parse_switch(v.c_str());
        if (on < 0) return bad("on or off");
        (n == "vsync" ? config->Vsync : config->FullScreen) = on != 0;
        return 1;
    }
    if (n == "window") {
        if (v == "auto") {
            // 0x0 stands for auto and cannot clash with a given size, which is at least 320x200.
            config->WindowWidth = config->WindowHeight = 0;
            return 1;
        }
        size_t x = v.find('x');
        long w = 0, h = 0;
        // Split at the first x: "640x480x2" leaves "480x2" for the height, which parse_int
        // refuses.
        if (x == std::string::npos || !parse_int(v.substr(0, x).c_str(), 320, 16384, &w) ||
            !parse_int(v.substr(x + 1).c_str(), 200, 16384, &h))
            return bad("WxH (at least 320x200, at most 16384x16384) or auto");
        config->WindowWidth = int(w);
        config->WindowHeight = int(h);
        return 1;
    }
    if (n == "shot-dir") {
        if (v.empty()) return bad("a directory");
        config->ShotDirectory = config_expand_home(v);
        return 1;
    }
    if (n == "shot-scale") {
        long k = 0;
        if (!parse_int(v.c_str(), 1, 8, &k)) return bad("a whole number from 1 to 8");
        config->ShotScale = int(k);
        return 1;
    }
    // Not an error: the caller may try the name elsewhere.
    return 0;
}

std::string host_window_settings_text() {
    std::string text;
    for (const HostSettingInfo& s : Settings) {
        std::string values = s.Values;
        // The row's values name only WxH, though auto is accepted as well.
        if (std::strcmp(s.Name, "window") == 0) values = "auto|" + values;
        text += "\n" + config_comment(std::string(s.Help) + " (" + values + ")") + s.Name + " = " +
                s.Default + "\n";
    }
    return text;
}

std::string host_window_settings_help() {
    std::string text;
    for (const HostSettingInfo& s : Settings) {
        std::string left = std::string("  --") + s.Name;
        if (!host_window_setting_is_flag(s.Name)) left += std::string(" ") + s.Values;
        // Help starts at column 32, or one space after a longer left part; "--fullscreen" with its
        // indent is 14 characters and gets 18 spaces.
        left.resize(std::max<size_t>(left.size() + 1, 32), ' ');
        text += left + s.Help;
        if (!host_window_setting_is_flag(s.Name)) text += std::string(" (") + s.Default + ")";
        text += "\n";
    }
    return text;
}

int host_window_option(int argc, char** argv, int* i, HostConfig* config, std::string* error) {
    const char* arg = argv[*i];
    if (std::strncmp(arg, "--", 2) != 0) return 0;
    const char* name = arg + 2;
    bool known = false;
    for (const HostSettingInfo& s : Settings) known = known || std::strcmp(s.Name, name) == 0;
    // Checked before the next argument is touched, so *i stays put for options of others.
    if (!known) return 0;
    const char* value = "on";
    if (!host_window_setting_is_flag(name)) {
        if (*i + 1 >= argc) {
            if (error) *error = std::string(arg) + " needs a value";
            return -1;
        }
        // Leaves *i on the value, so the caller's own step moves past both.
        value = argv[++*i];
    }
    std::string why;
    if (host_window_setting(name, value, config, &why) < 0) {
        if (error) *error = std::string(arg) + " " + why;
        return -1;
    }
    return 1;
}
