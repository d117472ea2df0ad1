#include "texture.h"

#include <cstring>

uint8_t texture_exponent(int value) {
    static const int Powers[9] = {1, 2, 4, 8, 16, 32, 64, 128, 256};
    for (uint8_t k = 0; k < 9; ++k)
        if (Powers[k] >= value) return k;
    return 9;
}

void fill_texture_header(TextureHeader* header, int columns, int rows, uint8_t frames,
                         uint8_t fps) {
    std::memset(header, 0, sizeof(*header));
    std::memcpy(header->Header, "TX3", 4);
    // The picture is stored turned on its side: 64 columns by 128 rows give Width 128, Height 64,
    // Width2 7 and Height2 6.
    header->Width = static_cast<int16_t>(rows);
    header->Height = static_cast<int16_t>(columns);
    header->Width2 = texture_exponent(rows);
    header->Height2 = texture_exponent(columns);
    header->Frames = frames;
    header->FPS = fps;
}

void encode_texture_header(const TextureHeader& header, uint8_t out[TEXTURE_HEADER_SIZE]) {
    std::memset(out, 0, TEXTURE_HEADER_SIZE);
    std::memcpy(out, header.Header, 4);
    // Shifts on unsigned copies fix the byte order whatever the host's own order is.
    uint16_t width = static_cast<uint16_t>(header.Width);
    uint16_t height = static_cast<uint16_t>(header.Height);
    out[4] = static_cast<uint8_t>(width & 0xFF);
    out[5] = static_cast<uint8_t>(width >> 8);
    out[6] = static_cast<uint8_t>(height & 0xFF);
    out[7] = static_cast<uint8_t>(height >> 8);
    out[8] = header.Width2;
    out[9] = header.Height2;
    out[10] = header.Frames;
    out[11] = header.FPS;
    std::memcpy(out + 12, header.Reserved, sizeof(header.Reserved));
}

void fill_texture_frame(const uint8_t* src, int columns, int rows, const uint8_t colour_map[256],
                        uint8_t* dest) {
    // Eight rows at a time: the eight bytes they give a column lie side by side in it,
    // and go there in one store. The rows left over one at a time, each scattering into
    // one byte of every column.
    const size_t stride = static_cast<size_t>(columns);
    int y = 0;
    for (; y + 8 <= rows; y += 8) {
        const uint8_t* r = src + static_cast<size_t>(y) * stride;
        uint8_t* out = dest + y;
        for (size_t x = 0; x < stride; ++x) {
            uint64_t eight = 0; // row y + k in byte k, counted from the low end
            for (int k = 7; k >= 0; --k) eight = eight << 8 | colour_map[r[x + k * stride]];
            uint8_t* column = out + x * static_cast<size_t>(rows);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
            std::memcpy(column, &eight, 8);
#else
            for (int k = 0; k < 8; ++k) column[k] = static_cast<uint8_t>(eight >> (8 * k));
#endif
        }
    }
    for (; y < rows; ++y) {
        const uint8_t* row = src + static_cast<size_t>(y) * stride;
        uint8_t* out = dest + y;
        for (int x = 0; x < columns; ++x) out[static_cast<size_t>(x) * rows] = colour_map[row[x]];
    }
}
