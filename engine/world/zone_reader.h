// The zone reader's parse step, apart from the file: builds the world from the bytes
// that read_zone_file has read (only the first ZONE_READ_BYTES count). Like
// read_zone_file it ends the process with its message on every failure and returns 0
// (unless ZoneRefuses is set, below).
#pragma once

#include <cstdint>

constexpr int32_t ZONE_READ_BYTES = 4096;
constexpr int32_t PALETTE_BLOCK_BYTES = 4864;
constexpr int32_t ZONE_NAME_BYTES = 16; // a texture or palette name in the zone
// Every name takes 8 words of the 2,048 a zone holds.
constexpr int32_t ZONE_DATA_NAMES = 256;
constexpr int32_t ZONE_REFUSAL_BYTES = 128;

// A reload's reading: while set, the reader and the loaders end nothing. A failure that
// would end the run (with the same message) makes them return non-zero instead, with
// the message in zone_refusal() and the world's arrays as far as they got. A texture or
// palette file shorter than its header or block is refused too, as a file a writer has
// not finished.
extern bool ZoneRefuses;
// The failure's message: ends the run, or, while ZoneRefuses is set, keeps the first
// message of the read (message, then more) and returns false.
bool zone_fail(const char* message, const char* more = nullptr);
const char* zone_refusal(); // "" when the last read was not refused
void zone_refusal_clear();

int16_t read_zone_bytes(const uint8_t* bytes, int32_t count);

// The directory of the zone file that read_zone_file was given ("" for a name without
// one). The textures and the palette the zone names are looked for there first, then in
// the current directory.
const char* zone_directory();
// Opens a file that the zone names, where zone_directory() says: a handle > 0, or -1.
int32_t open_zone_data(const char* name);
// The names of the files that open_zone_data was asked for since read_zone_file began,
// each once, in the order asked: those the world read from, or up to the one refused.
int32_t zone_data_name_count();
const char* zone_data_name(int32_t index);
