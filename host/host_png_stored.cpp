// PNG files without a compression library: the same 8-bit palette pictures as
// host_write_png, their image data in stored (uncompressed) deflate blocks. The browser
// build, which has no libpng, writes its screenshots with this.
#include "host_internal.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <unistd.h>

// Builds a complete PNG in memory, then writes it under a temporary name and renames it.
// host_write_png_stored joins the signature and the chunks; chunk frames each one with its length
// and a checksum from host_crc32, and zlib_stored wraps the pixels without compressing them. The
// checksum's table is filled on the first call. A crc of 0 starts a checksum, and passing an
// earlier result continues it over more data.
uint32_t host_crc32(uint32_t crc, const uint8_t* data, size_t size) {
    static uint32_t table[256];
    static bool ready = false;
    if (!ready) {
        for (uint32_t n = 0; n < 256; n++) {
            uint32_t c = n;
            for (int k = 0; k < 8; k++) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            table[n] = c;
        }
        ready = true;
    }
    crc = ~crc;
    for (size_t i = 0; i < size; i++) crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

namespace {

// High byte first, as PNG and the zlib trailer want it.
void put32(std::string* out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out->push_back(char((v >> shift) & 0xFF));
}

// The length counts the data alone, while the checksum covers the type as well.
void chunk(std::string* out, const char* type, const std::string& data) {
    put32(out, uint32_t(data.size()));
    std::string body = std::string(type, 4) + data;
    out->append(body);
    put32(out, host_crc32(0, reinterpret_cast<const uint8_t*>(body.data()), body.size()));
}

// The zlib stream of the filtered rows (filter type 0 before each row), stored blocks.
std::string zlib_stored(const uint8_t* indices, int width, int height) {
    std::string raw;
    raw.reserve(size_t(width + 1) * height);
    for (int y = 0; y < height; y++) {
        raw.push_back(0);
        raw.append(reinterpret_cast<const char*>(indices) + size_t(y) * width, size_t(width));
    }
    std::string out = "\x78\x01";
    size_t at = 0;
    do {
        // A stored block's length has 16 bits: 320x200 gives 321 * 200 = 64200 bytes in one block,
        // 640x480 gives 307680 in five.
        size_t n = std::min<size_t>(raw.size() - at, 65535);
        bool last = at + n == raw.size();
        out.push_back(last ? 1 : 0);
        // Deflate wants the length low byte first, unlike put32, followed by its complement.
        out.push_back(char(n & 0xFF));
        out.push_back(char(n >> 8));
        out.push_back(char(~n & 0xFF));
        out.push_back(char((~n >> 8) & 0xFF));
        out.append(raw, at, n);
        at += n;
    } while (at < raw.size());
    // Adler-32 over the raw rows, without the block headers.
    uint32_t a = 1, b = 0;
    for (unsigned char c : raw) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    put32(&out, b << 16 | a);
    return out;
}

} // namespace

int host_write_png_stored(const char* file, const uint8_t* indices, int width, int height,
                          const uint8_t rgb6[768]) {
    if (!file || !file[0] || !indices || width <= 0 || height <= 0 || width > 65536 ||
        height > 65536)
        return -1;
    std::string png = "\x89PNG\r\n\x1a\n";
    std::string header;
    put32(&header, uint32_t(width));
    put32(&header, uint32_t(height));
    header += std::string("\x08\x03\x00\x00\x00", 5); // 8 bits, palette, no interlace
    chunk(&png, "IHDR", header);
    std::string palette;
    // Spreads 6 bits over 8 so that full brightness stays full: 63 gives 252 + 3 = 255.
    for (int i = 0; i < 768; i++) palette.push_back(char((rgb6[i] & 63) * 4 + (rgb6[i] & 63) / 16));
    chunk(&png, "PLTE", palette);
    chunk(&png, "IDAT", zlib_stored(indices, width, height));
    chunk(&png, "IEND", "");

    // Beside the target, so the rename stays within one directory.
    std::string temp = std::string(file) + ".tmp" + std::to_string(getpid());
    std::FILE* out = std::fopen(temp.c_str(), "wb");
    if (!out) return -1;
    bool ok = std::fwrite(png.data(), 1, png.size(), out) == png.size();
    // fclose comes first in the expression so that it runs even after a failed write; it can also
    // report an error from flushing.
    ok = std::fclose(out) == 0 && ok;
    if (ok && std::rename(temp.c_str(), file) == 0) return 0;
    std::remove(temp.c_str());
    return -1;
}
