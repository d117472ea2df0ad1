// Any bytes as a zone file loaded by the editor over a zone it already holds. A file
// that is refused leaves the model exactly as it was; one that loads leaves a model
// whose counts, references, use counts and names hold, and which saves and loads again
// to the same file, byte for byte.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "model.h"
#include "model_check.h"
#include "zone_io.h"

#include "../common/files.h"

namespace {

int HomeFd = -1; // the fuzzer's own directory; each run happens in Stage
std::string Stage;

// Everything a load may change, as bytes.
struct Snapshot {
    Point P[POINT_CAPACITY];
    Texture T[TABLE_CAPACITY];
    Floor F[TABLE_CAPACITY];
    Wall W[TABLE_CAPACITY];
    Effect E[TABLE_CAPACITY];
    Object O[TABLE_CAPACITY];
    int16_t Counts[6];
    char Palette[NAME_SIZE];
    PlayerStart Start;
};

std::vector<uint8_t> snapshot() {
    static Snapshot s;
    std::memset(&s, 0, sizeof s);
    std::memcpy(s.P, Points, sizeof Points);
    std::memcpy(s.T, Textures, sizeof Textures);
    std::memcpy(s.F, Floors, sizeof Floors);
    std::memcpy(s.W, Walls, sizeof Walls);
    std::memcpy(s.E, Effects, sizeof Effects);
    std::memcpy(s.O, Objects, sizeof Objects);
    const int16_t counts[6] = {PointCount, TextureCount, FloorCount,
                               WallCount,  EffectCount,  ObjectCount};
    std::memcpy(s.Counts, counts, sizeof counts);
    std::memcpy(s.Palette, PaletteName, sizeof PaletteName);
    std::memcpy(&s.Start, &Player, sizeof Player);
    const auto* bytes = reinterpret_cast<const uint8_t*>(&s);
    return std::vector<uint8_t>(bytes, bytes + sizeof s);
}

std::vector<uint8_t> Base; // the zone held before each load

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // A texture named "/dev/stdin" must not wait for the terminal.
    int null = open("/dev/null", O_RDONLY);
    if (null < 0 || dup2(null, 0) < 0) std::abort();
    HomeFd = open(".", O_RDONLY | O_DIRECTORY);
    // Saving flushes every file to disk: a file system in memory keeps the runs fast.
    std::string place = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    std::vector<char> pattern(place.begin(), place.end());
    for (char c : std::string("/editor_zone_fuzz.XXXXXX")) pattern.push_back(c);
    pattern.push_back(0);
    if (HomeFd < 0 || !mkdtemp(pattern.data())) std::abort();
    Stage = pattern.data();
    Base = read_all(FUZZ_BASE_ZONE);
    if (Base.empty() || chdir(pattern.data()) != 0) std::abort();
    // Two of the textures the zones name, one of them shorter than a header.
    std::vector<uint8_t> header(64, 0);
    std::memcpy(header.data(), "TX3", 4);
    header[4] = 64, header[6] = 64;
    write_all("STONE.TEX", header.data(), header.size());
    write_all("brick.tex", "TX3", 3);
    write_all("BASE.ZON", Base.data(), Base.size());
    if (fchdir(HomeFd) != 0) std::abort();
    std::atexit([] {
        for (const char* name :
             {"STONE.TEX", "brick.tex", "BASE.ZON", "IN.ZON", "ONE.ZON", "TWO.ZON"})
            unlink((Stage + "/" + name).c_str());
        rmdir(Stage.c_str());
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (chdir(Stage.c_str()) != 0) std::abort();
    editor_reset();
    if (!read_zone_file("BASE.ZON")) std::abort();
    write_all("IN.ZON", data, size);

    std::vector<uint8_t> before = snapshot();
    if (!read_zone_file("in.zon")) {
        if (snapshot() != before) __builtin_trap(); // refused, yet changed
    } else {
        std::string broken = model_check();
        if (!broken.empty()) {
            std::fprintf(stderr, "after loading: %s\n", broken.c_str());
            __builtin_trap();
        }
        if (!write_zone_file("ONE.ZON")) std::abort();
        editor_reset();
        if (!read_zone_file("ONE.ZON")) __builtin_trap(); // its own file refused
        if (!model_check().empty()) __builtin_trap();
        if (!write_zone_file("TWO.ZON")) std::abort();
        if (read_all("ONE.ZON") != read_all("TWO.ZON")) __builtin_trap();
    }
    if (fchdir(HomeFd) != 0) std::abort();
    return 0;
}
