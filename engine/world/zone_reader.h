// The zone reader's parse step, apart from the file: builds the world from the bytes
// that read_zone_file has read (only the first ZONE_READ_BYTES count). Like
// read_zone_file it ends the process with its message on every failure and returns 0.
#pragma once

#include <cstdint>

constexpr int32_t ZONE_READ_BYTES = 4096;
constexpr int32_t PALETTE_BLOCK_BYTES = 4864;

int16_t read_zone_bytes(const uint8_t* bytes, int32_t count);

// The directory of the zone file that read_zone_file was given ("" for a name without
// one). The textures and the palette the zone names are looked for there first, then in
// the current directory.
const char* zone_directory();
// Opens a file that the zone names, where zone_directory() says: a handle > 0, or -1.
int32_t open_zone_data(const char* name);
