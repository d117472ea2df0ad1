// picbake: turns pictures into texture files with one frame each.
//
//   picbake wall.gif   reads WALL.GIF (found whatever its case) and PALETTE.PAL,
//                      writes WALL.TEX next to the picture.
//   picbake wall.png   reads wall.png when that file holds a PNG picture (otherwise
//                      WALL.GIF as above), writes WALL.TEX.
//   picbake a.gif b.png c.gif
//                      converts each picture to its own texture; a picture that fails is
//                      reported and the others are still converted.
// Whether a picture is a GIF or a PNG is told by its contents, not by its name. Options
// (--dither, --match oklab, --preview FILE.png) change how colours are matched and add a
// preview picture; without them the textures are those of the plain nearest colour.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "common/dos_find.h"
#include "common/safe_file.h"
#include "convert.h"
#include "dosname.h"
#include "palette.h"
#include "preview.h"
#include "texture.h"

// The picture as decoded, row after row, and the texture frame, column by column.
static uint8_t* SrcBMP = nullptr;
static uint8_t* DestBMP = nullptr;

static const char* const Help =
    "\nUsage:\n"
    "        PICBAKE [options] file.GIF|file.PNG ...\n"
    "\n"
    "Makes FILE.TEX of each picture, its colours matched to PALETTE.PAL.\n"
    "  --dither          spread each pixel's colour error over its neighbours\n"
    "                    (serpentine Floyd-Steinberg)\n"
    "  --match oklab     choose the nearest colour in OKLab (the default is rgb)\n"
    "  --preview FILE    also write FILE, a PNG picture of the textures through the\n"
    "                    palette at shade levels 0, 5, 10 and 15\n"
    "  --help            this text\n"
    "  --version         the version\n"
    "See TEXTURES.TXT for details.\n";

static std::string picture_name_of(const std::string& arg) {
    return picture_is_png(arg) ? arg : dos_with_extension(arg, ".GIF");
}

int main(int argc, char** argv) {
    ToolOptions options;
    if (!parse_tool_options(argc, argv, &options)) return 1;
    if (options.Version) {
        std::printf("picbake %s\n", KORVANE_VERSION);
        return 0;
    }
    if (options.Help) {
        std::printf("%s", Help);
        return 0;
    }
    if (options.Names.empty()) {
        print_usage("        PICBAKE file.GIF\n");
        return 1;
    }
    if (!options.Preview.empty()) {
        for (const std::string& name : options.Names)
            if (same_file(options.Preview, dos_find(picture_name_of(name)))) {
                std::printf("Cannot save to PNG file %s: it is one of the pictures!\n",
                            options.Preview.c_str());
                return 1;
            }
        for (const std::string& name : options.Names)
            if (same_path(options.Preview, dos_with_extension(name, ".TEX"))) {
                std::printf("Cannot save to PNG file %s: it is one of the textures!\n",
                            options.Preview.c_str());
                return 1;
            }
    }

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

    uint8_t palette[PALETTE_BYTES];
    bool have_palette = false;
    bool failed = false;
    std::vector<std::string> made; // the textures written so far, with their pictures
    std::vector<std::string> made_from;
    std::vector<PreviewTexture> previews;
    static SourcePicture picture;
    // The colour matching, which keeps what one picture needed for the next.
    std::unique_ptr<PictureMapper> mapper;

    for (const std::string& name : options.Names) {
        std::string picture_name = picture_name_of(name);
        if (!decode_picture(picture_name, SrcBMP, &picture)) {
            failed = true;
            continue;
        }
        if (!have_palette) {
            if (!read_palette(palette, "PALETTE.PAL")) {
                std::printf("Cannot open PAL file %s!\n", "PALETTE.PAL");
                return 1;
            }
            have_palette = true;
            mapper = std::make_unique<PictureMapper>(palette, options.Map);
        }
        mapper->map(SrcBMP, picture, DestBMP);

        TextureHeader header;
        fill_texture_header(&header, picture.Columns, picture.Rows, 1, 0);
        uint8_t header_bytes[TEXTURE_HEADER_SIZE];
        encode_texture_header(header, header_bytes);

        // Two pictures of one run with one texture name: the first one keeps it.
        std::string texture_name = dos_with_extension(name, ".TEX");
        bool taken = false;
        for (size_t i = 0; i < made.size() && !taken; ++i) {
            if (made[i] != texture_name) continue;
            std::printf("Cannot save to TEX file %s: made from %s already!\n", texture_name.c_str(),
                        made_from[i].c_str());
            taken = true;
        }
        if (taken) {
            failed = true;
            continue;
        }
        SafeFile out;
        size_t frame_bytes = static_cast<size_t>(picture.Columns) * picture.Rows;
        if (!safe_open(&out, write_target(texture_name)) ||
            !safe_write(&out, header_bytes, sizeof(header_bytes)) ||
            !safe_write(&out, DestBMP, frame_bytes) || !safe_commit(&out)) {
            safe_abandon(&out);
            std::printf("Cannot save to TEX file %s !\n", texture_name.c_str());
            failed = true;
            continue;
        }
        made.push_back(texture_name);
        made_from.push_back(picture_name);
        if (!options.Preview.empty())
            previews.push_back({picture.Columns, picture.Rows, 1,
                                std::vector<uint8_t>(DestBMP, DestBMP + frame_bytes)});
    }

    if (!previews.empty()) {
        std::vector<uint8_t> palette_file;
        read_palette_file("PALETTE.PAL", &palette_file);
        if (!write_preview(options.Preview, previews, palette_file)) failed = true;
    }
    std::free(DestBMP);
    std::free(SrcBMP);
    return failed ? 1 : 0;
}
