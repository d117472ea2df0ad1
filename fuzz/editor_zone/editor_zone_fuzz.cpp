// Feeds arbitrary files to the editor's zone reader. A file that loads must leave tables
// whose counts fit, whose references are none or valid and whose use counts equal the
// references, and it must save and load back to the same zone; a refused file must leave
// the tables untouched.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "model.h"
#include "zone_io.h"

namespace {

std::string Dir;

void check(bool ok) {
    if (!ok) __builtin_trap();
}

void check_ref(int16_t ref, int16_t count) {
    check(ref < count);
}

void check_tables() {
    check(PointCount >= 0 && PointCount <= POINT_CAPACITY);
    for (int16_t c : {TextureCount, FloorCount, WallCount, EffectCount, ObjectCount})
        check(c >= 0 && c <= TABLE_CAPACITY);
    std::vector<int> points(static_cast<size_t>(PointCount));
    std::vector<int> textures(static_cast<size_t>(TextureCount));
    std::vector<int> floors(static_cast<size_t>(FloorCount));
    std::vector<int> effects(static_cast<size_t>(EffectCount));
    auto use = [](std::vector<int>& uses, int16_t ref) {
        if (ref >= 0) ++uses[size_t(ref)];
    };
    for (int i = 0; i < FloorCount; ++i) {
        check_ref(Floors[i].Texture, TextureCount);
        check_ref(Floors[i].Effect, EffectCount);
        use(textures, Floors[i].Texture);
        use(effects, Floors[i].Effect);
    }
    for (int i = 0; i < WallCount; ++i) {
        const Wall& w = Walls[i];
        check(w.Point1 >= 0 && w.Point1 < PointCount && w.Point2 >= 0 && w.Point2 < PointCount);
        check_ref(w.Texture, TextureCount);
        check_ref(w.Effect, EffectCount);
        check_ref(w.TopFloor, FloorCount);
        check_ref(w.BotFloor, FloorCount);
        use(points, w.Point1), use(points, w.Point2), use(textures, w.Texture);
        use(effects, w.Effect), use(floors, w.TopFloor), use(floors, w.BotFloor);
    }
    for (int i = 0; i < ObjectCount; ++i) {
        check(Objects[i].Point >= 0 && Objects[i].Point < PointCount);
        check_ref(Objects[i].Texture, TextureCount);
        use(points, Objects[i].Point), use(textures, Objects[i].Texture);
    }
    for (int i = 0; i < PointCount; ++i) check(Points[i].Uses == points[size_t(i)]);
    for (int i = 0; i < TextureCount; ++i) {
        check(Textures[i].Uses == textures[size_t(i)]);
        check(std::memchr(Textures[i].Name, 0, NAME_SIZE) != nullptr);
    }
    for (int i = 0; i < FloorCount; ++i) check(Floors[i].Uses == floors[size_t(i)]);
    for (int i = 0; i < EffectCount; ++i) check(Effects[i].Uses == effects[size_t(i)]);
    check(std::memchr(PaletteName, 0, NAME_SIZE) != nullptr);
}

std::vector<uint8_t> read_all(const char* path) {
    std::vector<uint8_t> bytes;
    if (std::FILE* f = std::fopen(path, "rb")) {
        int c;
        while ((c = std::fgetc(f)) != EOF) bytes.push_back(uint8_t(c));
        std::fclose(f);
    }
    return bytes;
}

// A small zone in memory before each load, so that refusals have something to keep.
void preload() {
    editor_reset();
    append_texture();
    append_point(0, 0);
    append_point(128, 0);
    append_point(0, 128);
    FloorTemplate.Texture = 0;
    append_floor();
    WallTemplate.TopFloor = 0;
    append_wall(0, 1);
    append_object(2);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (Dir.empty()) {
        Dir = (std::filesystem::temp_directory_path() /
               ("editor-zone-fuzz-" + std::to_string(getpid())))
                  .string();
        std::filesystem::create_directories(Dir);
        std::atexit([] {
            std::error_code error;
            std::filesystem::remove_all(Dir, error);
        });
    }
    const std::string in = Dir + "/IN.ZON", before = Dir + "/BEFORE.ZON",
                      after = Dir + "/AFTER.ZON", one = Dir + "/ONE.ZON", two = Dir + "/TWO.ZON";
    if (std::FILE* f = std::fopen(in.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    preload();
    if (!write_zone_file(before.c_str())) return 0;
    if (!read_zone_file(in.c_str())) {
        check(write_zone_file(after.c_str()));
        check(read_all(before.c_str()) == read_all(after.c_str()));
        return 0;
    }
    check_tables();
    // What loaded saves and loads back to the same file.
    check(write_zone_file(one.c_str()));
    editor_reset();
    check(read_zone_file(one.c_str()));
    check_tables();
    check(write_zone_file(two.c_str()));
    check(read_all(one.c_str()) == read_all(two.c_str()));
    return 0;
}
