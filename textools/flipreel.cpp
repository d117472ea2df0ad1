// flipreel: builds one texture file with several animation frames from a list file.
//
// The list holds whitespace-separated tokens: the frame count A, a multiplier B, the
// rate in frames per second, then the pictures (GIF or PNG) of the A x B frames in order.
//   flipreel anim.lst   reads ANIM.LST, writes ANIM.TEX next to it.
#include <cctype>
#include <cerrno>
#include <climits>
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

static FILE* List = nullptr;
static std::string ListName;
static SafeFile Out;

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
        std::printf("Bad %s \"%s\" in list file %s!\n", what, token.c_str(), ListName.c_str());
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

int main(int argc, char** argv) {
    if (argc != 2) {
        print_usage("        FLIPREEL listfile\n\n");
        return 1;
    }
    uint8_t palette[PALETTE_BYTES];
    if (!read_palette(palette, "PALETTE.PAL")) {
        std::printf("Cannot open PAL file %s!\n", "PALETTE.PAL");
        return 1;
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

    // The list file's own name, upper-cased (the directory part keeps its case).
    std::string dir, base;
    dos_split(argv[1], &dir, &base);
    for (char& c : base) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    ListName = dir + base;
    List = std::fopen(dos_find(ListName).c_str(), "r");
    if (!List) {
        std::printf("Cannot open list file!\n");
        return 1;
    }
    if (dos_ends_with(ListName, ".TEX")) {
        std::printf("Cannot use list file %s: its texture would overwrite it!\n", ListName.c_str());
        fail();
    }
    if (!safe_open(&Out, dos_with_extension(argv[1], ".TEX"))) {
        std::printf("Cannot open TEX file!\n");
        fail();
    }

    int32_t count = read_number("frame count");
    int32_t multiplier = read_number("multiplier");
    int32_t rate = read_number("rate");
    // The frame total is the 16-bit product; anything up to 1 still makes one frame.
    uint32_t product = static_cast<uint32_t>(count) * static_cast<uint32_t>(multiplier);
    int16_t total = static_cast<int16_t>(static_cast<uint16_t>(product & 0xFFFF));

    std::string name;
    if (!next_token(&name)) {
        std::printf("List file %s names no picture!\n", ListName.c_str());
        fail();
    }
    static SourcePicture first, picture;
    if (!decode_picture(name, SrcBMP, &first)) fail();
    map_picture(SrcBMP, first, palette, DestBMP);
    TextureHeader header;
    fill_texture_header(&header, first.Columns, first.Rows, static_cast<uint8_t>(count & 0xFF),
                        static_cast<uint8_t>(rate & 0xFF));
    uint8_t header_bytes[TEXTURE_HEADER_SIZE];
    encode_texture_header(header, header_bytes);
    size_t frame_bytes = static_cast<size_t>(first.Columns) * first.Rows;
    write_or_fail(header_bytes, sizeof(header_bytes));
    write_or_fail(DestBMP, frame_bytes);

    // A list that ends early repeats its last picture, whose frame is still in DestBMP.
    for (int frame = 1; frame < total; ++frame) {
        if (next_token(&name)) {
            if (!decode_picture(name, SrcBMP, &picture)) fail();
            if (picture.Columns != first.Columns || picture.Rows != first.Rows) {
                report_picture(picture, name,
                               std::to_string(picture.Columns) + " x " +
                                   std::to_string(picture.Rows) + ", not " +
                                   std::to_string(first.Columns) + " x " +
                                   std::to_string(first.Rows) + " like the first picture");
                fail();
            }
            map_picture(SrcBMP, picture, palette, DestBMP);
        }
        write_or_fail(DestBMP, frame_bytes);
    }
    std::fclose(List);
    List = nullptr;
    if (!safe_commit(&Out)) {
        std::printf("Cannot save to TEX file %s !\n", Out.Path.c_str());
        return 1;
    }
    std::free(DestBMP);
    std::free(SrcBMP);
    return 0;
}
