/*
 * Replaces the platform layer with services over memory, so that the engine's readers can run with
 * no machine behind them. stage_reset comes first and clears what the last input left; the target
 * then hands in files, arms StageExit and calls the engine. Opens and reads are served from those
 * files, allocations from one fixed block, and printed text collects in StageConsole. The screen,
 * mouse, session and reload calls do nothing or return constants.
 */
#include "engine_stage.h"

#include <strings.h>

#include <cstdlib>
#include <cstring>

#include "bindings.h"
#include "core/fixed_math.h"
#include "engine.h"
#include "live_reload.h"
#include "platform/platform.h"
#include "session.h"
#include "world/world.h"

std::jmp_buf StageExit;
bool StageExitArmed = false;
std::string StageConsole;

volatile uint8_t KeyState[256];
volatile uint8_t KeyPressed[256];
volatile uint8_t LastKey;
uint8_t KeyPrefix = 0;
uint8_t MousePresent = 0;
uint8_t MouseSteering = 0;
int32_t MouseThresholdX = 32;
int32_t MouseThresholdY = 32;
// Falls as HeapNext rises. Their sum stays at the limit stage_reset set, at most HEAP_CAPACITY,
// which keeps blocks inside Heap.
int32_t HeapFree = 0;
uint8_t* VgaWindow = nullptr;
uint8_t* TextWindow = nullptr;
uint16_t VideoMode = 3;
int16_t CursorColumn = 0;
int16_t CursorRow = 0;
uint8_t TextAttribute = 7;
void (*KeyEventHook)(uint8_t, bool) = nullptr;

namespace {

constexpr int32_t HEAP_CAPACITY = 16 << 20;
std::vector<uint8_t> Heap(HEAP_CAPACITY);
int32_t HeapNext = 0;
uint8_t Vga[64000];

// An open file borrows its bytes from Files or Anonymous, so those elements must not move while it
// is in use. File is null once closed.
struct OpenFile {
    const StageFile* File;
    size_t Pos;
};
std::vector<StageFile> Files;
std::vector<StageFile> Anonymous;
size_t NextAnonymous = 0;
std::vector<OpenFile> Open;

} // namespace

void stage_reset(int32_t heap_bytes) {
    // Only the part handed out since the last reset is zeroed; blocks come from below HeapNext, so
    // the rest is still zero. This must run before HeapNext is cleared.
    std::memset(Heap.data(), 0, static_cast<size_t>(HeapNext));
    HeapNext = 0;
    HeapFree = heap_bytes < HEAP_CAPACITY ? heap_bytes : HEAP_CAPACITY;
    Files.clear();
    Anonymous.clear();
    NextAnonymous = 0;
    Open.clear();
    // Room for 64 files each, so adding one after an open does not move the elements that OpenFile
    // points to. Beyond 64 the vector would reallocate.
    Files.reserve(64);
    Anonymous.reserve(64);
    StageConsole.clear();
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
    VgaWindow = Vga;
}

void stage_add_file(const std::string& name, const uint8_t* bytes, size_t size) {
    Files.push_back({name, std::vector<uint8_t>(bytes, bytes + size)});
}

void stage_add_anonymous(const uint8_t* bytes, size_t size) {
    Anonymous.push_back({"", std::vector<uint8_t>(bytes, bytes + size)});
}

// The mark is 10 bytes, both newlines included. "A", the mark and "B" make 12 bytes: the match at
// offset 1 skips to 11, giving the parts "A" and "B".
std::vector<std::vector<uint8_t>> stage_split(const uint8_t* data, size_t size) {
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

// ---- the platform layer ---------------------------------------------------------------

void text_init() {}
void text_clear() {}
void text_set_colour(int32_t, int32_t) {}
void text_set_cursor(int32_t, int32_t) {}
void text_put_char(int32_t character) {
    StageConsole.push_back(static_cast<char>(character));
}
void text_print(const char* text) {
    StageConsole += text;
}
void text_print_number(int32_t value) {
    StageConsole += std::to_string(value);
}
void cursor_restore() {}

// Empty because stage_reset has already set up the heap; calling it does not give blocks back.
void heap_init() {}
void* heap_alloc(int32_t bytes) {
    if (bytes < 0) return nullptr;
    // Rounds up to 16, so 20 bytes take 32. The sum is 64-bit because a count near the int32_t
    // limit would overflow.
    int64_t size = (static_cast<int64_t>(bytes) + 15) & ~int64_t{15};
    if (size > HeapFree) return nullptr;
    void* block = Heap.data() + HeapNext;
    HeapNext += static_cast<int32_t>(size);
    HeapFree -= static_cast<int32_t>(size);
    return block;
}
void heap_release() {}

void sys_exit(int32_t code) {
    if (!StageExitArmed) std::abort(); // an exit outside a stage run is the harness's fault
    StageExitArmed = false;
    std::longjmp(StageExit, code + 1);
}

// A name match wins, the first one if names repeat. Otherwise the next anonymous file is used up,
// whatever name was asked for. The first handle is 5 (size 1 plus 4), and file_read and file_close
// subtract 5 to find the slot.
int32_t file_open(const char* name, int32_t) {
    const StageFile* found = nullptr;
    for (const StageFile& f : Files)
        if (strcasecmp(f.Name.c_str(), name) == 0) {
            found = &f;
            break;
        }
    if (found == nullptr && NextAnonymous < Anonymous.size()) found = &Anonymous[NextAnonymous++];
    if (found == nullptr) return -1;
    Open.push_back({found, 0});
    return static_cast<int32_t>(Open.size()) + 4;
}

int32_t file_read(int32_t handle, void* destination, int32_t count) {
    size_t index = static_cast<size_t>(handle - 5);
    if (handle < 5 || index >= Open.size() || Open[index].File == nullptr || count <= 0) return 0;
    OpenFile& f = Open[index];
    // Pos never passes the size, so this cannot wrap. Reading 64 bytes at a time from a 100-byte
    // file gives 64, 36, then 0.
    size_t left = f.File->Bytes.size() - f.Pos;
    size_t n = static_cast<size_t>(count) < left ? static_cast<size_t>(count) : left;
    if (n > 0) std::memcpy(destination, f.File->Bytes.data() + f.Pos, n);
    f.Pos += n;
    return static_cast<int32_t>(n);
}

void file_close(int32_t handle) {
    size_t index = static_cast<size_t>(handle - 5);
    // The slot stays in Open, so other handles keep their index and a closed one is not reused;
    // reads on it return 0.
    if (handle >= 5 && index < Open.size()) Open[index].File = nullptr;
}

void set_graphics_mode() {}
void set_text_mode() {}
void palette_upload(const uint8_t*) {}

// Answers at once, so a prompt cannot hang a run.
int32_t key_wait() {
    return 1; // Escape
}
int32_t install_key_handler() {
    return 0;
}
void remove_key_handler() {}
void key_handler(uint8_t) {}
// False even after install_key_handler, which installs nothing: a target presses keys by writing
// KeyState itself.
bool key_handler_installed() {
    return false;
}

int32_t detect_mouse() {
    return 0;
}
// Position and motion are constants, so the mouse adds no variation between runs of one input.
int32_t read_mouse_position(int32_t* x, int32_t* y) {
    *x = 320;
    *y = 100;
    return 0;
}
int32_t read_mouse_motion(int32_t* dx, int32_t* dy) {
    *dx = *dy = 0;
    return 0;
}
void set_mouse_position(int32_t, int32_t) {}
void setup_mouse() {}

// ---- what runs around the frame loop: nothing on the stage --------------------------
void session_start(const SessionConfig&) {}
void session_prompt_answered(int32_t) {}
void session_before_pass(int32_t) {}
void session_after_frame(int32_t) {}
void session_after_picture(int32_t, int32_t) {}
void session_idle() {}
// Live reload is never switched on here.
void live_reload_begin() {}
void live_reload_loaded() {}
void live_reload_between_steps() {}
int32_t show_key_help() {
    return 1;
}

// The engine hands its frame to the machine here; the stage has no screen.
void present_frame(const uint8_t*) {}
