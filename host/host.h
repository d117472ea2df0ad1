// The virtual PC: the machine every program of the system runs on.
//
// It offers a screen (80x25 text cells, 320x200 with 256 colours or 640x480 with 16),
// a 256-entry DAC palette of 6-bit values, a keyboard that delivers PC scan codes
// (set 1, E0h before extended keys) and a BIOS-style key queue, a mouse driver,
// one zeroed memory block, DOS-style file lookup, PNG screenshots and frame pacing.
// Two backends: a window (the only place SDL is used) and headless (no display).
// Everything a program can observe is the same in both.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

enum HostBackend : uint8_t { HOST_WINDOW = 0, HOST_HEADLESS = 1 };

// Video modes by their BIOS numbers.
enum HostMode : uint8_t {
    HOST_MODE_TEXT = 0x03,   // 80x25 cells of character + attribute
    HOST_MODE_VGA16 = 0x12,  // 640x480, 16 colours (one index 0..15 per pixel)
    HOST_MODE_VGA256 = 0x13, // 320x200, 256 colours through the DAC
};

struct HostConfig {
    HostBackend Backend = HOST_WINDOW;
    const char* Title = "";  // window title
    int Fps = 12;            // presented frames per second in the window; 0 = unlimited
    bool CaptureMouse = false; // 320x200 mode: take relative motion from a grabbed pointer
};

// Opens the machine. Window backend: when no display can be opened, prints one line on
// stderr (suggesting --headless) and returns -1. Returns 0 on success.
int host_open(const HostConfig& config);
void host_close();
HostBackend host_backend();

// ---- display -------------------------------------------------------------------------
void host_set_mode(HostMode mode);   // clears the screen buffer of the new mode
HostMode host_mode();
uint8_t* host_text_cells();          // 80 * 25 * 2 bytes: character, attribute, row after row
uint8_t* host_pixels();              // width * height indices of the graphics mode
int host_width();                    // of the current mode in pixels (text: 640)
int host_height();                   // (text: 400)
// DAC: entries first..first+count-1 from 3 bytes each (red, green, blue; 0..63).
// Text and 16-colour modes start with the standard 16 colours.
void host_set_dac(int first, int count, const uint8_t* rgb6);
void host_get_dac(uint8_t rgb6[768]);
// A frame is complete: the window shows it (and waits to keep the --fps rate).
// Headless: nothing is shown and nothing waits.
void host_present();

// ---- time and events ----------------------------------------------------------------
// Called by host_idle() before it waits (input scripts apply their next event here).
void host_set_idle_hook(void (*hook)());
// Processes pending window events (keys, mouse, resize, Alt+Enter, F12) without waiting.
void host_pump();
// Nothing new to do: the window waits for the next event for a few milliseconds (never
// burns a core); headless returns at once. Input scripts advance here (see host_script).
void host_idle();
// True once the window was closed by the user (the program should end as with Escape).
bool host_quit_requested();

// ---- keyboard -----------------------------------------------------------------------
// Every scan code byte (E0h prefixes included) is passed to the sink as it arrives,
// in order; this is the program's own keyboard interrupt handler. Null = none installed.
void host_set_scancode_sink(void (*sink)(uint8_t scan));
// BIOS key queue (fed only while no sink is installed, as on the real machine):
// each entry is scan code << 8 | character (character 0 for extended keys; E0h in the
// low byte for grey keys, as the BIOS does).
bool host_key_available();  // never waits, never advances a script
uint16_t host_key_read();   // waits (idling) until a key is there, then removes it
// Feeds one key event as if it came from the keyboard (scripts, tests).
void host_feed_scan(uint8_t scan);
void host_feed_key(uint16_t bios_key); // into the BIOS queue only

// ---- mouse driver -------------------------------------------------------------------
bool host_mouse_present();
void host_mouse_set_present(bool present);   // scripts may declare "no mouse"
// Position in the driver's coordinates: 640x200 in mode 13h, 640x480 in mode 12h.
int host_mouse_read(int* x, int* y);            // returns button bits: 1 left, 2 right, 4 middle
int host_mouse_motion(int* dx, int* dy);        // mickeys since the last call; returns buttons
void host_mouse_set_position(int x, int y);
void host_mouse_show(bool visible);             // the pointer is an overlay, never in host_pixels()
// Feeds mouse input (scripts, tests): relative motion in mickeys, absolute moves, buttons.
void host_feed_mouse_motion(int dx, int dy);
void host_feed_mouse_move(int x, int y);
void host_feed_mouse_buttons(int buttons);

// ---- memory -------------------------------------------------------------------------
// The program's one memory block: bytes bytes, zeroed, valid until host_close.
void* host_memory_block(size_t bytes);

// ---- files --------------------------------------------------------------------------
// DOS names are case-insensitive: returns the path of an existing file that matches
// name (the exact name first, then a case-insensitive match of the last component in
// its directory), or name itself when none exists.
std::string host_find_file(const char* name);

// ---- screenshots --------------------------------------------------------------------
// Writes the current screen (graphics pixels, or the text screen drawn with the font)
// as an 8-bit palette PNG: the program's own indices, each 6-bit DAC value v stored as
// v*4 + v/16. Returns 0 on success, -1 on failure.
int host_save_png(const char* file);
