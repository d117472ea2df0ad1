// The editor's platform over the host layer.
#include "platform.h"

#include "common/config_file.h"
#include "host/host.h"

#include <cstdlib>
#include <utility>
#include <vector>

// Filled by platform_load_settings and copied by platform_open, so settings have to be loaded
// before the window is opened to have an effect.
static HostConfig WindowConfig;
// The command line's window settings, applied over the config files' (checked as they come).
static std::vector<std::pair<std::string, std::string>> WindowOptions;

int platform_window_option(int argc, char** argv, int* i, std::string* error) {
    // A scratch configuration that is thrown away: parsing into it only checks the option. The
    // real one is rebuilt by platform_load_settings, which would wipe anything set here.
    HostConfig checked;
    int first = *i;
    int used = host_window_option(argc, argv, i, &checked, error);
    // Keeps the option as a name and value pair, the same form a config file line has. The + 2
    // drops the two leading dashes. If the index moved on, the argument it now stands at is the
    // value; otherwise the option stood alone and counts as "on".
    if (used > 0) WindowOptions.emplace_back(argv[first] + 2, *i > first ? argv[*i] : "on");
    return used;
}

// This default and the one for FieldNames are repeated in platform_load_settings and in the text
// platform_write_settings produces; change them together.
static int TestHeading = 90;
static bool FieldNames = true;

int platform_test_heading() {
    return TestHeading;
}

bool platform_field_names() {
    return FieldNames;
}

// Returns 1 for on, 0 for off and -1 for anything else. The match is exact and case-sensitive, so
// "On" gives -1.
int platform_switch_value(const std::string& value) {
    for (const char* on : {"on", "yes", "true", "1"})
        if (value == on) return 1;
    for (const char* off : {"off", "no", "false", "0"})
        if (value == off) return 0;
    return -1;
}

bool platform_load_settings(bool read_files, std::string* error) {
    // Start from the defaults again, so that a second load keeps nothing from the first.
    // WindowOptions is left alone and is replayed on every load that gets past the files.
    WindowConfig = HostConfig();
    TestHeading = 90;
    FieldNames = true;
    // Handles one config entry: 1 means it was taken, -1 that its value was bad, with the reason
    // in why. Names not known here go to the host's window settings, whose result is passed on
    // unchanged.
    auto apply = [](const ConfigEntry& entry, const std::string&, std::string* why) -> int {
        if (entry.Name == "test-heading") {
            char* end = nullptr;
            const long degrees = std::strtol(entry.Value.c_str(), &end, 10);
            // The empty test is needed because strtol stops at the terminator of an empty string
            // and returns 0, which would pass as a heading. A tail such as the x in "90x" leaves
            // end on a nonzero character, and a number too large for long comes back as its limit
            // and fails the range test.
            if (entry.Value.empty() || *end != 0 || degrees < 0 || degrees > 359) {
                *why = "needs a whole number from 0 to 359, not '" + entry.Value + "'";
                return -1;
            }
            TestHeading = int(degrees);
            return 1;
        }
        if (entry.Name == "field-names") {
            const int on = platform_switch_value(entry.Value);
            if (on < 0) {
                *why = "needs on or off, not '" + entry.Value + "'";
                return -1;
            }
            FieldNames = on != 0;
            return 1;
        }
        return host_window_setting(entry.Name.c_str(), entry.Value.c_str(), &WindowConfig, why);
    };
    // A failed load returns before the command line is applied, and entries already accepted stay
    // set.
    if (read_files && !config_load("zonedit.cfg", apply, error)) return false;
    std::string why;
    // Applied after the files so that the command line wins. The results are ignored because
    // platform_window_option stored only options that had already passed the check.
    for (const auto& [name, value] : WindowOptions)
        host_window_setting(name.c_str(), value.c_str(), &WindowConfig, &why);
    return true;
}

bool platform_write_settings(bool replace, std::string* path, std::string* error) {
    *path = config_user_path("zonedit.cfg");
    // An empty path means there is no per-user place to write to; nothing is written and the
    // caller gets the reason in error.
    if (path->empty()) {
        *error = "no home directory to write zonedit.cfg in";
        return false;
    }
    // The two editor values are literals in this text, while the window part comes from the host,
    // so a new window setting needs no change here.
    std::string text =
        config_comment("zonedit's settings. zonedit reads ~/.config/korvane/zonedit.cfg (or "
                       "$XDG_CONFIG_HOME/korvane/zonedit.cfg), then zonedit.cfg in the current "
                       "directory, each over the one before; the command line overrides both. "
                       "Each line is NAME = VALUE, and '#' starts a comment. Every value here "
                       "is the default.") +
        "\n# Test play (F9): the way the player faces, in degrees counter-clockwise from east\n"
        "# (0 east, 90 north).\ntest-heading = 90\n" +
        "\n# The window's panels: beside a reference's number what it refers to (a texture's\n"
        "# file name, a floor's height and texture, a point's place); off: the number alone.\n"
        "# Headless runs and scripts show the number alone unless --field-names on asks.\n"
        "field-names = on\n" +
        "\n# The window: the same names as its command-line options.\n" +
        host_window_settings_text();
    return config_write_file(*path, text, replace, error);
}

std::string platform_window_help() {
    return host_window_settings_help();
}

bool platform_open(bool headless) {
    // Works on a copy, so the backend and titles set here do not end up in the loaded settings.
    // The headless argument overrides whatever backend those settings hold.
    HostConfig config = WindowConfig;
    config.Backend = headless ? HOST_HEADLESS : HOST_WINDOW;
    config.Title = "Zone Editor";
    config.Program = "zonedit";
    // The host reports success as 0. The screen mode is set only after a successful open.
    if (host_open(config) != 0) return false;
    host_set_mode(HOST_MODE_VGA16);
    return true;
}

void platform_close() {
    host_close();
}

bool platform_headless() {
    // Asks the host for its backend instead of remembering the argument given to platform_open.
    return host_backend() == HOST_HEADLESS;
}

uint8_t* platform_pixels() {
    return host_pixels();
}

const uint8_t* platform_font_glyph(uint8_t ch) {
    return host_font_glyph(ch);
}

void platform_idle() {
    host_idle();
}

bool platform_quit_requested() {
    return host_quit_requested();
}

void platform_clear_quit() {
    host_clear_quit();
}

void platform_set_idle_hook(void (*hook)()) {
    host_set_idle_hook(hook);
}

bool platform_mouse_present() {
    return host_mouse_present();
}

void platform_mouse_set_present(bool present) {
    host_mouse_set_present(present);
}

void platform_mouse_show(bool visible) {
    host_mouse_show(visible);
}

void platform_mouse_set_position(int x, int y) {
    host_mouse_set_position(x, y);
}

int platform_mouse_read(int* x, int* y) {
    return host_mouse_read(x, y);
}

bool platform_key_available() {
    return host_key_available();
}

uint16_t platform_key_read() {
    return host_key_read();
}

bool platform_shift_held() {
    // The mask covers two bits and either one is enough; platform_ctrl_held tests the next bit of
    // the same flags.
    return (host_shift_flags() & 0x03) != 0;
}

int platform_mouse_wheel() {
    return host_mouse_wheel();
}

void platform_feed_mouse_wheel(int notches) {
    host_feed_mouse_wheel(notches);
}

bool platform_ctrl_held() {
    return (host_shift_flags() & 0x04) != 0;
}

void platform_feed_mouse_move(int x, int y) {
    host_feed_mouse_move(x, y);
}

void platform_feed_mouse_buttons(int buttons) {
    host_feed_mouse_buttons(buttons);
}

void platform_feed_key(uint16_t bios_key) {
    host_feed_key(bios_key);
}

std::string platform_find_file(const char* name) {
    return host_find_file(name);
}

bool platform_save_screenshot(const char* file) {
    // The host returns 0 for success, which becomes true here.
    return host_save_png(file) == 0;
}
