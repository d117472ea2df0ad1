/*
 * Supplies the tables and small operations on a Zone that its users share. The tables are indexed
 * by ChunkKind or RecordKind, so their order must follow those enums. zone_init fills a zone in
 * place, while zone_count gives the bound that an index reference of a kind must stay below.
 */
#include "zone.h"

#include <cmath>
#include <cstdio>
#include <cstring>

const char ChunkTags[CHUNK_COUNT] = {'P', 'T', 'V', 'E', 'F', 'W', 'O'};
const int ChunkRecordWords[CHUNK_COUNT] = {13, 8, 2, 22, 4, 11, 5};
const char* const KindNames[KIND_COUNT] = {"texture", "point", "effect", "floor", "wall", "object"};
const int EditorCapacity[KIND_COUNT] = {50, 100, 50, 50, 50, 50};

void zone_init(Zone* zone) {
    for (bool& has : zone->HasChunk) has = true;
    zone->Reserved = 0;
    zone->X = 4096;
    zone->Y = 4096;
    zone->Height = 64;
    std::memset(zone->PaletteName, 0, sizeof zone->PaletteName);
    // Copies 11 characters without a terminator; the zeros set just before end the name.
    std::memcpy(zone->PaletteName, "PALETTE.PAL", 11);
    zone->Textures.clear();
    zone->Points.clear();
    zone->Effects.clear();
    zone->Floors.clear();
    zone->Walls.clear();
    zone->Objects.clear();
}

int zone_count(const Zone& zone, RecordKind kind) {
    switch (kind) {
    case KIND_TEXTURE:
        return int(zone.Textures.size());
    case KIND_POINT:
        return int(zone.Points.size());
    case KIND_EFFECT:
        return int(zone.Effects.size());
    case KIND_FLOOR:
        return int(zone.Floors.size());
    case KIND_WALL:
        return int(zone.Walls.size());
    case KIND_OBJECT:
        return int(zone.Objects.size());
    default:
        return 0;
    }
}

std::string name_text(const uint8_t name[16]) {
    size_t n = 0;
    while (n < 16 && name[n] != 0) n++;
    return std::string(reinterpret_cast<const char*>(name), n);
}

bool name_terminated(const uint8_t name[16]) {
    return std::memchr(name, 0, 16) != nullptr;
}

bool wall_length(int x1, int y1, int x2, int y2, int32_t* length) {
    double dx = double(x2) - double(x1), dy = double(y2) - double(y1);
    // From (0, 0) to (3, 4) this is 5 * 65536 = 327680. A distance of 32768 or more does not fit,
    // and length is then left untouched.
    double scaled = std::trunc(std::sqrt(dx * dx + dy * dy) * 65536.0);
    if (scaled > 2147483647.0) return false;
    *length = int32_t(scaled);
    return true;
}

std::string fixed_text(int32_t value) {
    // Widened first, because the lowest 32-bit value has no positive counterpart in 32 bits.
    int64_t v = value;
    bool negative = v < 0;
    uint64_t a = uint64_t(negative ? -v : v);
    uint64_t whole = a >> 16;
    // Six digits are enough, since one unit is about 0.000015 and the rounding error at most
    // 0.0000005. For 98304 the low half 32768 gives 500000, printed as "1.5".
    uint64_t frac = ((a & 0xFFFF) * 1000000 + 32768) / 65536;
    if (frac == 1000000) whole++, frac = 0;
    std::string out = (negative ? "-" : "") + std::to_string(whole);
    if (frac != 0) {
        char digits[16];
        std::snprintf(digits, sizeof digits, ".%06u", unsigned(frac));
        std::string d = digits;
        while (d.back() == '0') d.pop_back();
        out += d;
    }
    return out;
}
