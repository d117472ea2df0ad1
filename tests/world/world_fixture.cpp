/*
 * Gives the world tests a known starting point and files to read. test_world_reset opens the
 * headless host, hooks the console so that its text lands in TestConsole, puts the engine's
 * globals back to fixed values and ends with a new heap, so a test that wants a smaller heap or
 * other settings must change them afterwards. The file writers take names relative to the working
 * directory, so test_enter_directory has to run before them. ZoneFile builds a zone in memory by
 * chained appends, which a test can pass on as bytes or store with write_file.
 */
#include "world_fixture.h"

#include <ftw.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/host.h"
#include "platform/platform.h"
#include "world/control.h"
#include "world/world.h"

std::string TestConsole;

namespace {
Fixed SineTable[720];

void capture(uint8_t character) {
    TestConsole += static_cast<char>(character);
    std::fputc(character, stderr);
}
} // namespace

void test_heap_reset(int32_t bytes) {
    // A machine with that much memory (to the next 4K, the steps in which heap_init asks),
    // then what the heap holds beyond bytes taken first.
    host_set_memory_size((static_cast<size_t>(bytes) + 4095) & ~size_t{4095});
    heap_init();
    // What is left is rounded down to a granule: a request for 4863 bytes leaves 4848, too few for
    // a 4864-byte palette, where rounding up would let it fit.
    int32_t spare = HeapFree - (bytes & ~15);
    if (spare > 0) heap_alloc(spare);
}

void test_world_reset() {
    HostConfig config;
    config.Backend = HOST_HEADLESS;
    config.Program = "world_tests";
    if (host_open(config) != 0) std::abort();
    host_feed_mouse_buttons(0);
    int x = 0, y = 0;
    host_mouse_read(&x, &y); // takes a press left from the test before
    text_init();
    TextCapture = capture;
    // The arrays lived on the heap that is remade at the end, so they are dropped here and not
    // released one by one.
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
        // Sines fill entries 0 to 359 and cosines 360 to 719. Rounding matters: the double sine of
        // 30 degrees falls just under 0.5, and a plain cast would store 32767 instead of 32768.
        SineTable[a] = static_cast<Fixed>(std::lround(std::sin(r) * 65536.0));
        SineTable[360 + a] = static_cast<Fixed>(std::lround(std::cos(r) * 65536.0));
    }
    SinCos = SineTable;
    for (auto& k : KeyState) k = 0;
    KeyState[1] = 0xFF;
    for (auto& k : KeyPressed) k = 0;
    SteeringKeyWasDown = 0;
    MouseTurnProportional = 0;
    MouseTurnRest = 0;
    QuitFlag = 0;
    MousePresent = MouseSteering = 0;
    MouseThresholdX = MouseThresholdY = 32;
    TestConsole.clear();
    test_heap_reset(1 << 20);
}

void test_enter_directory() {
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
                    // FTW_DEPTH hands over a directory after its contents, so remove finds it
                    // empty; a nonzero result would end the walk.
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
    int32_t total = pixel_bytes >= 0 ? pixel_bytes : frame_size * frames_in_file;
    // Integer division yields the frame number: at 32 x 16 a frame is 512 bytes, so bytes 0 to 511
    // hold 1 and byte 512 starts the 2s.
    for (int32_t i = 0; i < total; ++i) bytes.push_back(static_cast<uint8_t>(i / frame_size + 1));
    write_file(name, bytes);
}

void write_palette(const std::string& name) {
    std::vector<uint8_t> bytes(4864);
    // The pattern does not repeat at 256, so data shifted by that much shows: byte 0 holds 0, byte
    // 256 holds 5.
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i % 251);
    write_file(name, bytes);
}

ZoneFile& ZoneFile::w(int32_t word) {
    // Low byte first, and only the low 16 bits count: -1 becomes FF FF, and 0x435A becomes 5A 43.
    Bytes.push_back(static_cast<uint8_t>(word & 0xFF));
    Bytes.push_back(static_cast<uint8_t>((word >> 8) & 0xFF));
    return *this;
}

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

std::string exactly(const std::string& text) {
    std::string re = "^";
    for (char c : text) {
        if (std::strchr(".[]()*+?{}|^$\\", c)) re += '\\';
        re += c;
    }
    return re + "$";
}
