// picbake: turns one picture into a texture file with one frame.
//
//   picbake wall.gif   reads WALL.GIF (found whatever its case) and PALETTE.PAL,
//                      writes WALL.TEX next to the picture.
//   picbake wall.png   reads wall.png when that file holds a PNG picture (otherwise
//                      WALL.GIF as above), writes WALL.TEX.
// Whether a picture is a GIF or a PNG is told by its contents, not by its name.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "common/safe_file.h"
#include "convert.h"
#include "dosname.h"
#include "palette.h"
#include "texture.h"

// The picture as decoded, row after row, and the texture frame, column by column.
static uint8_t* SrcBMP = nullptr;
static uint8_t* DestBMP = nullptr;

int main(int argc, char** argv) {
    if (argc != 2) {
        print_usage("        PICBAKE file.GIF\n");
        return 1;
    }
    std::string picture_name =
        picture_is_png(argv[1]) ? std::string(argv[1]) : dos_with_extension(argv[1], ".GIF");

    SrcBMP = static_cast<uint8_t*>(std::malloc(PICTURE_BYTES));
    if (!SrcBMP) {
        std::printf("Can't get memory for SrcBMP!");
        return 1;
    }
    DestBMP = static_cast<uint8_t*>(std::malloc(PICTURE_BYTES));
    if (!DestBMP) {
        std::printf("Can't get memory for DestBMP!");
        return 1;
    }

    static SourcePicture picture;
    if (!decode_picture(picture_name, SrcBMP, &picture)) return 1;

    uint8_t palette[PALETTE_BYTES];
    if (!read_palette(palette, "PALETTE.PAL")) {
        std::printf("Cannot open PAL file %s!\n", "PALETTE.PAL");
        return 1;
    }
    map_picture(SrcBMP, picture, palette, DestBMP);

    TextureHeader header;
    fill_texture_header(&header, picture.Columns, picture.Rows, 1, 0);
    uint8_t header_bytes[TEXTURE_HEADER_SIZE];
    encode_texture_header(header, header_bytes);

    std::string texture_name = dos_with_extension(argv[1], ".TEX");
    SafeFile out;
    size_t frame_bytes = static_cast<size_t>(picture.Columns) * picture.Rows;
    if (!safe_open(&out, texture_name) || !safe_write(&out, header_bytes, sizeof(header_bytes)) ||
        !safe_write(&out, DestBMP, frame_bytes) || !safe_commit(&out)) {
        safe_abandon(&out);
        std::printf("Cannot save to TEX file %s !\n", texture_name.c_str());
        return 1;
    }
    std::free(DestBMP);
    std::free(SrcBMP);
    return 0;
}
