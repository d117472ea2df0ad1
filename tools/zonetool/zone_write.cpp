/*
 * Turns a zone into the bytes of its file, and puts bytes on disk in one step. zone_bytes builds
 * the whole file in memory from 16-bit words and raw names, appended to one vector by small
 * helpers. write_file_safely knows nothing of zones and takes finished bytes, so the caller joins
 * the two.
 */
#include "zone_write.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Keeps the low 16 bits, low byte first: -1 gives FF FF and 'T' gives 54 00.
void put(std::vector<uint8_t>* out, int value) {
    uint16_t w = uint16_t(value);
    out->push_back(uint8_t(w & 0xFF));
    out->push_back(uint8_t(w >> 8));
}

void put_name(std::vector<uint8_t>* out, const uint8_t name[16]) {
    out->insert(out->end(), name, name + 16);
}

// Low word first: a Length of 1.5 is 0x00018000 and gives 00 80 01 00.
void put_long(std::vector<uint8_t>* out, uint32_t value) {
    put(out, int(value & 0xFFFF));
    put(out, int(value >> 16));
}

} // namespace

std::vector<uint8_t> zone_bytes(const Zone& zone) {
    std::vector<uint8_t> out;
    put(&out, ZoneSignature);
    put(&out, 'P');
    put(&out, 0);
    put(&out, zone.X);
    put(&out, zone.Y);
    put(&out, zone.Height);
    put_name(&out, zone.PaletteName);
    put(&out, 'T');
    // put drops bits above the 16th, so a list must not outgrow its count; parse_zone_source stops
    // at 32767.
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
    // Staying in the same directory keeps both names on one file system, which rename needs.
    std::string temp = path + ".XXXXXX";
    std::vector<char> name(temp.begin(), temp.end());
    name.push_back('\0');
    int fd = mkstemp(name.data());
    if (fd < 0) {
        *error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    size_t done = 0;
    bool ok = true;
    // write may take only part of the bytes, so the loop goes on from done.
    while (done < bytes.size()) {
        ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = false;
            break;
        }
        done += size_t(n);
    }
    int saved = errno;
    // Flushed before the rename, so that path does not come to name a file whose data is not yet
    // on disk.
    if (ok && fsync(fd) != 0) ok = false, saved = errno;
    // mkstemp makes the file private; give it the usual permissions of a new file.
    mode_t mask = umask(0);
    // The mask can only be read by setting it, so it is put back at once. A mask of 022 gives
    // 0644.
    umask(mask);
    if (ok && fchmod(fd, 0666 & ~mask) != 0) ok = false, saved = errno;
    // Closes after a failure too, but keeps the first error's number.
    if (close(fd) != 0 && ok) ok = false, saved = errno;
    if (ok && std::rename(name.data(), path.c_str()) != 0) ok = false, saved = errno;
    if (!ok) {
        std::remove(name.data());
        *error = "cannot write " + path + ": " + std::strerror(saved != 0 ? saved : EIO);
        return false;
    }
    return true;
}
