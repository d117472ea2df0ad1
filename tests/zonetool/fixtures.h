// Small zones and files built in code for the zonetool tests.
#pragma once

#include "zone.h"
#include "zone_check.h"
#include "zone_read.h"
#include "zone_source.h"
#include "zone_write.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

// Clears all 16 bytes first because good_zone reuses one ZoneTexture: otherwise LAMP.TEX written
// over FLOOR.TEX would read LAMP.TEXX. The terminator is not copied, so text must stay within 15
// characters for the name to end in a zero.
inline void set_name(uint8_t name[16], const char* text) {
    std::memset(name, 0, 16);
    std::memcpy(name, text, std::strlen(text));
}

// Takes an index in words, not bytes, and joins the pair low byte first: word 16 is bytes 32 and
// 33. The caller must make sure both lie inside the vector.
inline uint16_t word_at(const std::vector<uint8_t>& bytes, size_t word) {
    return uint16_t(bytes[2 * word] | bytes[2 * word + 1] << 8);
}

// A zone the checker has nothing to say about (given the files of make_files): a
// square room with a floor, a ceiling, an object, and a sky shaded by the last effect.
inline Zone good_zone() {
    Zone z;
    zone_init(&z);
    z.X = 64;
    z.Y = 64;
    z.Height = 48;
    ZoneTexture t;
    set_name(t.Name, "STONE.TEX");
    z.Textures.push_back(t);
    set_name(t.Name, "FLOOR.TEX");
    z.Textures.push_back(t);
    set_name(t.Name, "LAMP.TEX");
    z.Textures.push_back(t);
    set_name(t.Name, "SKY.TEX");
    z.Textures.push_back(t);
    // Clockwise, so that the walls face into the room.
    z.Points = {{0, 0}, {0, 256}, {256, 256}, {256, 0}};
    ZoneEffect e;
    std::memset(&e, 0, sizeof e);
    e.Flags = EFFECT_FADING;
    e.Params[GROUP_FADING] = 4;
    e.Params[GROUP_FADING + 1] = 4;
    e.Params[GROUP_FADING + 2] = 4;
    z.Effects.push_back(e);
    z.Floors = {{0, 0, 1, -1}, {0, 128, 1, -1}};
    for (int i = 0; i < 4; i++) {
        ZoneWall w = {int16_t(WALL_VISIBLE | WALL_TOPEDGE | WALL_BOTEDGE),
                      int16_t(i),
                      int16_t((i + 1) % 4),
                      128,
                      0,
                      256 << 16,
                      0,
                      -1,
                      1,
                      0};
        z.Walls.push_back(w);
    }
    z.Objects = {{0, 0, 0, 0, 2}};
    return z;
}

inline void write_bytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (bytes.size()) std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

// A texture file: header and frames of pixels (pixel_bytes < 0: all that the header asks).
inline std::vector<uint8_t> tex_bytes(int width, int height, int width2, int frames,
                                      long pixel_bytes = -1, const char* sig = "TX3") {
    // A frame count of 0 still gets one frame of pixels. With 64 x 100 and one frame n is 6400 and
    // the file 6464 bytes; a smaller pixel_bytes makes a file shorter than its header announces.
    long n = pixel_bytes >= 0 ? pixel_bytes : long(width) * height * (frames ? frames : 1);
    std::vector<uint8_t> b(size_t(64 + n), 7);
    std::fill(b.begin(), b.begin() + 64, uint8_t(0));
    std::memcpy(b.data(), sig, std::strlen(sig));
    // Sizes go low byte first: a height of 320 becomes 40h, 01h.
    b[4] = uint8_t(width & 0xFF);
    b[5] = uint8_t((width >> 8) & 0xFF);
    b[6] = uint8_t(height & 0xFF);
    b[7] = uint8_t((height >> 8) & 0xFF);
    b[8] = uint8_t(width2);
    b[10] = uint8_t(frames);
    return b;
}

// A fresh directory holding the palette and the textures good_zone names.
inline std::string make_files(const std::string& tag) {
    std::string dir = (std::filesystem::temp_directory_path() /
                       ("zonetool-test-" + tag + "-" + std::to_string(getpid())))
                          .string();
    // Removes what an earlier run with the same tag and process number left, so stale files cannot
    // change a result.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    write_bytes(dir + "/PALETTE.PAL", std::vector<uint8_t>(4864, 1));
    write_bytes(dir + "/STONE.TEX", tex_bytes(64, 100, 6, 1));
    write_bytes(dir + "/FLOOR.TEX", tex_bytes(64, 64, 6, 1));
    write_bytes(dir + "/LAMP.TEX", tex_bytes(48, 20, 6, 1));
    write_bytes(dir + "/SKY.TEX", tex_bytes(128, 320, 7, 1));
    return dir;
}

inline std::vector<Finding> check(const Zone& z, const std::string& dir) {
    std::vector<Finding> out;
    check_zone(z, nullptr, dir, true, &out);
    return out;
}

// No findings give an empty string, so a test can compare with "" and still show the whole list
// when it fails.
inline std::string all_text(const std::vector<Finding>& findings) {
    std::string s;
    for (const Finding& f : findings) s += f.Subject + ": " + f.Text + "\n";
    return s;
}
