// Any bytes as MATH.TBL: the table loads (a short file leaves the rest of the table as
// the heap held it), and the engine then walks and turns through a small room drawn
// with it for a few frames. Whatever the sines are, nothing may crash or read outside
// the engine's buffers.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "../common/engine_harness.h"
#include "core/fixed_math.h"
#include "engine.h"
#include "platform/platform.h"
#include "render/render.h"
#include "world/control.h"
#include "world/world.h"

namespace {

std::vector<uint8_t> Zone, Wood, Palette;
bool Verbose = false; // FUZZ_VERBOSE set: how much of each frame was drawn

void word(std::vector<uint8_t>& out, int32_t w) {
    out.push_back(static_cast<uint8_t>(w & 0xFF));
    out.push_back(static_cast<uint8_t>((w >> 8) & 0xFF));
}
void name(std::vector<uint8_t>& out, const char* text) {
    for (int i = 0; i < 16; ++i) {
        out.push_back(static_cast<uint8_t>(*text));
        if (*text) ++text;
    }
}

// A 256-unit square room with a floor, a ceiling, a see-through wall across it and a
// figure, all with one 16 x 16 texture.
void make_room() {
    std::vector<uint8_t>& z = Zone;
    word(z, 0x435A);
    word(z, 'P'), word(z, 0), word(z, 64), word(z, 64), word(z, 40), name(z, "PALETTE.PAL");
    word(z, 'T'), word(z, 1), name(z, "WOOD.TEX");
    const int16_t corner[7][2] = {{0, 0},   {256, 0},   {256, 256}, {0, 256},
                                  {128, 0}, {128, 256}, {200, 128}};
    word(z, 'V'), word(z, 7);
    for (const auto& p : corner) word(z, p[0]), word(z, p[1]);
    word(z, 'E'), word(z, 0);
    word(z, 'F'), word(z, 2);
    word(z, 1), word(z, 0), word(z, 0), word(z, -1);   // floor at 0
    word(z, 1), word(z, 128), word(z, 0), word(z, -1); // ceiling at 128
    word(z, 'W'), word(z, 5);
    auto wall = [&](int flags, int a, int b, int length) {
        word(z, flags), word(z, a), word(z, b), word(z, 128), word(z, 0);
        word(z, 0), word(z, length), word(z, 0), word(z, -1), word(z, 1), word(z, 0);
    };
    for (int i = 0; i < 4; ++i) wall(0x01 | 0x04 | 0x08, i, (i + 1) % 4, 256);
    wall(0x01 | 0x02 | 0x04 | 0x08, 4, 5, 256);
    word(z, 'O'), word(z, 1), word(z, 0), word(z, 6), word(z, 0), word(z, 0), word(z, 0);

    Wood.assign(64, 0);
    Wood[0] = 'T', Wood[1] = 'X', Wood[2] = '3';
    Wood[4] = 16, Wood[6] = 16, Wood[8] = 4, Wood[9] = 4, Wood[10] = 1;
    for (int i = 0; i < 256; ++i) Wood.push_back(static_cast<uint8_t>(i % 7 == 0 ? 0 : 16 + i));
    Palette.assign(4864, 0);
    for (size_t i = 0; i < Palette.size(); ++i) Palette[i] = static_cast<uint8_t>(i * 7);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    make_room();
    Verbose = std::getenv("FUZZ_VERBOSE") != nullptr;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    harness_reset(1 << 20);
    memory_disk_add("MATH.TBL", data, size);
    memory_disk_add("KORVANE.ZON", Zone.data(), Zone.size());
    memory_disk_add("WOOD.TEX", Wood.data(), Wood.size());
    memory_disk_add("PALETTE.PAL", Palette.data(), Palette.size());
    ForwardBrake = SideBrake = TurnBrake = fixed_div(int_to_fixed(16), int_to_fixed(12));
    Gravity = fixed_div(int_to_fixed(32), int_to_fixed(12));

    int code = setjmp(HarnessExit);
    if (code != 0) {
        // The room itself is sound: only the list guard may end a run, with code 1.
        if (code != 2) __builtin_trap();
        return 0;
    }
    HarnessExitArmed = true;
    if (load_math_table("MATH.TBL") != 0 || read_zone_file("KORVANE.ZON") != 0) __builtin_trap();
    render_allocate_buffers();
    render_setup_records();
    KeyState[1] = 0xFF;
    // Forward, then turning left, then right while looking up: every angle's sines are
    // used within a few dozen frames of turning, but a few frames keep it fast.
    for (int frame = 0; frame < 6; ++frame) {
        KeyState[0xC8] = 1;
        KeyState[0xCB] = frame >= 2 && frame < 4;
        KeyState[0xCD] = frame >= 4;
        KeyState[0x11] = frame >= 4; // W tilts the view
        player_control();
        render_frame();
    }
    HarnessExitArmed = false;
    if (Verbose) {
        int drawn = 0;
        for (int i = 0; i < 64000; ++i) drawn += Pix[i] != 0;
        std::fprintf(stderr, "drawn: %d of 64000 pixels not 0, player at %d,%d\n", drawn,
                     ThePlayer.X >> 16, ThePlayer.Y >> 16);
    }
    return 0;
}
