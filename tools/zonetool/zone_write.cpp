/*
 * Turns a zone in memory into the bytes of a zone file and saves such bytes to disk. zone_bytes
 * appends each part in file order to one vector through three small helpers, which fix the byte
 * order. Nothing is checked on the way, so the zone must already be valid; saving is a separate
 * call that reports failure as text.
 */
#include "zone_write.h"

#include <cstring>

#include "common/safe_file.h"

namespace {

// Appends the low 16 bits, low byte first: -2 becomes 0xFFFE and is stored as FE FF.
void put(std::vector<uint8_t>* out, int value) {
    uint16_t w = uint16_t(value);
    out->push_back(uint8_t(w & 0xFF));
    out->push_back(uint8_t(w >> 8));
}

void put_name(std::vector<uint8_t>* out, const uint8_t name[16]) {
    out->insert(out->end(), name, name + 16);
}

// Low word first, so 0x00018000 is stored as 00 80 01 00.
void put_long(std::vector<uint8_t>* out, uint32_t value) {
    put(out, int(value & 0xFFFF));
    put(out, int(value >> 16));
}

} // namespace

std::vector<uint8_t> zone_bytes(const Zone& zone) {
    std::vector<uint8_t> out;
    put(&out, ZONE_SIGNATURE);
    put(&out, 'P');
    put(&out, 0);
    put(&out, zone.X);
    put(&out, zone.Y);
    put(&out, zone.Height);
    put_name(&out, zone.PaletteName);
    put(&out, 'T');
    // A count has only 16 bits here and a larger size would lose its upper part; parse_zone_source
    // stops at 32767 records of a kind.
    put(&out, int(zone.Textures.size()));
    for (const ZoneTexture& t : zone.Textures) put_name(&out, t.Name);
    put(&out, 'V');
    put(&out, int(zone.Points.size()));
    for (const ZonePoint& p : zone.Points) {
        put(&out, p.X);
        put(&out, p.Y);
    }
    put(&out, 'E');
    put(&out, int(zone.Effects.size()));
    for (const ZoneEffect& e : zone.Effects) {
        put_long(&out, e.Flags);
        for (int16_t p : e.Params) put(&out, p);
    }
    put(&out, 'F');
    put(&out, int(zone.Floors.size()));
    for (const ZoneFloor& f : zone.Floors) {
        put(&out, f.Flags);
        put(&out, f.Height);
        put(&out, f.Texture);
        put(&out, f.Effect);
    }
    put(&out, 'W');
    put(&out, int(zone.Walls.size()));
    for (const ZoneWall& w : zone.Walls) {
        put(&out, w.Flags);
        put(&out, w.Point1);
        put(&out, w.Point2);
        put(&out, w.Top);
        put(&out, w.Bot);
        put_long(&out, uint32_t(w.Length));
        put(&out, w.Texture);
        put(&out, w.Effect);
        put(&out, w.TopFloor);
        put(&out, w.BotFloor);
    }
    put(&out, 'O');
    put(&out, int(zone.Objects.size()));
    for (const ZoneObject& o : zone.Objects) {
        put(&out, o.Spare);
        put(&out, o.Point);
        put(&out, o.Height);
        put(&out, o.Angle);
        put(&out, o.Texture);
    }
    return out;
}

bool write_file_safely(const std::string& path, const std::vector<uint8_t>& bytes,
                       std::string* error) {
    int why = 0;
    if (safe_write_file(path, bytes.data(), bytes.size(), &why)) return true;
    *error = "cannot write " + path + ": " + std::strerror(why);
    return false;
}
