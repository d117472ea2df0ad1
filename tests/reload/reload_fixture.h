// The zones of the reload tests and the way they reach the disk: the renderer's scene,
// changed here and there, written to a directory of its own and moved over the files a
// running engine reads, by rename as the project's writers do.
#pragma once

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fixture.h"

namespace reload {

namespace fs = std::filesystem;

// The start the scene is written with (the hall's south-west part).
constexpr int32_t START_X = 128, START_Y = 256, START_HEIGHT = 64;

// What a variant of the scene changes.
struct Variant {
    int32_t HallFloor = 0;      // the hall floor's height
    bool StoneForBrick = false; // the brick texture drawn in the stone's codes
    int32_t StartX = START_X;   // the zone's own start
    int32_t StartY = START_Y;
    bool ExtraTexture = false; // one more texture, T8.TEX, the last (so the sky)
};

inline Scene build_variant(ZoneBuilder& z, const Variant& v) {
    Scene s = build_scene(z);
    if (v.ExtraTexture) brick_texture(z);
    z.floors[static_cast<size_t>(s.hall_floor)].height = F(v.HallFloor);
    if (v.StoneForBrick) {
        for (uint8_t& texel : z.textures[0].pixels)
            texel = texel == CODE_BRICK ? CODE_STONE_A : CODE_STONE_B;
    }
    return s;
}

inline fs::path fresh_dir(const std::string& name) {
    fs::path dir = fs::path(RELOAD_TEST_DIR) / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// The variant's files (KORVANE.ZON, T0.TEX ..., PALETTE.PAL) in dir.
inline bool write_variant(const fs::path& dir, const Variant& v) {
    ZoneBuilder z;
    build_variant(z, v);
    return write_zone_files(z, dir.string(), v.StartX, v.StartY, START_HEIGHT);
}

inline std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline bool write_file_bytes(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

// Bytes put in place as the writers do: a temporary file beside it, renamed over it.
inline bool replace_file(const fs::path& path, const std::string& bytes) {
    fs::path temporary = path.parent_path() / (path.filename().string() + ".new");
    return write_file_bytes(temporary, bytes) && std::rename(temporary.c_str(), path.c_str()) == 0;
}

// The named files of the variant moved over those in dir, each by rename.
inline bool replace_with_variant(const fs::path& dir, const Variant& v,
                                 const std::vector<std::string>& names) {
    fs::path next = dir / "next";
    fs::remove_all(next);
    fs::create_directories(next);
    if (!write_variant(next, v)) return false;
    for (const std::string& name : names)
        if (std::rename((next / name).c_str(), (dir / name).c_str()) != 0) return false;
    return true;
}

} // namespace reload
