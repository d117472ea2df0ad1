// The renderer's buffers and fixed records: allocated and given their start values once,
// at start-up; the limit failure of a frame that needs more than the pools hold.
#include <cstdio>

#include "core/ending.h"
#include "platform/platform.h"
#include "render/render.h"
#include "render/render_state.h"

uint8_t* Pix = nullptr;
VDraw* VDraws = nullptr;
VLine* VLines = nullptr;
HLine* HLines = nullptr;
int32_t VDrawCount = 0;
int32_t VLineCount = 0;
RenderCounts DrawnCounts = {};
const RunListener* DrawnRunListener = nullptr;

VDraw WaitingHead, WaitingTail;
VDraw ActiveHead, SkyRecord;
VDraw DeferredHead, DeferredTail;

static void* allocate_or_exit(int32_t bytes, const char* message) {
    void* block = heap_alloc(bytes);
    if (block == nullptr) {
        text_print(message);
        sys_exit(1);
    }
    return block;
}

void render_allocate_buffers() {
    VDraws =
        static_cast<VDraw*>(allocate_or_exit(VDRAW_BYTES, "Cannot allocate memory for VDraws!\n"));
    VLines =
        static_cast<VLine*>(allocate_or_exit(VLINE_BYTES, "Cannot allocate memory for VLines!\n"));
    for (int32_t i = 0; i < VLINE_POOL; ++i) VLines[i].Bottom = -1;
    HLines =
        static_cast<HLine*>(allocate_or_exit(HLINE_BYTES, "Cannot allocate memory for HLines!\n"));
    for (int32_t i = 0; i < SCREEN_HEIGHT; ++i) HLines[i].RunFloor = -1;
    Pix = static_cast<uint8_t*>(allocate_or_exit(PIX_BYTES, "Cannot allocate memory for Pix!\n"));
}

void render_setup_records() {
    WaitingHead.Key = -1000;
    WaitingTail.Key = 1000;
    ActiveHead.Key = 0;
    SkyRecord.Key = 16000;
    DeferredHead.Key = -1000;
    DeferredTail.Key = 1000;

    SkyRecord.Flags = VDRAW_SKY | WALL_VISIBLE;
    SkyRecord.Texture =
        TextureCount > 0 && Textures != nullptr ? &Textures[TextureCount - 1] : nullptr;
    SkyRecord.Effect = EffectCount > 0 && Effects != nullptr ? &Effects[EffectCount - 1] : nullptr;
    SkyRecord.FirstColumn = 0;
    SkyRecord.EndColumn = SCREEN_WIDTH;
    SkyRecord.Depth = 16000 * FIXED_ONE;
    SkyRecord.DepthStep = 0;
    SkyRecord.BotStep = 0;
    SkyRecord.TopStep = 0;
    SkyRecord.UStep = FIXED_ONE;
    SkyRecord.UStart = 0;
    SkyRecord.VStep = FIXED_ONE;
    lists_reset();
}

void render_limit_failure(const char* message) {
    // The console drops text while the screen is in graphics mode; standard error
    // still tells the user why the program ended.
    std::fputs(message, stderr);
    std::fflush(stderr);
    text_print(message);
    key_wait();
    exit_report();
    sys_exit(1);
}

int64_t render_drawn_pixels() {
    return DrawnCounts.ColumnPixels + DrawnCounts.SpanPixels;
}
