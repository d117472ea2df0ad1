// PNG pictures through libpng: reading any colour type and bit depth for the converters,
// and writing plain RGB pictures (the previews).
//
// Reading keeps a palette picture as colour indices with its table; every other kind
// (grey, grey and alpha, RGB, RGBA, any depth, with or without a transparency chunk)
// becomes 8-bit red, green, blue and alpha. Adam7-interlaced pictures come out in display
// order. Gamma and colour-profile chunks are not applied: the stored values are taken
// as they are.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct PngImage {
    int Width = 0;
    int Height = 0;
    bool Indexed = false;
    // Indexed: one colour index per pixel. Otherwise: red, green, blue, alpha per pixel.
    // Row after row, top row first.
    std::vector<uint8_t> Pixels;
    uint8_t Colours[768] = {}; // the palette's 8-bit colours; entries it lacks are black
    uint8_t Alpha[256] = {};   // the palette's alpha from the transparency chunk (255 when none)
};

// True when data begin with the 8-byte PNG signature.
bool png_signature(const uint8_t* data, size_t size);

// Decodes a PNG held in memory. Pictures of more than max_pixels pixels, or with a side
// longer than max_side, are refused before their pixels are read (Width and Height are
// still set). Returns true, or false with a short reason ("bad CRC in IDAT chunk").
bool png_decode(const uint8_t* data, size_t size, size_t max_pixels, int max_side, PngImage* image,
                std::string* reason);

// The PNG file of a picture of 8-bit red, green and blue pixels, row after row.
bool png_encode_rgb(int width, int height, const uint8_t* rgb, std::vector<uint8_t>* out);
