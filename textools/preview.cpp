/*
 * Draws textures into one RGB picture and saves it as a PNG. preview_picture goes over the
 * textures twice: the first pass adds up the width and height, the second places the frames. Both
 * take their counts from shown_frames, lines_of and levels_of, so a change to the layout must be
 * made in both, or the drawing no longer fits the buffer. The palette file is read as 768 bytes of
 * 6-bit colours followed by 256-byte shade tables; a texel goes through a table first and the
 * colours second.
 */
#include "preview.h"

#include <algorithm>
#include <cstdio>

#include "common/safe_file.h"
#include "convert.h"
#include "pngfile.h"

namespace {

constexpr int MARGIN = 4;    // around everything
constexpr int GAP = 4;       // between frames and between levels
constexpr int BAND_GAP = 12; // between textures
constexpr int FRAMES_A_LINE = 16;
constexpr int CHECKER = 4; // side of the checkerboard's squares
const uint8_t Background[3] = {24, 24, 32};
const uint8_t CheckerColours[2][3] = {{96, 96, 96}, {150, 150, 150}};

// Scales 0..63 to 0..255, rounding to nearest by adding 31, half of 63: 32 gives (8160 + 31) / 63
// = 130. The mask keeps a byte above 63 in range.
uint8_t eight_bits(uint8_t six) {
    return static_cast<uint8_t>(((six & 63) * 255 + 31) / 63);
}

// The levels that the palette file holds tables for; -1 stands for "no table".
std::vector<int> levels_of(const std::vector<uint8_t>& palette_file) {
    std::vector<int> levels;
    // A level counts only when its table is complete: level 5 needs 768 + 256 * 6 = 2304 bytes.
    for (int level : PREVIEW_LEVELS)
        if (palette_file.size() >= 768 + 256 * static_cast<size_t>(level + 1))
            levels.push_back(level);
    if (levels.empty()) levels.push_back(-1);
    return levels;
}

// Caps Frames at the whole frames in Pixels: 10,000 bytes at 64 x 64 hold 2, and the partial third
// is not drawn.
int shown_frames(const PreviewTexture& t) {
    size_t frame = static_cast<size_t>(t.Columns) * static_cast<size_t>(t.Rows);
    int stored = frame == 0 ? 0 : static_cast<int>(t.Pixels.size() / frame);
    return std::max(1, std::min(t.Frames, stored));
}

int lines_of(const PreviewTexture& t) {
    return (shown_frames(t) + FRAMES_A_LINE - 1) / FRAMES_A_LINE;
}

} // namespace

void preview_picture(const std::vector<PreviewTexture>& textures,
                     const std::vector<uint8_t>& palette_file, int* width, int* height,
                     std::vector<uint8_t>* rgb) {
    const std::vector<int> levels = levels_of(palette_file);
    const int level_count = static_cast<int>(levels.size());
    uint8_t colours[256][3] = {};
    // Entries beyond the end of a short palette file stay black.
    for (int j = 0; j < 256 && static_cast<size_t>(j * 3 + 2) < palette_file.size(); ++j)
        for (int k = 0; k < 3; ++k) colours[j][k] = eight_bits(palette_file[j * 3 + k]);

    int w = 0, h = MARGIN;
    for (const PreviewTexture& t : textures) {
        int across = std::min(shown_frames(t), FRAMES_A_LINE);
        // Frames have one gap fewer than their number: two of 64 columns take 2 * 68 - 4 = 132.
        w = std::max(w, across * (t.Columns + GAP) - GAP);
        h += lines_of(t) * level_count * (t.Rows + GAP) - GAP + BAND_GAP;
    }
    w += 2 * MARGIN;
    // The last band is followed by the bottom margin, not a BAND_GAP. One line of 64 rows at four
    // levels gives 4 + 280 + 4 - 12 = 276.
    h += MARGIN - BAND_GAP;
    *width = w;
    *height = h;
    rgb->assign(static_cast<size_t>(w) * static_cast<size_t>(h) * 3, 0);
    for (size_t i = 0; i < rgb->size(); i += 3)
        for (int k = 0; k < 3; ++k) (*rgb)[i + k] = Background[k];

    int top = MARGIN;
    for (const PreviewTexture& t : textures) {
        const size_t frame_bytes = static_cast<size_t>(t.Columns) * static_cast<size_t>(t.Rows);
        const int frames = shown_frames(t);
        for (int line = 0; line < lines_of(t); ++line)
            for (int l = 0; l < level_count; ++l) {
                const uint8_t* shade =
                    levels[l] < 0 ? nullptr : &palette_file[768 + 256 * levels[l]];
                for (int f = line * FRAMES_A_LINE; f < frames && f < (line + 1) * FRAMES_A_LINE;
                     ++f) {
                    const uint8_t* texels = t.Pixels.data() + frame_bytes * static_cast<size_t>(f);
                    int left = MARGIN + (f - line * FRAMES_A_LINE) * (t.Columns + GAP);
                    for (int y = 0; y < t.Rows; ++y) {
                        uint8_t* out =
                            rgb->data() + (static_cast<size_t>(top + y) * static_cast<size_t>(w) +
                                           static_cast<size_t>(left)) *
                                              3;
                        for (int x = 0; x < t.Columns; ++x, out += 3) {
                            uint8_t v = texels[static_cast<size_t>(x) * t.Rows + y];
                            const uint8_t* c;
                            // Index 0 is tested before shading, so see-through texels look the
                            // same at every level, whatever the table holds for 0.
                            if (v == 0)
                                c = CheckerColours[((x / CHECKER) + (y / CHECKER)) & 1];
                            else
                                c = colours[shade ? shade[v] : v];
                            out[0] = c[0];
                            out[1] = c[1];
                            out[2] = c[2];
                        }
                    }
                }
                top += t.Rows + GAP;
            }
        // The last strip already added a GAP; this widens it to BAND_GAP, as the height sum
        // assumes.
        top += BAND_GAP - GAP;
    }
}

bool write_preview(const std::string& path, const std::vector<PreviewTexture>& textures,
                   const std::vector<uint8_t>& palette_file) {
    int w = 0, h = 0;
    std::vector<uint8_t> rgb, png;
    preview_picture(textures, palette_file, &w, &h, &rgb);
    SafeFile out;
    // The PNG is complete in memory before the target is opened, so a failed encoding never gets
    // as far as opening it.
    if (!png_encode_rgb(w, h, rgb.data(), &png) || !safe_open(&out, write_target(path)) ||
        !safe_write(&out, png.data(), png.size()) || !safe_commit(&out)) {
        safe_abandon(&out);
        std::printf("Cannot save to PNG file %s !\n", path.c_str());
        return false;
    }
    return true;
}
