// How a run of the engine ends: the frame count, the exit report and the crash prompt.
#include "core/ending.h"

#include <cstdio>

#include "platform/platform.h"

int32_t FrameCount = 0;

void exit_report() {
    remove_key_handler();
    set_text_mode();
    text_print("Total frames: ");
    text_print_number(FrameCount);
    text_print("\n\nSee you later ... \n");
}

void crash_prompt() {
    // Shown on the console only in text mode; standard error always has it.
    static const char* const lines =
        "Crashing...\nPress ESC to exit or\n ENTER to see what happens.\n";
    text_print("Crashing...\n");
    text_print("Press ESC to exit or\n ENTER to see what happens.\n");
    std::fputs(lines, stderr);
    std::fflush(stderr);
    for (;;) {
        int32_t key = key_wait();
        if (key == 1) {
            exit_report();
            sys_exit(1);
        }
        if (key == 0x1C) return;
    }
}
