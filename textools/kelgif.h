// KelGif: reads the first image of a GIF87a or GIF89a file into an 8-bit picture.
//
// Delivered: the image's colour indices, one byte each, row after row in display
// order (interlaced images are put in order), the colour table (the local one when the
// image has it, else the global one) as 256 entries of three 6-bit components (entries
// the file does not give are black), and the image's width and height. Extension blocks
// before the image are skipped; a graphic control extension's transparent index is
// reported in KelGifTransparent. kel_gif_movie reads every image of the file instead,
// for animations.
//
// The decoder never reads or writes outside its buffers, whatever the file holds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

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
    KELGIF_TOO_MANY_IMAGES, // more images than the caller takes (kel_gif_movie)
};

// Outcome of the calling thread's last call: why it failed, and the transparent colour
// index of the image (-1 when it has none).
extern constinit thread_local KelGifStatus KelGifError;
extern constinit thread_local int KelGifTransparent;
// The colour table of the thread's last decoded image with its full 8-bit components
// (entries the file does not give are black).
extern constinit thread_local uint8_t KelGifColours[768];

// Decodes the file's first image into picture (capacity bytes). palette (768 bytes),
// width and height may be null; they are filled as soon as their bytes are read, so
// they are set also when the call fails later. Returns 1 when the whole image was
// decoded, 0 otherwise (KelGifError tells why).
int KelGif(const char* file_name, uint8_t* picture, size_t capacity, uint8_t* palette, int* width,
           int* height);

// The same for a file that is open, from where it stands; the file stays open.
int kel_gif_file(FILE* file, uint8_t* picture, size_t capacity, uint8_t* palette, int* width,
                 int* height);

// The size of the buffer that kel_gif_buffered reads with.
constexpr size_t KELGIF_BUFFER_SIZE = 1 << 16;

// The same for a file that is open, whose next `filled` bytes the caller has read into
// buffer (KELGIF_BUFFER_SIZE bytes) already; the rest is read into the same buffer.
int kel_gif_buffered(FILE* file, uint8_t* buffer, size_t filled, uint8_t* picture, size_t capacity,
                     uint8_t* palette, int* width, int* height);

// The same for a GIF file held in memory.
int kel_gif_memory(const uint8_t* data, size_t size, uint8_t* picture, size_t capacity,
                   uint8_t* palette, int* width, int* height);

// A short text for a status, for messages ("not a GIF picture").
const char* kel_gif_reason(KelGifStatus status);

// One image of a GIF as the file gives it, for composing the frames of an animation.
struct KelGifImage {
    int Left = 0, Top = 0, Width = 0, Height = 0; // its place on the logical screen
    int Transparent = -1;                         // from its graphic control block, -1 when none
    int Disposal = 0;                             // 0 to 7 from that block, 0 when none
    int Delay = 0;               // hundredths of a second from that block, 0 when none
    uint8_t Colours[768];        // its colour table (the local one, else the global one), 8-bit
    std::vector<uint8_t> Pixels; // Width x Height colour indices, row after row in display order
};

struct KelGifMovie {
    int ScreenWidth = 0, ScreenHeight = 0; // the logical screen
    std::vector<KelGifImage> Images;
};

// Decodes every image of the file, each of at most max_pixels pixels and at most
// max_images of them. A file whose data end after a whole image, without the trailer,
// gives the images it holds. Returns 1, or 0 with KelGifError; when an image fails, it is
// the last of Images, with its place and sizes but no pixels.
int kel_gif_movie(const char* file_name, size_t max_pixels, size_t max_images, KelGifMovie* movie);
