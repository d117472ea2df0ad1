// Texture files: a 64-byte header followed by frames of palette indices stored
// column by column (the picture's leftmost column first, each read top to bottom).
#pragma once

#include <cstddef>
#include <cstdint>

// The 64-byte header as stored; numbers are little-endian on disk.
struct TextureHeader {
    char Header[4];  // "TX3" and a zero byte
    int16_t Width;   // pixels per stored column (the picture's height)
    int16_t Height;  // stored columns (the picture's width)
    uint8_t Width2;  // smallest k with 2^k >= Width, 9 above 256
    uint8_t Height2; // the same for Height
    uint8_t Frames;
    uint8_t FPS;
    uint8_t Reserved[52]; // always zero
};
static_assert(sizeof(TextureHeader) == 64);

constexpr size_t TEXTURE_HEADER_SIZE = 64;

// Position (0 to 8) of the first power of two not below value; 9 when none is.
uint8_t texture_exponent(int value);

// Fills the header for a picture of `columns` x `rows` pixels: Width = rows,
// Height = columns, both exponents, the signature, Frames and FPS; the rest zero.
void fill_texture_header(TextureHeader* header, int columns, int rows, uint8_t frames, uint8_t fps);

// The 64 bytes of the header in file order.
void encode_texture_header(const TextureHeader& header, uint8_t out[TEXTURE_HEADER_SIZE]);

// Turns a picture stored row after row into a texture frame stored column by column,
// mapping every pixel through colour_map: dest[x * rows + y] = map[src[y * columns + x]].
void fill_texture_frame(const uint8_t* src, int columns, int rows, const uint8_t colour_map[256],
                        uint8_t* dest);
