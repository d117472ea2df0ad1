// The conversion both tools make of one picture: decode the GIF, match its colours
// onto the shared palette and store it column by column as a texture frame.
#pragma once

#include <cstdint>
#include <string>

constexpr int PICTURE_BYTES = 64000; // the tools' picture buffers

struct SourcePicture {
    int Columns = 0;      // width
    int Rows = 0;         // height
    int Transparent = -1; // GIF transparent index, or -1
    uint8_t Palette[768]; // 6-bit colours of the picture
};

// Decodes the picture into src (PICTURE_BYTES). The name finds the file whatever its
// case on disk. On failure prints "Cannot use GIF file NAME: REASON!" and returns 0.
int decode_picture(const std::string& name, uint8_t* src, SourcePicture* picture);

// Prints the one-line failure message for a picture.
void report_picture(const std::string& name, const std::string& reason);

// Maps the decoded picture onto the shared palette (colour 0 and the transparent colour
// become index 0) and fills dest column by column.
void map_picture(const uint8_t* src, const SourcePicture& picture, const uint8_t palette[768],
                 uint8_t* dest);

// Prints the usage text of a tool.
void print_usage(const char* line);
