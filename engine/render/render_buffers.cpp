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
Fixed* RaySlopes = nullptr;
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

// The table of 320 x 200 is the program's own; that of any other screen comes from the
// heap after Pix, so that the heap gives 320 x 200 exactly what it always gave.
static Fixed ClassicRaySlopes[SCREEN_CLASSIC_WIDTH];

void render_allocate_buffers() {
    const int32_t rows = Screen.Height, columns = Screen.Width;
    VDraws =
        static_cast<VDraw*>(allocate_or_exit(VDRAW_BYTES, "Cannot allocate memory for VDraws!\n"));
    VLines =
        static_cast<VLine*>(allocate_or_exit(Screen.VLinePool * static_cast<int32_t>(sizeof(VLine)),
                                             "Cannot allocate memory for VLines!\n"));
    for (int32_t i = 0; i < Screen.VLinePool; ++i) VLines[i].Bottom = -1;
    HLines = static_cast<HLine*>(allocate_or_exit(rows * static_cast<int32_t>(sizeof(HLine)),
                                                  "Cannot allocate memory for HLines!\n"));
    for (int32_t i = 0; i < rows; ++i) HLines[i].RunFloor = -1;
    Pix = static_cast<uint8_t*>(
        allocate_or_exit(Screen.pixels(), "Cannot allocate memory for Pix!\n"));
    if (Screen.classic()) {
        RaySlopes = ClassicRaySlopes;
    } else {
        RaySlopes = static_cast<Fixed*>(allocate_or_exit(
            columns * static_cast<int32_t>(sizeof(Fixed)), "Cannot allocate memory for Pix!\n"));
    }
    for (int32_t x = 0; x < columns; ++x)
        RaySlopes[x] = fixed_div(int_to_fixed(Screen.Centre - x), Screen.FocalH);
}

void render_setup_records() {
    const int16_t limit = Screen.ColumnKeyLimit; // 1000 at 320 x 200
    WaitingHead.Key = static_cast<int16_t>(-limit);
    WaitingTail.Key = limit;
    ActiveHead.Key = 0;
    SkyRecord.Key = 16000;
    DeferredHead.Key = static_cast<int16_t>(-limit);
    DeferredTail.Key = limit;

    SkyRecord.Flags = VDRAW_SKY | WALL_VISIBLE;
    SkyRecord.Texture =
        TextureCount > 0 && Textures != nullptr ? &Textures[TextureCount - 1] : nullptr;
    SkyRecord.Effect = EffectCount > 0 && Effects != nullptr ? &Effects[EffectCount - 1] : nullptr;
    SkyRecord.FirstColumn = 0;
    SkyRecord.EndColumn = static_cast<int16_t>(Screen.Width);
    SkyRecord.Depth = 16000 * FIXED_ONE;
    SkyRecord.DepthStep = 0;
    SkyRecord.BotStep = 0;
    SkyRecord.TopStep = 0;
    // One texel a pixel at 320 x 200; N x N pixels a texel at N (draw_column).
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
