#include "convert.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "dosname.h"
#include "kelgif.h"
#include "palette.h"
#include "pngfile.h"
#include "texture.h"

void report_picture(const SourcePicture& picture, const std::string& name,
                    const std::string& reason) {
    std::printf("Cannot use %s file %s: %s!\n", picture.Kind, name.c_str(), reason.c_str());
}

static std::string size_text(int columns, int rows) {
    return std::to_string(columns) + " x " + std::to_string(rows);
}

// The header's Width and Height are signed 16-bit numbers.
static bool sides_fit(const SourcePicture& picture, std::string* reason) {
    if (picture.Columns <= INT16_MAX && picture.Rows <= INT16_MAX) return true;
    *reason = size_text(picture.Columns, picture.Rows) + " has a side of more than " +
              std::to_string(INT16_MAX) + " pixels";
    return false;
}

static int take_png(const uint8_t* data, size_t size, size_t max_pixels, uint8_t* src,
                    SourcePicture* picture, std::string* reason) {
    picture->Kind = "PNG";
    PngImage image;
    bool ok = png_decode(data, size, max_pixels, INT16_MAX, &image, reason);
    picture->Columns = image.Width;
    picture->Rows = image.Height;
    if (!ok) {
        if (*reason == "too large") {
            size_t pixels = static_cast<size_t>(image.Width) * static_cast<size_t>(image.Height);
            if (pixels > max_pixels)
                *reason = size_text(image.Width, image.Height) + " is more than " +
                          std::to_string(max_pixels) + " pixels";
            else
                sides_fit(*picture, reason);
        }
        return 0;
    }
    if (image.Width == 0 || image.Height == 0) {
        *reason = "picture is empty";
        return 0;
    }
    for (int i = 0; i < 768; ++i) picture->Palette[i] = static_cast<uint8_t>(image.Colours[i] >> 2);
    picture->TrueColour = !image.Indexed;
    if (image.Indexed) {
        // Entry 0 and every entry more than half see-through become index 0.
        for (int i = 0; i < 256; ++i) picture->SeeThrough[i] = i == 0 || image.Alpha[i] < 128;
        std::memcpy(src, image.Pixels.data(), image.Pixels.size());
    } else {
        picture->Rgba = std::move(image.Pixels);
    }
    return 1;
}

static void reset(SourcePicture* picture) {
    picture->Columns = picture->Rows = 0;
    picture->Kind = "GIF";
    picture->TrueColour = false;
    picture->Rgba.clear();
    std::memset(picture->SeeThrough, 0, sizeof(picture->SeeThrough));
    picture->SeeThrough[0] = true;
}

static void take_gif_transparency(SourcePicture* picture) {
    if (KelGifTransparent >= 0) picture->SeeThrough[KelGifTransparent] = true;
}

int decode_picture_memory(const uint8_t* data, size_t size, size_t max_pixels, uint8_t* src,
                          SourcePicture* picture, std::string* reason) {
    reset(picture);
    if (png_signature(data, size)) return take_png(data, size, max_pixels, src, picture, reason);
    if (kel_gif_memory(data, size, src, max_pixels, picture->Palette, &picture->Columns,
                       &picture->Rows)) {
        take_gif_transparency(picture);
        return sides_fit(*picture, reason) ? 1 : 0;
    }
    *reason = kel_gif_reason(KelGifError);
    if (KelGifError == KELGIF_TOO_LARGE)
        *reason = size_text(picture->Columns, picture->Rows) + " is more than " +
                  std::to_string(max_pixels) + " pixels";
    return 0;
}

// The whole file, or false when it cannot be read.
static bool read_whole(FILE* file, std::vector<uint8_t>* bytes) {
    uint8_t buffer[1 << 16];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof(buffer), file)) > 0)
        bytes->insert(bytes->end(), buffer, buffer + got);
    return !std::ferror(file);
}

bool picture_is_png(const std::string& name) {
    FILE* file = std::fopen(dos_find(name).c_str(), "rb");
    if (!file) return false;
    uint8_t head[8];
    size_t got = std::fread(head, 1, sizeof(head), file);
    std::fclose(file);
    return png_signature(head, got);
}

int decode_picture(const std::string& name, uint8_t* src, SourcePicture* picture) {
    std::string path = dos_find(name);
    reset(picture);
    std::string reason;

    // A PNG is told by its signature; everything else goes to the GIF decoder.
    if (FILE* file = std::fopen(path.c_str(), "rb")) {
        uint8_t head[8];
        size_t got = std::fread(head, 1, sizeof(head), file);
        if (png_signature(head, got)) {
            std::vector<uint8_t> bytes(head, head + got);
            picture->Kind = "PNG";
            if (!read_whole(file, &bytes)) {
                std::fclose(file);
                report_picture(*picture, name, "cannot be read");
                return 0;
            }
            std::fclose(file);
            if (take_png(bytes.data(), bytes.size(), PICTURE_BYTES, src, picture, &reason))
                return 1;
            report_picture(*picture, name, reason);
            return 0;
        }
        std::fclose(file);
    }

    if (KelGif(path.c_str(), src, PICTURE_BYTES, picture->Palette, &picture->Columns,
               &picture->Rows)) {
        take_gif_transparency(picture);
        if (sides_fit(*picture, &reason)) return 1;
        report_picture(*picture, name, reason);
        return 0;
    }
    int open_error = errno;
    reason = kel_gif_reason(KelGifError);
    if (KelGifError == KELGIF_CANNOT_OPEN) {
        reason = open_error == ENOENT ? "file not found" : "cannot be opened";
    } else if (KelGifError == KELGIF_TOO_LARGE) {
        reason = size_text(picture->Columns, picture->Rows) + " is more than " +
                 std::to_string(PICTURE_BYTES) + " pixels";
    }
    report_picture(*picture, name, reason);
    return 0;
}

void map_picture(uint8_t* src, const SourcePicture& picture, const uint8_t palette[768],
                 uint8_t* dest) {
    uint8_t colour_map[256];
    if (picture.TrueColour) {
        // Every pixel by its own colour; the indices go to src, then through the identity.
        ColourMatcher matcher(palette);
        size_t pixels = static_cast<size_t>(picture.Columns) * static_cast<size_t>(picture.Rows);
        const uint8_t* p = picture.Rgba.data();
        for (size_t i = 0; i < pixels; ++i, p += 4)
            src[i] = p[3] < 128 ? 0 : matcher.nearest(p[0] >> 2, p[1] >> 2, p[2] >> 2);
        for (int i = 0; i < 256; ++i) colour_map[i] = static_cast<uint8_t>(i);
    } else {
        build_colour_map(picture.Palette, palette, colour_map);
        for (int i = 0; i < 256; ++i)
            if (picture.SeeThrough[i]) colour_map[i] = 0;
    }
    fill_texture_frame(src, picture.Columns, picture.Rows, colour_map, dest);
}

void print_usage(const char* line) {
    std::printf("\nUsage:\n");
    std::printf("%s", line);
    std::printf("See TEXTURES.TXT for details.\n");
}
