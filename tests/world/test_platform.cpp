/*
 * Stands in for the platform layer under the world code, so that tests can run it in their own
 * process and watch what it does. Printed text is collected in a string, memory is cut from one
 * static block, and the mouse answers with values a test has set. test_world_reset returns the
 * shared globals to a known state and empties the heap, so pointers from before it must not be
 * used again. The remaining helpers build texture, palette and zone files in a temporary directory
 * that test_enter_directory makes current.
 */
#include "test_platform.h"

#include <fcntl.h>
#include <ftw.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/platform.h"
#include "world/control.h"
#include "world/world.h"

std::string TestConsole;
TestMouse Mouse;

volatile uint8_t KeyState[256];
volatile uint8_t KeyPressed[256];
volatile uint8_t LastKey;
uint8_t MousePresent = 0;
uint8_t MouseSteering = 0;
int32_t MouseThresholdX = 32;
int32_t MouseThresholdY = 32;
// What heap_alloc may still hand out. It is 0 until test_heap_reset sets it, so earlier requests
// for memory fail.
int32_t HeapFree = 0;

namespace {
constexpr int32_t HEAP_CAPACITY = 16 << 20;
std::vector<uint8_t> Heap(HEAP_CAPACITY);
int32_t HeapNext = 0;
Fixed SineTable[720];
} // namespace

// Clearing the whole block lets tests expect 0 wherever nothing was loaded. bytes may be small to
// provoke a failure but must not exceed HEAP_CAPACITY, since heap_alloc compares only with
// HeapFree.
void test_heap_reset(int32_t bytes) {
    std::memset(Heap.data(), 0, Heap.size());
    HeapNext = 0;
    HeapFree = bytes;
}

void text_print(const char* text) {
    TestConsole += text;
    // Death tests match what the child process wrote to stderr, while tests in this process read
    // TestConsole; hence both.
    std::fputs(text, stderr);
}

void sys_exit(int32_t code) {
    std::fflush(stderr);
    // _Exit runs no atexit handlers, so a death-test child does not remove the shared directory.
    // It need not flush streams either, hence the flush first.
    std::_Exit(code);
}

void* heap_alloc(int32_t bytes) {
    // Sizes round up to 16, so 20 bytes cost 32. A refused request changes nothing, and blocks are
    // given back only by a full reset.
    int32_t size = (bytes + 15) & ~15;
    if (size > HeapFree) return nullptr;
    void* block = Heap.data() + HeapNext;
    HeapNext += size;
    HeapFree -= size;
    return block;
}

int32_t file_open(const char* name, int32_t) {
    return ::open(name, O_RDONLY);
}

int32_t file_read(int32_t handle, void* destination, int32_t count) {
    auto* out = static_cast<uint8_t*>(destination);
    int32_t done = 0;
    // read may deliver less than asked, so it is repeated. End of file and errors both just end
    // the loop, and the caller sees a short count.
    while (done < count) {
        ssize_t got = ::read(handle, out + done, static_cast<size_t>(count - done));
        if (got <= 0) break;
        done += static_cast<int32_t>(got);
    }
    return done;
}

void file_close(int32_t handle) {
    ::close(handle);
}

int32_t read_mouse_position(int32_t* x, int32_t* y) {
    ++Mouse.PositionReads;
    *x = Mouse.Column;
    *y = Mouse.Row;
    return Mouse.Buttons;
}

int32_t read_mouse_motion(int32_t* dx, int32_t* dy) {
    // Reading does not clear the motion: the same values come back until the test changes them.
    ++Mouse.MotionReads;
    *dx = Mouse.MotionX;
    *dy = Mouse.MotionY;
    return Mouse.Buttons;
}

void set_mouse_position(int32_t x, int32_t y) {
    ++Mouse.PositionSets;
    // Kept apart from Column and Row, so a later position read still returns what the test put
    // there.
    Mouse.SetColumn = x;
    Mouse.SetRow = y;
}

void test_world_reset() {
    Textures = nullptr, TextureCount = 0;
    Points = nullptr, PointCount = 0;
    Effects = nullptr, EffectCount = 0;
    Floors = nullptr, FloorCount = 0;
    Walls = nullptr, WallCount = 0;
    Objects = nullptr, ObjectCount = 0;
    ThePlayer = {};
    PaletteBlock = nullptr;
    ForwardBrake = SideBrake = TurnBrake = fixed_div(16 * FIXED_ONE, 12 * FIXED_ONE);
    Gravity = fixed_div(32 * FIXED_ONE, 12 * FIXED_ONE);
    for (int a = 0; a < 360; ++a) {
        double r = a * M_PI / 180.0;
        SineTable[a] = static_cast<Fixed>(std::lround(std::sin(r) * 65536.0));
        SineTable[360 + a] = static_cast<Fixed>(std::lround(std::cos(r) * 65536.0));
    }
    SinCos = SineTable;
    for (auto& k : KeyState) k = 0;
    // Has to follow the loop, which would clear it again.
    KeyState[1] = 0xFF;
    for (auto& k : KeyPressed) k = 0;
    SteeringKeyWasDown = 0;
    MouseTurnProportional = 0;
    MouseTurnRest = 0;
    QuitFlag = 0;
    MousePresent = MouseSteering = 0;
    MouseThresholdX = MouseThresholdY = 32;
    Mouse = {};
    TestConsole.clear();
    // A test that wants less memory must call test_heap_reset after this function.
    test_heap_reset(1 << 20);
}

void test_enter_directory() {
    // Made once per process; later calls only change back into it. It is constructed before the
    // atexit handler is registered, so it still exists when that handler runs.
    static std::string directory;
    if (directory.empty()) {
        char pattern[] = "/tmp/world_tests.XXXXXX";
        const char* made = ::mkdtemp(pattern);
        if (made == nullptr) std::abort();
        directory = made;
        // The process that made it removes it; death-test children end with _Exit.
        static pid_t owner = ::getpid();
        std::atexit([] {
            if (::getpid() != owner) return;
            ::nftw(
                directory.c_str(),
                [](const char* path, const struct stat*, int, struct FTW*) {
                    // FTW_DEPTH visits contents before their directory, which remove could not
                    // delete while full. FTW_PHYS keeps links from being followed.
                    return ::remove(path);
                },
                16, FTW_DEPTH | FTW_PHYS);
        });
    }
    if (::chdir(directory.c_str()) != 0) std::abort();
}

void write_file(const std::string& name, const std::vector<uint8_t>& bytes) {
    std::FILE* f = std::fopen(name.c_str(), "wb");
    if (f == nullptr) std::abort();
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

void write_texture(const std::string& name, int16_t width, int16_t height, uint8_t frames,
                   uint8_t fps, int32_t frames_in_file, int32_t pixel_bytes) {
    TextureHeader h = {};
    std::memcpy(h.Header, "TX3", 4);
    h.Width = width;
    h.Height = height;
    h.Frames = frames;
    h.FPS = fps;
    std::vector<uint8_t> bytes(sizeof h);
    std::memcpy(bytes.data(), &h, sizeof h);
    int32_t frame_size = width * height;
    // A pixel_bytes of 0 or more overrides frames_in_file, which allows files cut off inside a
    // frame or holding a header alone.
    int32_t total = pixel_bytes >= 0 ? pixel_bytes : frame_size * frames_in_file;
    // Each frame is filled with its own number from 1: in an 8 by 4 texture, byte 31 is 1 and byte
    // 32 is 2. A zero or negative size gives no pixels, so the division by zero is never reached.
    for (int32_t i = 0; i < total; ++i) bytes.push_back(static_cast<uint8_t>(i / frame_size + 1));
    write_file(name, bytes);
}

void write_palette(const std::string& name) {
    std::vector<uint8_t> bytes(4864);
    // 251 does not divide 256, so data shifted by 256 bytes shows: byte 256 holds 5, not 0.
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i % 251);
    write_file(name, bytes);
}

// Low byte first; -1 becomes FF FF.
ZoneFile& ZoneFile::w(int32_t word) {
    Bytes.push_back(static_cast<uint8_t>(word & 0xFF));
    Bytes.push_back(static_cast<uint8_t>((word >> 8) & 0xFF));
    return *this;
}

// The field is 16 bytes, padded with zeros. A text of 16 characters or more fills it without a
// terminator.
ZoneFile& ZoneFile::name(const char* text) {
    char field[16] = {};
    std::memcpy(field, text, std::min(std::strlen(text), sizeof field));
    for (char c : field) Bytes.push_back(static_cast<uint8_t>(c));
    return *this;
}

ZoneFile& ZoneFile::player(int16_t x, int16_t y, int16_t height, const char* palette) {
    return w('P').w(0).w(x).w(y).w(height).name(palette);
}

ZoneFile empty_zone() {
    ZoneFile z;
    z.signature().player(4096, 4096, 64);
    for (char tag : {'T', 'V', 'E', 'F', 'W', 'O'}) z.chunk(tag, 0);
    return z;
}

// Turns a text into a pattern that matches it and nothing else, so a death test fails on extra
// output too. The dot in NONE.TEX, for example, is escaped.
std::string exactly(const std::string& text) {
    std::string re = "^";
    for (char c : text) {
        if (std::strchr(".[]()*+?{}|^$\\", c)) re += '\\';
        re += c;
    }
    return re + "$";
}
