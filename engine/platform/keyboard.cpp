// The keyboard: the engine's own handler, fed one scan code byte at a time by the
// machine, keeps a table of which keys are down; key_wait reads the BIOS queue before
// the handler is installed and the last released key after.
#include <cstdio>

#include "host/host.h"
#include "platform/platform.h"

volatile uint8_t KeyState[256];
volatile uint8_t KeyPressed[256];
volatile uint8_t LastKey = 0;
uint8_t KeyPrefix = 0;
void (*KeyEventHook)(uint8_t code, bool down) = nullptr;

static bool HandlerInstalled = false;

void key_handler(uint8_t scan) {
    if (scan == 0xE0) {
        KeyPrefix = 128;
        return;
    }
    uint8_t code = static_cast<uint8_t>((scan & 0x7F) + KeyPrefix);
    KeyPrefix = 0;
    bool down = (scan & 0x80) == 0;
    if (down) {
        if (KeyState[code] == 0) KeyPressed[code] = 1;
        KeyState[code] = 1;
    } else {
        KeyState[code] = 0;
        LastKey = code;
    }
    if (KeyEventHook != nullptr) KeyEventHook(code, down);
}

int32_t install_key_handler() {
    host_set_scancode_sink(key_handler);
    HandlerInstalled = true;
    return 0;
}

void remove_key_handler() {
    host_set_scancode_sink(nullptr);
    HandlerInstalled = false;
}

bool key_handler_installed() {
    return HandlerInstalled;
}

int32_t key_wait() {
    std::fflush(stdout); // the terminal shows what the screen asks
    if (!HandlerInstalled) {
        for (;;) {
            host_pump();
            if (host_key_available()) return host_key_read() >> 8;
            if (host_quit_requested()) return 1; // a closed window answers Escape
            host_idle();
        }
    }
    for (;;) {
        host_pump();
        if (LastKey == 0 && host_quit_requested()) {
            key_handler(0x01);
            key_handler(0x81);
        }
        uint8_t key = LastKey;
        if (key != 0) {
            LastKey = 0;
            return key;
        }
        host_idle();
    }
}
