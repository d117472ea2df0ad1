// The virtual PC: the machine every program of the system runs on.
//
// It offers a screen (80x25 text cells, 320x200 with 256 colours or larger, at the same
// pixel shape, or 640x480 with 16),
// a 256-entry DAC palette of 6-bit values, a keyboard that delivers PC scan codes
// (set 1, E0h before extended keys) and a BIOS-style key queue, a mouse driver,
// one zeroed memory block, DOS-style file lookup, PNG screenshots and frame pacing.
// Three backends: a window (the only place SDL is used), headless (no display), and in
// the browser build (Emscripten) the page's canvas in place of the window. Everything a
// program can observe is the same in all.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// A program asks for HOST_WINDOW or HOST_HEADLESS; the browser build shows its window
// on the page, and host_backend() then says HOST_BROWSER.
enum HostBackend : uint8_t { HOST_WINDOW = 0, HOST_HEADLESS = 1, HOST_BROWSER = 2 };

// Video modes by their BIOS numbers.
enum HostMode : uint8_t {
    HOST_MODE_TEXT = 0x03,   // 80x25 cells of character + attribute
    HOST_MODE_VGA16 = 0x12,  // 640x480, 16 colours (one index 0..15 per pixel)
    HOST_MODE_VGA256 = 0x13, // 320x200 (or HostConfig's size), 256 colours through the DAC
};

constexpr int HOST_TEXT_COLUMNS = 80;
constexpr int HOST_TEXT_ROWS = 25;
// The largest 256-colour screen: 2240 x 800 (560 x 200 four times over).
constexpr int HOST_GRAPHICS_MAX_WIDTH = 2240;
constexpr int HOST_GRAPHICS_MAX_HEIGHT = 800;

// How the window scales the screen: nearest-neighbour filling the window; the largest
// whole multiple that fits, centred; or sharp (whole-multiple prescale, then linear to
// fill, so pixel edges stay within one window pixel).
enum HostScale : uint8_t { HOST_SCALE_NEAREST = 0, HOST_SCALE_INTEGER = 1, HOST_SCALE_SHARP = 2 };
// The screen's shape: 4:3 as on a monitor of the time, or square pixels (320x200 at 16:10).
// At 4:3 a pixel of the 256-colour mode is 1.2 times as tall as wide at every size, as at
// 320x200 on a 4:3 monitor, so a wider screen fills a wider display (560x200 is 21:9).
enum HostAspect : uint8_t { HOST_ASPECT_4_3 = 0, HOST_ASPECT_SQUARE = 1 };

struct HostConfig {
    HostBackend Backend = HOST_WINDOW;
    const char* Title = "";    // window title
    const char* Program = "";  // name for messages ("korvane: ..."); empty: the title
    int Fps = 12;              // presented frames per second in the window; 0 = unlimited
    bool CaptureMouse = false; // 256-colour mode: take relative motion from a grabbed pointer
    // The 256-colour mode's size: 320x200, or any size up to 2240x800 (the engine's
    // higher resolutions and wider screens). The window starts at a multiple of its shape.
    int GraphicsWidth = 320, GraphicsHeight = 200;
    // The window's look; none of these changes what a program observes.
    HostScale Scale = HOST_SCALE_SHARP;
    HostAspect Aspect = HOST_ASPECT_4_3;
    bool Vsync = true;
    bool FullScreen = false;               // start full screen (Alt+Enter toggles)
    int WindowWidth = 0, WindowHeight = 0; // starting size; 0 = a multiple of the screen
    int ShotScale = 1; // screenshots N times larger (aspect-corrected at 4:3 when N > 1)
    std::string ShotDirectory = "."; // where F12 saves (made when missing)
};

// ---- window settings ------------------------------------------------------------------
// The settings every program's window takes, by name: scale, aspect, vsync, fullscreen,
// window, shot-scale, shot-dir. The command line gives them as --NAME VALUE (--fullscreen alone);
// config files as NAME = VALUE. Returns 1 when the setting was applied, 0 when name is
// not a window setting, -1 when the value is bad (error says why, without the name).
int host_window_setting(const char* name, const char* value, HostConfig* config,
                        std::string* error);
bool host_window_setting_is_flag(const char* name); // takes no value on the command line
// The command line's form: argv[*i] is "--NAME"; a value, when it takes one, is the next
// argument (*i is advanced past what was used). Returns 1 when used, 0 when argv[*i] is
// no window option, -1 when it is one but wrong (error: "--NAME needs ...").
int host_window_option(int argc, char** argv, int* i, HostConfig* config, std::string* error);
// One line per setting for --help ("  --scale nearest|integer|sharp  ...\n").
std::string host_window_settings_help();
struct HostSettingInfo {
    const char* Name;
    const char* Values;  // what it takes ("nearest|integer|sharp")
    const char* Default; // its value in a default HostConfig
    const char* Help;    // what it does, one line
};
// The window settings in order; count in *count.
const HostSettingInfo* host_window_settings(int* count);
// Every window setting at its default, each after a comment saying what it does: the
// window's part of a config file.
std::string host_window_settings_text();

// Opens the machine. Window backend: when no display can be opened, prints one line on
// stderr ("<program>: cannot open a window (no display?); try --headless") and returns
// -1. Returns 0 on success. The machine starts in text mode with a cleared screen.
int host_open(const HostConfig& config);
void host_close();
HostBackend host_backend();

// ---- display -------------------------------------------------------------------------
// Clears the screen buffer of the new mode (text: spaces in attribute 07h; graphics:
// index 0) and loads the standard palette (entries 0..15 the 16 standard colours, the
// rest black), as the BIOS does on a mode set. The mouse driver takes the new mode's
// range: pointer hidden, in the middle, motion counters cleared.
void host_set_mode(HostMode mode);
HostMode host_mode();
uint8_t* host_text_cells(); // 80 * 25 * 2 bytes: character, attribute, row after row
uint8_t* host_pixels();     // width * height indices of the graphics mode
int host_width();           // of the current mode in pixels (text: 640)
int host_height();          // (text: 400)
// A pixel's height over its width when the screen is shown at 4:3 (num / den): 6/5 in the
// 256-colour mode at any size and in text mode, 1 in the 16-colour mode.
void host_pixel_shape(int* num, int* den);
// DAC: entries first..first+count-1 from 3 bytes each (red, green, blue; 0..63; higher
// bits are ignored). Entries outside 0..255 are skipped.
// Text and 16-colour modes use entries 0..15 (text attribute: low nibble foreground,
// high nibble background, all 16 background colours, no blinking).
void host_set_dac(int first, int count, const uint8_t* rgb6);
void host_get_dac(uint8_t rgb6[768]);
// A frame is complete: the window shows it, waits to keep the Fps rate (SDL_Delay,
// never spinning) and processes pending events. Headless: nothing is shown and nothing
// waits.
void host_present();
void host_set_fps(int fps); // 0 = unlimited
// The refresh rate of the display that shows the window, in Hz; 0 when it is not known
// (headless, or the display does not say).
int host_display_rate();
// What the screen shows, as indices (text mode drawn with the font, 8x16 cells):
// host_width() * host_height() bytes. The mouse pointer is never part of it.
void host_screen_indices(uint8_t* out);

// ---- font ----------------------------------------------------------------------------
// The system's own 8x8 font: 8 rows for the character, top row first, bit 7 = leftmost
// pixel. Every printable ASCII character 32..126 has a glyph; all others are blank.
const uint8_t* host_font_glyph(uint8_t ch);

// ---- time and events ----------------------------------------------------------------
// Called by host_idle() before it waits (input scripts apply their next event here).
void host_set_idle_hook(void (*hook)());
// Processes pending window events (keys, mouse, resize, close) without waiting. Two keys
// belong to the window and never reach the program: Alt+Enter toggles full screen, F12
// saves SHOTnnnn.PNG (the next free number) in HostConfig::ShotDirectory and prints
// "screenshot SHOTnnnn.PNG" (with the directory before it unless it is ".") through
// host_message.
void host_pump();
// Nothing new to do: calls the idle hook, then the window shows any change of the
// screen and waits for the next event for a few milliseconds (never burns a core);
// headless returns at once after the hook.
void host_idle();
// True once the window was closed by the user (the program should end as with Escape).
bool host_quit_requested();
// The lines the window prints on standard output for the user ("screenshot
// SHOT0001.PNG", without the new line) go to hook instead, for a program that keeps its
// own line on the terminal. Null = printed as they are, each with a new line.
void host_set_message_hook(void (*hook)(const char* line));
void host_message(const char* line); // through the hook
// Seconds host_present has slept so far to keep the frame rate (0 headless).
double host_pacing_seconds();
// The program stays after all (it asked and the user cancelled): the next close of the
// window is reported again.
void host_clear_quit();

// ---- keyboard -----------------------------------------------------------------------
// Every scan code byte (E0h prefixes included) is passed to the sink as it arrives,
// in order; this is the program's own keyboard interrupt handler. Null = none installed.
// Key repeat arrives as repeated make codes, as from a PC keyboard.
void host_set_scancode_sink(void (*sink)(uint8_t scan));
// BIOS key queue (fed only while no sink is installed, as on the real machine): the
// host's BIOS keyboard handler turns make codes into entries scan code << 8 | character,
// with the character from the US layout and the shift, Ctrl, Alt, Caps Lock and Num Lock
// states. Extended and function keys, and Alt with a letter, give character 0 (so a
// console read returns 0 and then the scan code): grey arrows 4800h/4B00h/4D00h/5000h,
// grey Insert/Delete/Home/End/PgUp/PgDn by their plain scan codes; keypad Enter 1C0Dh,
// keypad slash 352Fh, Ctrl+Backspace 0E7Fh, Shift+Tab 0F00h, F1..F10 3Bh..44h,
// F11/F12 85h/86h (with Shift, Ctrl or Alt the BIOS's other function key codes).
bool host_key_available(); // never waits, never advances a script (the window is pumped)
// Waits (idling) until a key is there, then removes it. Returns 0 when the window is
// closed while waiting, or, headless, when no idle hook is installed and nothing waits.
uint16_t host_key_read();
// The BIOS keyboard flags as the BIOS keeps them (bit 0 right Shift, 1 left Shift, 2 Ctrl,
// 3 Alt, 5 Num Lock, 6 Caps Lock held or on now).
int host_shift_flags();
// Feeds one scan code byte as if it came from the keyboard (to the sink, or to the
// BIOS handler and its queue). Scripts and tests.
void host_feed_scan(uint8_t scan);
void host_feed_key(uint16_t bios_key); // into the BIOS queue only
// Key bindings: while a scancode sink is installed, every key event of the user's
// keyboard (never those of host_feed_scan) goes through map, given the key's code (the
// scan code's low seven bits, + 80h for keys sent after E0h) and whether it went down;
// the sink receives the event of the code map returns instead (1..FFh), or nothing
// (any other value). Null = none: every key as it is.
void host_set_key_map(int (*map)(uint8_t code, bool down));
// The BIOS entry a US keyboard gives for a character (scan << 8 | ch: 'a' is 1E61h, 'A'
// 1E41h, Enter 0D is 1C0Dh, Ctrl+letter codes 01..1A), or 0 when no key types it.
uint16_t host_char_key(uint8_t ch);

// ---- mouse driver -------------------------------------------------------------------
bool host_mouse_present();
void host_mouse_set_present(bool present); // scripts may declare "no mouse"
// Position in the driver's coordinates: 640x200 in mode 13h (x is twice the pixel
// column, as a DOS driver reports it; on a larger screen the same range spans it, each
// unit 1/640 of the width and 1/200 of the height), 640x480 in mode 12h, 640x200 in text mode
// (8 units per cell). One mickey is one driver unit horizontally and vertically: motion
// counters grow by exactly the distance the position would move (before clamping).
// Buttons: bits 1 left, 2 right, 4 middle. A button pressed since the last reading counts
// as down in this one even if it is up again, so no click is lost between two reads.
int host_mouse_read(int* x, int* y);
int host_mouse_motion(int* dx, int* dy);    // mickeys since the last call; returns buttons
void host_mouse_set_position(int x, int y); // clamped to the range; no mickeys
void host_mouse_show(bool visible);         // the pointer is an overlay, never in host_pixels()
// In the 256-colour mode, while on and the window has the focus, the window grabs the pointer
// and reports relative motion (one mickey per unit of relative pointer motion, about a
// desktop pixel). Starts as HostConfig::CaptureMouse.
void host_set_capture_mouse(bool on);
// Feeds mouse input (scripts, tests): relative motion in mickeys, absolute moves in
// driver coordinates (counted as motion too), buttons.
void host_feed_mouse_motion(int dx, int dy);
void host_feed_mouse_move(int x, int y);
void host_feed_mouse_buttons(int buttons);
// The wheel: notches turned since the last call (away from the user positive), and
// notches fed by scripts and tests.
int host_mouse_wheel();
void host_feed_mouse_wheel(int notches);
// Tests of the window's own event handling: a left-button press or release, or a motion,
// queued at window position (x, y) as the desktop would deliver it; the next pump takes it.
enum HostDesktopMouse : uint8_t { HOST_DESKTOP_PRESS, HOST_DESKTOP_RELEASE, HOST_DESKTOP_MOTION };
void host_window_queue_mouse(HostDesktopMouse event, int x, int y);
// Every change the driver takes from its inputs (the user's mouse and the feeds above),
// in order, for observers such as an input recorder: motion in mickeys, with Clamped set
// when the position stopped at the edge of the range on the way (the same motion fed
// from another position would end elsewhere), or new buttons (ButtonsChanged). Held is
// the buttons after the change. Null = none. Reading the driver reports nothing.
struct HostMouseInput {
    bool ButtonsChanged;
    int DX, DY;
    bool Clamped;
    int Held;
};
void host_set_mouse_input_hook(void (*hook)(const HostMouseInput& input));
// The buttons held and those pressed since the last reading, without taking the latter.
void host_mouse_peek_buttons(int* held, int* latched);
// The user's mouse: its relative motion (pointer grab) times sensitivity (> 0; fractions
// of a mickey are kept for the next motion), the vertical turned round when invert_y.
// Feeds and absolute pointer positions are not changed. Default 1, false.
void host_set_mouse_device(double sensitivity, bool invert_y);

// ---- memory -------------------------------------------------------------------------
// The program's one memory block: bytes bytes, zeroed, valid until host_close (or the
// next call, which replaces it). Null when the machine has not that much memory.
void* host_memory_block(size_t bytes);
// A machine with less memory (tests, fuzz targets): from now on host_memory_block gives
// no block larger than bytes. 0, as at the start, takes back the bound.
void host_set_memory_size(size_t bytes);

// ---- files --------------------------------------------------------------------------
// DOS names are case-insensitive: returns the path of an existing file that matches
// name (the exact name first, then a case-insensitive match of the last component in
// its directory; of several matches the first in byte order), or name itself when none
// exists.
std::string host_find_file(const char* name);

// ---- screenshots --------------------------------------------------------------------
// Writes the current screen (graphics pixels, or the text screen drawn with the font)
// as an 8-bit palette PNG: the program's own indices, each 6-bit DAC value v stored as
// v*4 + v/16, at the screen's own size (with HostConfig::ShotScale N above 1, N times
// as wide and, at 4:3, as tall as the pixel shape makes it). Returns 0 on success, -1 on
// failure (an existing file is then untouched).
int host_save_png(const char* file);
// The same for any index picture of width x height with a 256-entry 6-bit palette.
int host_write_png(const char* file, const uint8_t* indices, int width, int height,
                   const uint8_t rgb6[768]);
