/*
 * Decodes PNG pictures held in memory and encodes RGB pictures to PNG bytes, both through libpng
 * with callbacks that work on memory. On each side an outer function loads the library and owns
 * the libpng structures, while an inner one sets the jump point and makes the calls that read or
 * write. An error callback jumps back to that point, the inner function returns false and the
 * outer one frees the structures.
 */
#include "pngfile.h"

#include <png.h>

#include "common/png_library.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>

// Told without libpng, so that a picture of another kind never loads it.
bool png_signature(const uint8_t* data, size_t size) {
    static const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    return size >= 8 && std::memcmp(data, signature, 8) == 0;
}

namespace {

// Everything libpng's callbacks need; kept outside the frame that calls setjmp, so that
// nothing with a destructor is skipped when an error jumps back.
struct ReadState {
    const uint8_t* Cur;
    const uint8_t* End;
    char Message[200];
};

void read_bytes(png_structp png, png_bytep out, size_t length) {
    ReadState* state = static_cast<ReadState*>(png_get_io_ptr(png));
    // Comparing with the bytes left never forms a pointer past the end; png_error does not return,
    // so the copy runs only when all the bytes are there.
    if (static_cast<size_t>(state->End - state->Cur) < length)
        png_error(png, "picture data end early");
    std::memcpy(out, state->Cur, length);
    state->Cur += length;
}

void on_error(png_structp png, png_const_charp message) {
    ReadState* state = static_cast<ReadState*>(png_get_error_ptr(png));
    // Copied before the jump, since libpng may have built the text in a frame that the jump
    // discards; a longer one is cut to 199 characters.
    std::snprintf(state->Message, sizeof(state->Message), "%s", message ? message : "");
    png_longjmp(png, 1);
}

void on_warning(png_structp, png_const_charp) {}

// libpng's words made to read like the decoder's other reasons.
std::string reason_for(const char* message) {
    std::string text = message;
    size_t crc = text.find(": CRC error");
    // "IDAT: CRC error" becomes "bad CRC in IDAT chunk"; this has to come before the test for
    // "IDAT: ", which would match it too.
    if (crc != std::string::npos) return "bad CRC in " + text.substr(0, crc) + " chunk";
    if (text == "Not enough image data" || text == "Read Error") return "picture data end early";
    if (text.compare(0, 6, "IDAT: ") == 0) return "corrupt picture data"; // the inflater's words
    // Lowers a leading capital unless the next character is a capital too or sorts before them:
    // "Invalid" becomes "invalid", "IHDR" stays.
    if (!text.empty() && text[0] >= 'A' && text[0] <= 'Z' && !(text.size() > 1 && text[1] <= 'Z'))
        text[0] = static_cast<char>(text[0] + 32);
    return text.empty() ? "unreadable PNG picture" : text;
}

struct Rows {
    std::vector<png_bytep> Pointers;
};

// The part that libpng may leave by a jump: only plain data live in its frame.
bool decode(png_structp png, png_infop info, ReadState* state, size_t max_pixels, int max_side,
            PngImage* image, Rows* rows, bool* too_large) {
    // Gives 0 at first; a later libpng error arrives here again with 1.
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_read_fn(png, state, read_bytes);
    // Sides are judged below, with the converters' own limits and words.
    png_set_user_limits(png, PNG_UINT_31_MAX, PNG_UINT_31_MAX);
    png_read_info(png, info);

    png_uint_32 width = 0, height = 0;
    int depth = 0, colour_type = 0, interlace = 0;
    png_get_IHDR(png, info, &width, &height, &depth, &colour_type, &interlace, nullptr, nullptr);
    // Stored before the limits are judged, so a picture refused as too large still reports its
    // sides.
    image->Width = static_cast<int>(width);
    image->Height = static_cast<int>(height);
    // The product is taken in 64 bits: 65536 x 65536 would wrap to 0 in 32.
    if (static_cast<uint64_t>(width) * height > max_pixels ||
        width > static_cast<unsigned>(max_side) || height > static_cast<unsigned>(max_side)) {
        *too_large = true;
        return false;
    }

    image->Indexed = colour_type == PNG_COLOR_TYPE_PALETTE;
    std::memset(image->Colours, 0, sizeof(image->Colours));
    // A transparency chunk may list fewer entries than the palette; the rest stay opaque.
    std::memset(image->Alpha, 255, sizeof(image->Alpha));
    if (image->Indexed) {
        png_colorp colours = nullptr;
        int count = 0;
        if (png_get_PLTE(png, info, &colours, &count) & PNG_INFO_PLTE) {
            for (int i = 0; i < count && i < 256; ++i) {
                image->Colours[i * 3] = colours[i].red;
                image->Colours[i * 3 + 1] = colours[i].green;
                image->Colours[i * 3 + 2] = colours[i].blue;
            }
        }
        png_bytep alpha = nullptr;
        int alpha_count = 0;
        if (png_get_tRNS(png, info, &alpha, &alpha_count, nullptr) & PNG_INFO_tRNS) {
            for (int i = 0; i < alpha_count && i < 256; ++i) image->Alpha[i] = alpha[i];
        }
        png_set_packing(png); // 1, 2 and 4-bit indices one to a byte
    } else {
        png_set_expand(png); // grey below 8 bits to 8, a transparency chunk to alpha
        png_set_scale_16(png);
        png_set_gray_to_rgb(png);
        // Adds an opaque fourth byte only where there is no alpha channel yet.
        png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    }
    png_set_interlace_handling(png);
    // Makes png_get_rowbytes tell the converted size, so it has to follow the transforms above.
    png_read_update_info(png, info);

    size_t channels = image->Indexed ? 1 : 4;
    size_t row_bytes = static_cast<size_t>(width) * channels;
    // libpng writes whole rows at the pointers set below, so a longer row than reckoned would run
    // into the next one, and the last past the buffer.
    if (png_get_rowbytes(png, info) != row_bytes) png_error(png, "unexpected row layout");
    image->Pixels.assign(row_bytes * height, 0);
    rows->Pointers.resize(height);
    for (png_uint_32 y = 0; y < height; ++y)
        rows->Pointers[y] = image->Pixels.data() + y * row_bytes;
    png_read_image(png, rows->Pointers.data());
    // Reads on to the end chunk, so a file cut off after its last pixel fails too.
    png_read_end(png, nullptr);
    return true;
}

} // namespace

bool png_decode(const uint8_t* data, size_t size, size_t max_pixels, int max_side, PngImage* image,
                std::string* reason) {
    image->Width = image->Height = 0;
    image->Pixels.clear();
    if (!png_signature(data, size)) {
        *reason = "not a PNG picture";
        return false;
    }
    if (!png_library_load(reason)) return false;
    ReadState state = {data, data + size, {0}};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &state, on_error, on_warning);
    if (!png) {
        *reason = "cannot start the PNG decoder";
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        *reason = "cannot start the PNG decoder";
        return false;
    }
    Rows rows;
    bool too_large = false;
    // A refusal by size leaves Message empty; too_large tells it from a libpng error.
    bool ok = decode(png, info, &state, max_pixels, max_side, image, &rows, &too_large);
    png_destroy_read_struct(&png, &info, nullptr);
    if (!ok) {
        image->Pixels.clear();
        *reason = too_large ? "too large" : reason_for(state.Message);
    }
    return ok;
}

namespace {

struct WriteState {
    std::vector<uint8_t>* Out;
    char Message[200];
};

void write_bytes(png_structp png, png_bytep data, size_t length) {
    WriteState* state = static_cast<WriteState*>(png_get_io_ptr(png));
    state->Out->insert(state->Out->end(), data, data + length);
}

// Needed because libpng's default flush would take the WriteState for a FILE.
void flush_nothing(png_structp) {}

void on_write_error(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}

bool encode(png_structp png, png_infop info, WriteState* state, int width, int height,
            const uint8_t* rgb) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_write_fn(png, state, write_bytes, flush_nothing);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // Rows are packed without padding; size_t holds offsets beyond an int, such as 30000 x 30000 x
    // 3 = 2,700,000,000.
    for (int y = 0; y < height; ++y)
        png_write_row(png, rgb + static_cast<size_t>(y) * static_cast<size_t>(width) * 3);
    png_write_end(png, nullptr);
    return true;
}

} // namespace

bool png_encode_rgb(int width, int height, const uint8_t* rgb, std::vector<uint8_t>* out) {
    out->clear();
    // Checked before encode casts the sides to unsigned, where a negative one would turn huge.
    if (width <= 0 || height <= 0 || !png_library_load(nullptr)) return false;
    WriteState state = {out, {0}};
    png_structp png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, &state, on_write_error, on_warning);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    bool ok = encode(png, info, &state, width, height, rgb);
    png_destroy_write_struct(&png, &info);
    // When this is false, out may hold the start of a picture.
    return ok;
}
