// Any bytes as the engine's zone with its files: the part before the first "--FILE--"
// line is KORVANE.ZON, and each following part is the next file the loader opens
// (textures and the palette, in the order the zone names them). A zone that loads is
// then drawn for a few frames with the player walking, so everything the reader lets
// through must also be safe to animate and draw. Loading either succeeds or ends with
// one of the engine's messages and exit code 1; never anything else.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "../common/engine_harness.h"
#include "core/fixed_math.h"
#include "engine.h"
#include "platform/platform.h"
#include "render/render.h"
#include "world/control.h"
#include "world/world.h"
#include "world/zone_reader.h"

namespace {

Fixed SineTable[720];
bool Verbose = false; // FUZZ_VERBOSE set: say what became of each input

void init_sines() {
    for (int a = 0; a < 360; ++a) {
        double r = a * M_PI / 180.0;
        SineTable[a] = static_cast<Fixed>(std::lround(std::sin(r) * 65536.0));
        SineTable[360 + a] = static_cast<Fixed>(std::lround(std::cos(r) * 65536.0));
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    init_sines();
    Verbose = std::getenv("FUZZ_VERBOSE") != nullptr;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    harness_reset(4 << 20);
    std::vector<std::vector<uint8_t>> parts = harness_split(data, size);
    for (size_t i = 1; i < parts.size(); ++i) memory_disk_queue(parts[i].data(), parts[i].size());
    SinCos = SineTable;
    ForwardBrake = SideBrake = TurnBrake = fixed_div(int_to_fixed(16), int_to_fixed(12));
    Gravity = fixed_div(int_to_fixed(32), int_to_fixed(12));

    int code = setjmp(HarnessExit);
    if (code != 0) {
        // Every refusal is one of the engine's lines and exit code 1.
        if (Verbose)
            std::fprintf(stderr, "refused, code %d: %s\n", code - 1, HarnessConsole.c_str());
        if (code != 2 || HarnessConsole.empty()) __builtin_trap();
        return 0;
    }
    HarnessExitArmed = true;
    read_zone_bytes(parts[0].data(), static_cast<int32_t>(parts[0].size()));
    render_allocate_buffers();
    render_setup_records();
    // Walk forward and turn for a few frames (up arrow, then left arrow held too).
    KeyState[1] = 0xFF;
    uint8_t last = size > 0 ? data[size - 1] : 0;
    for (int frame = 0; frame < 4; ++frame) {
        KeyState[0xC8] = 1;
        if (frame >= 2) KeyState[0xCB] = last & 1;
        player_control();
        render_frame();
    }
    HarnessExitArmed = false;
    if (Verbose)
        std::fprintf(stderr, "loaded and drawn: %d walls, %d textures\n", WallCount, TextureCount);
    return 0;
}
