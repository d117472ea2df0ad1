/*
 * Puts the engine's platform layer on a headless machine and returns it to a known start before
 * each fuzz input. The first harness_reset opens the machine and sets the hooks; later calls only
 * clear state. A target then adds its files, calls setjmp on HarnessExit and arms it, and from
 * there an engine exit comes back through jump_back.
 */
#include "engine_harness.h"

#include <cstdlib>
#include <cstring>

#include "host/host.h"
#include "platform/platform.h"
#include "world/control.h"
#include "world/world.h"

std::jmp_buf HarnessExit;
bool HarnessExitArmed = false;
std::string HarnessConsole;

namespace {

void keep_text(uint8_t character) {
    HarnessConsole.push_back(static_cast<char>(character));
}

void jump_back(int32_t code) {
    if (!HarnessExitArmed) std::abort();
    // Disarmed before the jump, so the target must arm again for a second exit. Exit code 1
    // reaches setjmp as 2.
    HarnessExitArmed = false;
    std::longjmp(HarnessExit, code + 1);
}

// A wait for a key finds nothing to read: the user presses Escape.
void press_escape() {
    // Bit 7 marks a release: 0x01 presses the key and 0x81 lets it go, so it is not left held.
    host_feed_scan(0x01);
    host_feed_scan(0x81);
}

void open_machine() {
    HostConfig config;
    config.Backend = HOST_HEADLESS;
    config.Program = "fuzz";
    if (host_open(config) != 0) std::abort();
    host_set_idle_hook(press_escape);
    TextCapture = keep_text;
    ExitHook = jump_back;
}

} // namespace

void harness_reset(int32_t heap_bytes) {
    static bool open = false;
    if (!open) open_machine();
    open = true;
    remove_key_handler();
    text_init();
    HarnessConsole.clear();
    // A machine with that much memory (to the next 4K, the steps in which heap_init
    // asks), and what the heap holds beyond heap_bytes taken first.
    host_set_memory_size((static_cast<size_t>(heap_bytes) + 4095) & ~size_t{4095});
    heap_init();
    // Rounded down to 16: heap_bytes 5000 sets 8192 bytes of memory, and what heap_init leaves
    // free above 4992 is taken.
    int32_t spare = HeapFree - (heap_bytes & ~15);
    if (spare > 0) heap_alloc(spare);
    memory_disk_start();
    Textures = nullptr, TextureCount = 0;
    Points = nullptr, PointCount = 0;
    Effects = nullptr, EffectCount = 0;
    Floors = nullptr, FloorCount = 0;
    Walls = nullptr, WallCount = 0;
    Objects = nullptr, ObjectCount = 0;
    ThePlayer = {};
    PaletteBlock = nullptr;
    for (auto& k : KeyState) k = 0;
    for (auto& k : KeyPressed) k = 0;
    SteeringKeyWasDown = 0;
    MouseTurnProportional = 0;
    MouseTurnRest = 0;
}

// Starts with one empty part, so parts[0] exists even for an empty input.
std::vector<std::vector<uint8_t>> harness_split(const uint8_t* data, size_t size) {
    static const char mark[] = "\n--FILE--\n";
    const size_t mark_size = sizeof mark - 1;
    std::vector<std::vector<uint8_t>> parts(1);
    size_t i = 0;
    while (i < size) {
        if (i + mark_size <= size && std::memcmp(data + i, mark, mark_size) == 0) {
            parts.emplace_back();
            i += mark_size;
            continue;
        }
        parts.back().push_back(data[i++]);
    }
    return parts;
}
