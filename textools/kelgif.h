// KelGif: reads the first image of a GIF87a or GIF89a file into an 8-bit picture.
//
// Delivered: the image's colour indices, one byte each, row after row in display
// order (interlaced images are put in order), the colour table (the local one when the
// image has it, else the global one) as 256 entries of three 6-bit components (entries
// the file does not give are black), and the image's width and height. Extension blocks
// before the image are skipped; a graphic control extension's transparent index is
// reported in KelGifTransparent.
//
// The decoder never reads or writes outside its buffers, whatever the file holds.
#pragma once

#include <cstddef>
#include <cstdint>

enum KelGifStatus : uint8_t {
    KELGIF_OK = 0,
    KELGIF_CANNOT_OPEN,   // the file cannot be opened
    KELGIF_NOT_GIF,       // no "GIF" signature
    KELGIF_NO_IMAGE,      // the trailer comes before any image
    KELGIF_BAD_CODE_SIZE, // LZW minimum code size outside 2 to 9
    KELGIF_EMPTY,         // width or height 0
    KELGIF_TOO_LARGE,     // more pixels than the picture buffer holds
    KELGIF_CORRUPT,       // a code beyond the table, or a block that is neither image nor extension
    KELGIF_TRUNCATED,     // the file or the image data end before the picture is complete
};

// Outcome of the last call: why it failed, and the transparent colour index of the
// image (-1 when it has none).
extern KelGifStatus KelGifError;
extern int KelGifTransparent;

// Decodes the file's first image into picture (capacity bytes). palette (768 bytes),
// width and height may be null; they are filled as soon as their bytes are read, so
// they are set also when the call fails later. Returns 1 when the whole image was
// decoded, 0 otherwise (KelGifError tells why).
int KelGif(const char* file_name, uint8_t* picture, size_t capacity, uint8_t* palette, int* width,
           int* height);

// The same for a GIF file held in memory.
int kel_gif_memory(const uint8_t* data, size_t size, uint8_t* picture, size_t capacity,
                   uint8_t* palette, int* width, int* height);

// A short text for a status, for messages ("not a GIF picture").
const char* kel_gif_reason(KelGifStatus status);
