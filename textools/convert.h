// The conversion both tools make of one picture: decode the GIF or PNG, match its
// colours onto the shared palette and store it column by column as a texture frame.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr int PICTURE_BYTES = 64000; // the tools' picture buffers

struct SourcePicture {
    int Columns = 0;          // width
    int Rows = 0;             // height
    const char* Kind = "GIF"; // the format, for messages
    // Indexed pictures (GIF, palette PNG): the pixels are colour indices in the caller's
    // buffer, and these are the colours and the entries that become index 0 (entry 0,
    // the GIF's transparent colour, PNG entries more than half see-through).
    uint8_t Palette[768]; // 6-bit colours of the picture
    bool SeeThrough[256];
    // Other PNGs: red, green, blue, alpha per pixel, row after row.
    bool TrueColour = false;
    std::vector<uint8_t> Rgba;
};

// Decodes the picture (a GIF or a PNG, told apart by their contents). An indexed
// picture's pixels go to src (PICTURE_BYTES). The name finds the file whatever its case
// on disk. On failure prints "Cannot use GIF file NAME: REASON!" (PNG file for a PNG)
// and returns 0.
int decode_picture(const std::string& name, uint8_t* src, SourcePicture* picture);

// The same for a file held in memory, for pictures of at most max_pixels pixels; no
// message, the reason in *reason.
int decode_picture_memory(const uint8_t* data, size_t size, size_t max_pixels, uint8_t* src,
                          SourcePicture* picture, std::string* reason);

// True when the file that name finds (whatever its case) begins as a PNG picture.
bool picture_is_png(const std::string& name);

// Prints the one-line failure message for a picture.
void report_picture(const SourcePicture& picture, const std::string& name,
                    const std::string& reason);

// Maps the decoded picture onto the shared palette and fills dest column by column.
// Indexed pictures: see-through entries become index 0, every other entry the nearest
// palette colour. True-colour pictures: a pixel whose alpha is below half becomes 0,
// every other one the nearest palette colour of its colour. src is the indexed picture's
// pixels; a true-colour picture uses it as scratch space.
void map_picture(uint8_t* src, const SourcePicture& picture, const uint8_t palette[768],
                 uint8_t* dest);

// Prints the usage text of a tool.
void print_usage(const char* line);
