// The engine's platform layer: the services it once took from DOS, the BIOS, the
// protected-mode host and the VGA, here supplied by the virtual PC (host/).
// Everything else in the engine reaches the machine only through these operations.
#pragma once

#include <cstddef>
#include <cstdint>

// ---- console (80x25 text, echoed to standard output) --------------------------------
void text_init();
void text_clear();
void text_set_colour(int32_t foreground, int32_t background);
void text_set_cursor(int32_t column, int32_t row);
void text_put_char(int32_t character);
void text_print(const char* text);
void text_print_number(int32_t value);
void cursor_restore();
// A line of the machine's own for the terminal (a screenshot's name): on a line of its
// own, after whatever the console left open on standard output.
void text_host_message(const char* line);
// Console state: the text cells, the current BIOS video mode (text output only in mode 3),
// the text cursor and the current attribute.
extern uint8_t* TextWindow; // 80 x 25 cells of character, attribute
extern uint16_t VideoMode;
extern int16_t CursorColumn;
extern int16_t CursorRow;
extern uint8_t TextAttribute;

// ---- memory and exit ----------------------------------------------------------------
extern int32_t HeapFree;
constexpr int32_t HEAP_BYTES = 16 << 20; // the block asked of the machine: 16384K
void heap_init();
void* heap_alloc(int32_t bytes);
void heap_release();
// A place in the heap: everything allocated after it can be given back at once.
struct HeapMark {
    uint8_t* Next;
    int32_t Free;
};
HeapMark heap_mark();
// Gives back everything allocated since the mark and clears it, so that the heap above
// its next free address holds zeros, as a fresh block does.
void heap_reset(HeapMark mark);
// Moves the bytes allocated since `from` down to `to` (an earlier mark), gives back the
// rest and clears it: as if they had been allocated at `to`. Their pointers are the
// caller's to move by the distance, to.Next - from.Next.
void heap_move_down(HeapMark from, HeapMark to);
[[noreturn]] void sys_exit(int32_t code);

// ---- files --------------------------------------------------------------------------
int32_t file_open(const char* name, int32_t mode); // handle > 0, or -1
int32_t file_read(int32_t handle, void* destination, int32_t count);
void file_close(int32_t handle);
// The one read call that file_read issues per chunk (the DOS read): bytes read, or -1 when
// the call fails. Tests replace it to watch the chunks.
extern int32_t (*DosRead)(int32_t handle, uint8_t* buffer, int32_t count);
int32_t dos_read(int32_t handle, uint8_t* buffer, int32_t count); // the default

// ---- video --------------------------------------------------------------------------
extern uint8_t* VgaWindow; // 64,000 bytes of mode 13h (the screen's pixels, core/screen.h)
void set_graphics_mode();
void set_text_mode();
void palette_upload(const uint8_t* palette); // 768 bytes of 6-bit red, green, blue
// A frame is complete: its 64,000 pixel indices (Screen.Width x Screen.Height) go to the
// screen (when the graphics mode is on) and the machine shows them.
void present_frame(const uint8_t* frame);
// Called by present_frame with the screen's 64,000 pixels after the frame is copied
// there and before the machine shows them: what the engine shows over the picture
// (a message). Null = nothing.
extern void (*PresentOverlay)(uint8_t* screen);

// ---- keyboard -----------------------------------------------------------------------
extern volatile uint8_t KeyState[256];
// 1 for a key that went down (from up) since player_control last looked, which clears
// it: a key tapped between two frames is seen in one.
extern volatile uint8_t KeyPressed[256];
extern volatile uint8_t LastKey;
int32_t key_wait();
int32_t install_key_handler();
void remove_key_handler();
void key_handler(uint8_t scan); // the interrupt handler: one scan code byte
extern uint8_t KeyPrefix;       // 128 after an E0h byte, else 0
bool key_handler_installed();
// Called by the handler for every key event it records (input recording); null = none.
extern void (*KeyEventHook)(uint8_t code, bool down);

// ---- mouse --------------------------------------------------------------------------
extern uint8_t MousePresent;
extern uint8_t MouseSteering;
extern int32_t MouseThresholdX;
extern int32_t MouseThresholdY;
int32_t detect_mouse();
int32_t read_mouse_position(int32_t* x, int32_t* y);
int32_t read_mouse_motion(int32_t* dx, int32_t* dy);
void set_mouse_position(int32_t x, int32_t y);
void setup_mouse();

// ---- hooks for a harness (tests, fuzz targets) --------------------------------------
// Each is off (null) in the programs. A harness runs the engine on this layer over the
// headless machine and sets the ones it needs; the engine's logic never touches them.
//
// The console's text: when set, every character the console puts on the text screen
// goes to it as well, and nothing is echoed to standard output.
extern void (*TextCapture)(uint8_t character);
// The end of the program: when set, sys_exit hands it the code once the heap is given
// up, instead of ending the process. A harness that goes on jumps back to itself from
// here (longjmp); when the hook returns, the process ends as usual.
extern void (*ExitHook)(int32_t code);
// A disk in memory in place of the directory. While it is in use, file_open finds files
// only there: by name, case-insensitively as DOS does, or, for a name it does not hold,
// the next file of its queue (for an input that holds a zone and then the files it
// names, whatever the names). The bytes are copied; the handles are the disk's own.
void memory_disk_start(); // in use from now, empty
void memory_disk_stop();  // files come from the directory again
void memory_disk_add(const char* name, const uint8_t* bytes, size_t size);
void memory_disk_queue(const uint8_t* bytes, size_t size);
