// flipreel: builds one texture file with several animation frames, from a list file or
// from an animated GIF.
//
// The list holds whitespace-separated tokens: the frame count A, a multiplier B, the
// rate in frames per second, then the pictures (GIF or PNG) of the A x B frames in order.
//   flipreel anim.lst            reads ANIM.LST, writes ANIM.TEX next to it.
//   flipreel fire.gif            an animated GIF (told by its contents): every frame as a
//                                viewer shows it, writes FIRE.TEX.
//   flipreel fire.gif OUT.TEX    either kind, writing the texture under the name given.
// The options of picbake (--dither, --match oklab, --preview FILE.png) work here too.
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "animation.h"
#include "common/printable.h"
#include "common/safe_file.h"
#include "convert.h"
#include "dosname.h"
#include "kelgif.h"
#include "palette.h"
#include "preview.h"
#include "texture.h"

// The picture as decoded, row after row, and the texture frame, column by column.
static uint8_t* SrcBMP = nullptr;
static uint8_t* DestBMP = nullptr;

static FILE* List = nullptr;
static std::string ListName;
static SafeFile Out;
static ToolOptions Options;
static std::vector<std::string> PicturesRead; // their paths, which the preview must spare
static PreviewTexture Preview;
// The colour matching of every frame, which keeps what one frame needed for the next.
static std::unique_ptr<PictureMapper> Mapper;

static const char* const Help =
    "\nUsage:\n"
    "        FLIPREEL [options] listfile|file.GIF [file.TEX]\n"
    "\n"
    "Makes LISTFILE.TEX of the pictures of a list file, or of the frames of an animated\n"
    "GIF, its colours matched to PALETTE.PAL. A second name is the texture to write.\n"
    "  --dither          spread each pixel's colour error over its neighbours\n"
    "                    (serpentine Floyd-Steinberg)\n"
    "  --match oklab     choose the nearest colour in OKLab (the default is rgb)\n"
    "  --preview FILE    also write FILE, a PNG picture of the frames through the\n"
    "                    palette at shade levels 0, 5, 10 and 15\n"
    "  --help            this text\n"
    "  --version         the version\n"
    "See TEXTURES.TXT for details.\n";

// The next whitespace-separated token of the list; false at its end.
static bool next_token(std::string* token) {
    int c;
    do c = std::getc(List);
    while (c != EOF && std::isspace(c));
    if (c == EOF) return false;
    token->clear();
    while (c != EOF && !std::isspace(c)) {
        token->push_back(static_cast<char>(c));
        c = std::getc(List);
    }
    return true;
}

// A decimal integer with an optional sign that fills the whole token and fits 32 bits.
static bool parse_number(const std::string& token, int32_t* value) {
    const char* text = token.c_str();
    const char* digits = (*text == '+' || *text == '-') ? text + 1 : text;
    if (!std::isdigit(static_cast<unsigned char>(*digits))) return false;
    char* end = nullptr;
    errno = 0;
    long number = std::strtol(text, &end, 10);
    if (*end != '\0' || errno == ERANGE || number < INT32_MIN || number > INT32_MAX) return false;
    *value = static_cast<int32_t>(number);
    return true;
}

[[noreturn]] static void fail() {
    safe_abandon(&Out);
    if (List) std::fclose(List);
    std::exit(1);
}

static int32_t read_number(const char* what) {
    std::string token;
    int32_t value = 0;
    if (!next_token(&token)) {
        std::printf("Missing %s in list file %s!\n", what, ListName.c_str());
        fail();
    }
    if (!parse_number(token, &value)) {
        // The token as a terminal can show it: a picture's bytes taken for a list, say.
        std::printf("Bad %s \"%s\" in list file %s!\n", what, printable(token).c_str(),
                    ListName.c_str());
        fail();
    }
    return value;
}

static void write_or_fail(const void* data, size_t size) {
    if (!safe_write(&Out, data, size)) {
        std::printf("Cannot save to TEX file %s !\n", Out.Path.c_str());
        fail();
    }
}

static void write_frame(const uint8_t* frame, size_t frame_bytes) {
    write_or_fail(frame, frame_bytes);
    if (!Options.Preview.empty())
        Preview.Pixels.insert(Preview.Pixels.end(), frame, frame + frame_bytes);
}

// Commits the texture and writes the preview; the exit code.
static int finish() {
    if (List) std::fclose(List);
    List = nullptr;
    if (!safe_commit(&Out)) {
        std::printf("Cannot save to TEX file %s !\n", Out.Path.c_str());
        return 1;
    }
    std::free(DestBMP);
    std::free(SrcBMP);
    if (Options.Preview.empty()) return 0;
    for (const std::string& path : PicturesRead)
        if (same_file(Options.Preview, path)) {
            std::printf("Cannot save to PNG file %s: it is one of the pictures!\n",
                        Options.Preview.c_str());
            return 1;
        }
    std::vector<uint8_t> palette_file;
    read_palette_file("PALETTE.PAL", &palette_file);
    return write_preview(Options.Preview, {Preview}, palette_file) ? 0 : 1;
}

static bool decode_listed(const std::string& name, SourcePicture* picture) {
    PicturesRead.push_back(dos_find(name));
    return decode_picture_at(PicturesRead.back(), name, SrcBMP, picture) != 0;
}

// The frames of an animated GIF (path is the file found for ListName).
static int build_from_gif(const std::string& path) {
    static KelGifMovie movie;
    PicturesRead.push_back(path);
    static SourcePicture picture;
    picture.Kind = "GIF";
    if (!kel_gif_movie(path.c_str(), PICTURE_BYTES, 255, &movie)) {
        std::string reason = kel_gif_reason(KelGifError);
        if (KelGifError == KELGIF_TOO_MANY_IMAGES) {
            reason = "more than 255 frames";
        } else if (KelGifError == KELGIF_TOO_LARGE) {
            const KelGifImage& image = movie.Images.back();
            reason = "frame " + std::to_string(movie.Images.size()) + " is " +
                     std::to_string(image.Width) + " x " + std::to_string(image.Height) +
                     ", more than " + std::to_string(PICTURE_BYTES) + " pixels";
        } else if (!movie.Images.empty()) {
            reason = "frame " + std::to_string(movie.Images.size()) + ": " + reason;
        }
        report_picture(picture, ListName, reason);
        fail();
    }
    int columns = 0, rows = 0;
    animation_size(movie, &columns, &rows);
    size_t pixels = static_cast<size_t>(columns) * static_cast<size_t>(rows);
    std::string size = std::to_string(columns) + " x " + std::to_string(rows);
    if (pixels == 0 || pixels > PICTURE_BYTES || columns > INT16_MAX || rows > INT16_MAX) {
        report_picture(picture, ListName,
                       pixels == 0 ? "picture is empty"
                       : pixels > PICTURE_BYTES
                           ? size + " is more than " + std::to_string(PICTURE_BYTES) + " pixels"
                           : size + " has a side of more than " + std::to_string(INT16_MAX) +
                                 " pixels");
        fail();
    }
    int frames = static_cast<int>(movie.Images.size());
    int rate = animation_rate(movie.Images.front().Delay);
    TextureHeader header;
    fill_texture_header(&header, columns, rows, static_cast<uint8_t>(frames),
                        static_cast<uint8_t>(rate));
    uint8_t header_bytes[TEXTURE_HEADER_SIZE];
    encode_texture_header(header, header_bytes);
    write_or_fail(header_bytes, sizeof(header_bytes));
    Preview = {columns, rows, frames, {}};

    picture.Columns = columns;
    picture.Rows = rows;
    picture.TrueColour = true;
    GifComposer composer(movie, columns, rows);
    for (int frame = 0; frame < frames; ++frame) {
        composer.next(&picture.Rgba);
        Mapper->map(SrcBMP, picture, DestBMP);
        write_frame(DestBMP, pixels);
    }
    return finish();
}

int main(int argc, char** argv) {
    Options = ToolOptions();
    PicturesRead.clear();
    Preview = PreviewTexture();
    if (!parse_tool_options(argc, argv, &Options)) return 1;
    if (Options.Version) {
        std::printf("flipreel %s\n", KORVANE_VERSION);
        return 0;
    }
    if (Options.Help) {
        std::printf("%s", Help);
        return 0;
    }
    if (Options.Names.empty() || Options.Names.size() > 2) {
        print_usage("        FLIPREEL listfile\n\n");
        return 1;
    }
    const std::string& input = Options.Names[0];
    const bool named_output = Options.Names.size() == 2;
    uint8_t palette[PALETTE_BYTES];
    if (!read_palette(palette, "PALETTE.PAL")) {
        std::printf("Cannot open PAL file %s!\n", "PALETTE.PAL");
        return 1;
    }
    Mapper = std::make_unique<PictureMapper>(palette, Options.Map);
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

    // The list file's own name, upper-cased (the directory part keeps its case).
    std::string dir, base;
    dos_split(input, &dir, &base);
    for (char& c : base) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    ListName = dir + base;
    std::string path = dos_find(ListName);
    List = std::fopen(path.c_str(), "r");
    if (!List) {
        std::printf("Cannot open list file!\n");
        return 1;
    }
    char head[3] = {0, 0, 0};
    bool animated = std::fread(head, 1, 3, List) == 3 && std::memcmp(head, "GIF", 3) == 0;
    std::rewind(List);
    const char* kind = animated ? "GIF" : "list";
    std::string texture_name = named_output ? Options.Names[1] : dos_with_extension(input, ".TEX");
    if (named_output ? same_file(texture_name, path) : dos_ends_with(ListName, ".TEX")) {
        std::printf("Cannot use %s file %s: its texture would overwrite it!\n", kind,
                    ListName.c_str());
        fail();
    }
    // The preview replaces neither the texture nor the list it is made from.
    if (!Options.Preview.empty() &&
        (same_path(Options.Preview, texture_name) || same_path(Options.Preview, path))) {
        std::printf("Cannot save to PNG file %s: it is %s!\n", Options.Preview.c_str(),
                    same_path(Options.Preview, path)
                        ? (animated ? "one of the pictures" : "the list file")
                        : "the texture");
        fail();
    }
    if (!safe_open(&Out, write_target(texture_name))) {
        std::printf("Cannot open TEX file!\n");
        fail();
    }
    if (animated) {
        std::fclose(List);
        List = nullptr;
        return build_from_gif(path);
    }

    int32_t count = read_number("frame count");
    int32_t multiplier = read_number("multiplier");
    int32_t rate = read_number("rate");
    // The frame total is the 16-bit product; anything up to 1 still makes one frame.
    uint32_t product = static_cast<uint32_t>(count) * static_cast<uint32_t>(multiplier);
    int16_t total = static_cast<int16_t>(static_cast<uint16_t>(product & 0xFFFF));
    // The file must hold at least the frames its header shows (the low byte of the count):
    // a multiplier of 0, a negative number or a product beyond 16 bits would leave the
    // header promising frames that are not there.
    const int written = total > 1 ? total : 1;
    if (written < (count & 0xFF)) {
        if (int64_t(count) * multiplier > INT16_MAX)
            std::printf("List file %s: %d x %d frames are more than %d!\n", ListName.c_str(), count,
                        multiplier, INT16_MAX);
        else
            std::printf("List file %s: %d x %d frames are fewer than the %d shown!\n",
                        ListName.c_str(), count, multiplier, count & 0xFF);
        fail();
    }

    std::string name;
    if (!next_token(&name)) {
        std::printf("List file %s names no picture!\n", ListName.c_str());
        fail();
    }
    static SourcePicture first, picture;
    if (!decode_listed(name, &first)) fail();
    Mapper->map(SrcBMP, first, DestBMP);
    TextureHeader header;
    fill_texture_header(&header, first.Columns, first.Rows, static_cast<uint8_t>(count & 0xFF),
                        static_cast<uint8_t>(rate & 0xFF));
    uint8_t header_bytes[TEXTURE_HEADER_SIZE];
    encode_texture_header(header, header_bytes);
    size_t frame_bytes = static_cast<size_t>(first.Columns) * first.Rows;
    write_or_fail(header_bytes, sizeof(header_bytes));
    Preview = {first.Columns, first.Rows, count & 0xFF, {}};
    write_frame(DestBMP, frame_bytes);

    // A list that ends early repeats its last picture, whose frame is still in DestBMP.
    for (int frame = 1; frame < total; ++frame) {
        if (next_token(&name)) {
            if (!decode_listed(name, &picture)) fail();
            if (picture.Columns != first.Columns || picture.Rows != first.Rows) {
                report_picture(picture, name,
                               std::to_string(picture.Columns) + " x " +
                                   std::to_string(picture.Rows) + ", not " +
                                   std::to_string(first.Columns) + " x " +
                                   std::to_string(first.Rows) + " like the first picture");
                fail();
            }
            Mapper->map(SrcBMP, picture, DestBMP);
        }
        write_frame(DestBMP, frame_bytes);
    }
    return finish();
}
