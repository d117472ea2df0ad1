// Previews: textures drawn through the palette as the engine will show them, as an
// ordinary RGB PNG picture.
//
// Each texture gets a band: its frames side by side (16 to a line, further frames in
// further lines), once at shade level 0 and once at each of a few darker levels below.
// Texels of index 0, see-through on masked walls and objects, show as a grey
// checkerboard. The bands lie one below the other on a dark background.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct PreviewTexture {
    int Columns = 0;             // the picture's width
    int Rows = 0;                // its height
    int Frames = 0;              // the frames that the engine shows
    std::vector<uint8_t> Pixels; // the frames as stored, column by column
};

// The shade levels shown, darkest last.
constexpr int PREVIEW_LEVELS[] = {0, 5, 10, 15};

// The picture of the textures, 8-bit red, green and blue, row after row. palette_file
// is the palette file's bytes: a level whose shade table the file lacks is left out
// (with no table at all, level 0 shows the palette's colours themselves).
void preview_picture(const std::vector<PreviewTexture>& textures,
                     const std::vector<uint8_t>& palette_file, int* width, int* height,
                     std::vector<uint8_t>* rgb);

// Writes the preview to path (as typed); on failure prints
// "Cannot save to PNG file NAME !" and returns false.
bool write_preview(const std::string& path, const std::vector<PreviewTexture>& textures,
                   const std::vector<uint8_t>& palette_file);
