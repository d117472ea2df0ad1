// Placeholder for the renderer until the render module replaces it: the buffers are
// allocated with their real sizes (so the memory figures are right), nothing is drawn
// and Pix (black) is presented. Delete this file when the renderer lands.
#include <cstring>

#include "host/host.h"
#include "platform/platform.h"
#include "render/render.h"

uint8_t* Pix = nullptr;

static uint8_t* VDraws = nullptr;
static int16_t* VLines = nullptr;
static uint8_t* HLines = nullptr;

// Placeholder, replaced by the renderer: VDraws (16,000 bytes), VLines (10,240, every
// bottom row FFFFh), HLines (1,200, every RunFloor none) and Pix (64,000).
void render_allocate_buffers() {
    VDraws = static_cast<uint8_t*>(heap_alloc(16000));
    if (VDraws == nullptr) {
        text_print("Cannot allocate memory for VDraws!\n");
        sys_exit(1);
    }
    VLines = static_cast<int16_t*>(heap_alloc(10240));
    if (VLines == nullptr) {
        text_print("Cannot allocate memory for VLines!\n");
        sys_exit(1);
    }
    for (int i = 0; i < 2560; ++i) VLines[i * 2 + 1] = -1;
    HLines = static_cast<uint8_t*>(heap_alloc(1200));
    if (HLines == nullptr) {
        text_print("Cannot allocate memory for HLines!\n");
        sys_exit(1);
    }
    std::memset(HLines, 0, 1200);
    Pix = static_cast<uint8_t*>(heap_alloc(64000));
    if (Pix == nullptr) {
        text_print("Cannot allocate memory for Pix!\n");
        sys_exit(1);
    }
}

// Placeholder, replaced by the renderer (keys of the fixed records, the sky record).
void render_setup_records() {}

// Placeholder, replaced by the renderer's point transform.
void transform_points() {}

// Placeholder, replaced by the renderer's wall pass: never pushes the player.
int16_t wall_pass(int16_t) {
    return 0;
}

// Placeholder, replaced by the renderer's object pass.
void object_pass() {}

// Placeholder, replaced by the renderer's first column pass.
void first_column_pass(int16_t) {}

// Placeholder, replaced by the renderer's hand-over of masked records.
void hand_over() {}

// Placeholder, replaced by the renderer's second column pass.
void second_column_pass(int16_t) {}

// Placeholder, replaced by the renderer's presentation: Pix to the screen.
void present_frame() {
    std::memcpy(VgaWindow, Pix, 64000);
    host_present();
}
