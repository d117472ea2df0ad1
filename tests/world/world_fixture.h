// The world tests run on the engine's own platform layer over the headless machine. Here:
// the reset before each test, and helpers that make zone, texture and palette files in
// the tests' own working directory.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "world/world.h"

// Records for tests that build the world by hand.
inline Floor floor_at(int32_t height) {
    Floor f = {};
    f.Height = height * FIXED_ONE;
    return f;
}

// ---- the machine and the world ----------------------------------------------------
// A fresh heap (heap_init) with this many bytes free, the rest taken: allocations come in
// 16-byte granules, so it hands out exactly what a heap of this size would.
void test_heap_reset(int32_t bytes);
// What the console printed since the reset (also sent to stderr, where a death test
// reads it).
extern std::string TestConsole;

// A fresh headless machine (text mode, the mouse in the middle with no button and no
// motion) with the console on it; clears the world, the player, the keys (Escape holds
// FFh as after start-up) and the mouse settings; sets the movement constants and the
// sine table; makes a 1 MB heap.
void test_world_reset();

// A regular expression that matches exactly this text, for EXPECT_EXIT.
std::string exactly(const std::string& text);

// ---- files ----------------------------------------------------------------------------
// The tests run in a fresh directory of their own.
void test_enter_directory();
void write_file(const std::string& name, const std::vector<uint8_t>& bytes);
// A texture file: header, then `frames_in_file` frames of width * height bytes, where
// frame f holds the byte f + 1 throughout (or `pixel_bytes` bytes when not -1).
void write_texture(const std::string& name, int16_t width, int16_t height, uint8_t frames,
                   uint8_t fps, int32_t frames_in_file, int32_t pixel_bytes = -1);
void write_palette(const std::string& name); // 4,864 bytes, byte i holds i mod 251

// Zone file bytes, written word by word.
struct ZoneFile {
    std::vector<uint8_t> Bytes;
    ZoneFile& w(int32_t word);
    ZoneFile& name(const char* text); // a 16-byte name field
    ZoneFile& signature() { return w(0x435A); }
    ZoneFile& player(int16_t x, int16_t y, int16_t height, const char* palette = "PALETTE.PAL");
    ZoneFile& chunk(char tag, int16_t count) { return w(tag).w(count); }
};
// The editor's empty zone: signature, 'P' and six empty chunks (52 bytes).
ZoneFile empty_zone();
