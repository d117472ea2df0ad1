// Any bytes as a zone saved over a running world (with --watch): the part before the
// first "--FILE--" line is the new KORVANE.ZON, each following part the next file the
// loader opens. The reload either takes the new world, which is then drawn for a few
// frames with the player walking (every address moved with it, or the sanitizers see
// the frames read what is no longer there), or refuses it with one of the engine's
// messages and changes nothing: the same world, player and heap, still drawn. Nothing
// ever ends the run.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "../common/engine_harness.h"
#include "core/fixed_math.h"
#include "engine.h"
#include "live_reload.h"
#include "platform/platform.h"
#include "render/render.h"
#include "world/control.h"
#include "world/world.h"
#include "world/world_swap.h"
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

void put(std::vector<uint8_t>& out, int word) {
    out.push_back(static_cast<uint8_t>(word & 0xFF));
    out.push_back(static_cast<uint8_t>((word >> 8) & 0xFF));
}

void put_name(std::vector<uint8_t>& out, const char* name) {
    for (size_t i = 0; i < 16; ++i) out.push_back(i < std::strlen(name) ? uint8_t(name[i]) : 0);
}

// The world that runs before the save: a square room of one texture.
void add_start_world() {
    std::vector<uint8_t> zone;
    put(zone, 0x435A);
    put(zone, 'P'), put(zone, 0), put(zone, 128), put(zone, 128), put(zone, 64);
    put_name(zone, "START.PAL");
    put(zone, 'T'), put(zone, 1);
    put_name(zone, "START.TEX");
    const int corners[4][2] = {{0, 0}, {0, 256}, {256, 256}, {256, 0}};
    put(zone, 'V'), put(zone, 4);
    for (const auto& c : corners) put(zone, c[0]), put(zone, c[1]);
    put(zone, 'E'), put(zone, 0);
    put(zone, 'F'), put(zone, 2);
    put(zone, 0), put(zone, 0), put(zone, 0), put(zone, -1);
    put(zone, 0), put(zone, 128), put(zone, 0), put(zone, -1);
    put(zone, 'W'), put(zone, 4);
    for (int w = 0; w < 4; ++w) { // clockwise: the room to the right of each wall
        put(zone, 0x0D), put(zone, w), put(zone, (w + 1) % 4), put(zone, 0), put(zone, 0);
        put(zone, 0), put(zone, 256), put(zone, 0), put(zone, -1), put(zone, 1), put(zone, 0);
    }
    put(zone, 'O'), put(zone, 0);
    memory_disk_add("KORVANE.ZON", zone.data(), zone.size());

    std::vector<uint8_t> texture(64 + 64 * 64);
    std::memcpy(texture.data(), "TX3", 4);
    texture[4] = 64, texture[6] = 64, texture[8] = 6, texture[9] = 6, texture[10] = 1;
    for (size_t i = 64; i < texture.size(); ++i) texture[i] = uint8_t(16 + i % 7);
    memory_disk_add("START.TEX", texture.data(), texture.size());
    std::vector<uint8_t> palette(4864);
    for (size_t i = 0; i < palette.size(); ++i) palette[i] = uint8_t(i < 768 ? i % 64 : i);
    memory_disk_add("START.PAL", palette.data(), palette.size());
}

void walk(int frames, uint8_t turn) {
    KeyState[1] = 0xFF;
    for (int frame = 0; frame < frames; ++frame) {
        KeyState[0xC8] = 1;
        if (frame >= 2) KeyState[0xCB] = turn & 1;
        player_control();
        render_frame();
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
    SinCos = SineTable;
    ForwardBrake = SideBrake = TurnBrake = fixed_div(int_to_fixed(16), int_to_fixed(12));
    Gravity = fixed_div(int_to_fixed(32), int_to_fixed(12));
    Setup = EngineSetup{};
    Setup.Watch = true;
    add_start_world();
    int code = setjmp(HarnessExit);
    if (code != 0) __builtin_trap(); // nothing here may end the run
    HarnessExitArmed = true;
    render_allocate_buffers();
    live_reload_begin();
    read_zone_file(Setup.ZoneFile);
    render_setup_records();
    live_reload_loaded();
    const uint8_t turn = size > 0 ? data[size - 1] : 0;
    walk(2, turn);

    // The save: the disk now holds the input's zone and files.
    memory_disk_start();
    std::vector<std::vector<uint8_t>> parts = harness_split(data, size);
    memory_disk_add("KORVANE.ZON", parts[0].data(), parts[0].size());
    for (size_t i = 1; i < parts.size(); ++i) memory_disk_queue(parts[i].data(), parts[i].size());
    const WorldArrays before = world_arrays();
    const Player player = ThePlayer;
    const int32_t heap_free = HeapFree;
    if (live_reload_now()) {
        if (Verbose)
            std::fprintf(stderr, "reloaded: %d walls, %d textures\n", WallCount, TextureCount);
    } else {
        const WorldArrays now = world_arrays();
        if (zone_refusal()[0] == 0 || HeapFree != heap_free || now.Walls != before.Walls ||
            now.WallCount != before.WallCount || now.Textures != before.Textures ||
            now.PaletteBlock != before.PaletteBlock || ThePlayer.X != player.X ||
            ThePlayer.Height != player.Height || ThePlayer.FloorBelow != player.FloorBelow)
            __builtin_trap();
        if (Verbose) std::fprintf(stderr, "refused: %s\n", zone_refusal());
    }
    walk(4, turn);
    HarnessExitArmed = false;
    return 0;
}
