// The editor's platform: the one file through which the editor reaches the machine
// (host/). Everything above it (input, drawing, files, scripts) calls these instead.
#pragma once

#include <cstdint>
#include <string>

// ---- the machine ---------------------------------------------------------------------
// Opens the machine in a window or headless, in the 640x480 16-colour mode. False when it
// cannot be opened; the machine has then said why in one line.
bool platform_open(bool headless);
// The window's settings on the command line (--scale, --aspect, ...), kept for
// platform_open: 1 used (*i advanced past its value), 0 not one, -1 bad (error says why).
int platform_window_option(int argc, char** argv, int* i, std::string* error);
std::string platform_window_help(); // one line per window setting
// The settings: the config files (zonedit.cfg, the user's then the current directory's;
// when read_files), then the command line's window options over them. False with
// *error "FILE:LINE: what" on a line that cannot be used.
bool platform_load_settings(bool read_files, std::string* error);
// --write-config: every setting at its default, explained, in the user's zonedit.cfg
// (*path); an existing one only when replace.
bool platform_write_settings(bool replace, std::string* path, std::string* error);
// The editor's own setting test-heading (0..359, default 90): the way the player faces
// in test play, in degrees counter-clockwise from east.
int platform_test_heading();
// The setting field-names (default on): the panels show what references refer to.
bool platform_field_names();
// A switch's value: 1 for on, yes, true or 1; 0 for off, no, false or 0; else -1.
int platform_switch_value(const std::string& value);
void platform_close();
bool platform_headless();                       // opened without a window
uint8_t* platform_pixels();                     // 640 x 480 colour indices
const uint8_t* platform_font_glyph(uint8_t ch); // 8 rows of 8 pixels, high bit left

// ---- waiting -------------------------------------------------------------------------
void platform_idle();           // nothing new: let the machine wait (a script advances)
bool platform_quit_requested(); // the window was closed
void platform_clear_quit();     // ... and the editor stays: report the next close again
void platform_set_idle_hook(void (*hook)());

// ---- mouse ---------------------------------------------------------------------------
bool platform_mouse_present();
void platform_mouse_set_present(bool present);
void platform_mouse_show(bool visible);
void platform_mouse_set_position(int x, int y);
int platform_mouse_read(int* x, int* y); // returns the button mask
int platform_mouse_wheel();              // notches since the last call, up positive

// ---- keyboard ------------------------------------------------------------------------
bool platform_key_available();
uint16_t platform_key_read(); // scan code << 8 | character
bool platform_shift_held();   // either Shift key is down now (the BIOS keyboard flags)
bool platform_ctrl_held();    // either Ctrl key is down now

// ---- scripted input ------------------------------------------------------------------
void platform_feed_mouse_move(int x, int y);
void platform_feed_mouse_buttons(int buttons);
void platform_feed_mouse_wheel(int notches);
void platform_feed_key(uint16_t bios_key);

// ---- files ---------------------------------------------------------------------------
// The file a DOS program would open by that name (letter case ignored).
std::string platform_find_file(const char* name);
bool platform_save_screenshot(const char* file); // the screen as a PNG; false on failure
