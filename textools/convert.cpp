/*
 * Turns one GIF into a texture frame in two steps that share the caller's pixel buffer and
 * SourcePicture. decode_picture fills both, and map_picture then reads them to translate the
 * pixels to the shared palette. A result of 0 from the first step means the reason is already
 * printed and the second must not follow.
 */
#include "convert.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>

#include "dosname.h"
#include "kelgif.h"
#include "palette.h"
#include "texture.h"

void report_picture(const std::string& name, const std::string& reason) {
    std::printf("Cannot use GIF file %s: %s!\n", name.c_str(), reason.c_str());
}

int decode_picture(const std::string& name, uint8_t* src, SourcePicture* picture) {
    std::string path = dos_find(name);
    picture->Columns = picture->Rows = 0;
    if (KelGif(path.c_str(), src, PICTURE_BYTES, picture->Palette, &picture->Columns,
               &picture->Rows)) {
        picture->Transparent = KelGifTransparent;
        // The header's Width and Height are signed 16-bit numbers.
        if (picture->Columns <= INT16_MAX && picture->Rows <= INT16_MAX) return 1;
        // The pixel count alone does not ensure this: 40000 x 1 fits the 64000-byte buffer but
        // exceeds 32767 on one side.
        report_picture(name, std::to_string(picture->Columns) + " x " +
                                 std::to_string(picture->Rows) + " has a side of more than " +
                                 std::to_string(INT16_MAX) + " pixels");
        return 0;
    }
    // Saved at once, because later library calls may change errno.
    int open_error = errno;
    std::string reason = kel_gif_reason(KelGifError);
    if (KelGifError == KELGIF_CANNOT_OPEN) {
        reason = open_error == ENOENT ? "file not found" : "cannot be opened";
    } else if (KelGifError == KELGIF_TOO_LARGE) {
        reason = std::to_string(picture->Columns) + " x " + std::to_string(picture->Rows) +
                 " is more than " + std::to_string(PICTURE_BYTES) + " pixels";
    }
    report_picture(name, reason);
    return 0;
}

void map_picture(const uint8_t* src, const SourcePicture& picture, const uint8_t palette[768],
                 uint8_t* dest) {
    uint8_t colour_map[256];
    build_colour_map(picture.Palette, palette, colour_map);
    // Must follow build_colour_map to override its entry; the test keeps -1, no transparent
    // colour, from being used as an index.
    if (picture.Transparent >= 0) colour_map[picture.Transparent] = 0;
    fill_texture_frame(src, picture.Columns, picture.Rows, colour_map, dest);
}

void print_usage(const char* line) {
    std::printf("\nUsage:\n");
    std::printf("%s", line);
    std::printf("See TEXTURES.TXT for details.\n");
}
