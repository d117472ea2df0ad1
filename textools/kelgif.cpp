#include "kelgif.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

constinit thread_local KelGifStatus KelGifError = KELGIF_OK;
constinit thread_local int KelGifTransparent = -1;
constinit thread_local uint8_t KelGifColours[768] = {};

// ---- byte source: a file read in large pieces, or a block of memory ----------------

constexpr size_t FILE_BUFFER_SIZE = KELGIF_BUFFER_SIZE;

struct GifSource {
    FILE* File; // null for memory
    const uint8_t* Cur;
    const uint8_t* End;
    uint8_t* Buffer; // FILE_BUFFER_SIZE bytes when reading a file
};

static bool source_fill(GifSource* src) {
    if (!src->File) return false;
    size_t got = std::fread(src->Buffer, 1, FILE_BUFFER_SIZE, src->File);
    src->Cur = src->Buffer;
    src->End = src->Buffer + got;
    return got > 0;
}

// The next byte, or -1 at the end of the data.
static int source_byte(GifSource* src) {
    if (src->Cur == src->End && !source_fill(src)) return -1;
    return *src->Cur++;
}

// Copies up to size bytes (all of them unless the data end) and returns the count.
static size_t source_read(GifSource* src, uint8_t* dest, size_t size) {
    size_t done = 0;
    while (done < size) {
        if (src->Cur == src->End && !source_fill(src)) break;
        size_t n = static_cast<size_t>(src->End - src->Cur);
        if (n > size - done) n = size - done;
        std::memcpy(dest + done, src->Cur, n);
        src->Cur += n;
        done += n;
    }
    return done;
}

// Skips sub-blocks up to and including the zero-length terminator.
static bool skip_sub_blocks(GifSource* src) {
    uint8_t scrap[255];
    for (;;) {
        int length = source_byte(src);
        if (length < 0) return false;
        if (length == 0) return true;
        if (source_read(src, scrap, static_cast<size_t>(length)) != static_cast<size_t>(length))
            return false;
    }
}

// ---- code reader: the sub-blocks' bytes gathered into chunks, read LSB first -------

constexpr size_t CHUNK_SIZE = 16 * 255;

struct CodeReader {
    GifSource* Src;
    uint8_t* Chunk; // CHUNK_SIZE bytes and 8 bytes of padding
    const uint8_t* Cur;
    const uint8_t* End;
    uint64_t Bits;   // unread bits, the next code in the low ones
    unsigned Count;  // number of unread bits
    bool BlocksDone; // the terminator block (or the end of the file) has been met
};

// Collects the next sub-blocks into the chunk. Returns false when no data are left.
static bool gather_chunk(CodeReader* reader) {
    size_t length = 0;
    while (!reader->BlocksDone && length + 255 <= CHUNK_SIZE) {
        int block = source_byte(reader->Src);
        if (block <= 0) {
            reader->BlocksDone = true;
            break;
        }
        size_t got = source_read(reader->Src, reader->Chunk + length, static_cast<size_t>(block));
        length += got;
        if (got < static_cast<size_t>(block)) reader->BlocksDone = true;
    }
    std::memset(reader->Chunk + length, 0, 8);
    reader->Cur = reader->Chunk;
    reader->End = reader->Chunk + length;
    return length > 0;
}

static void refill_slow(CodeReader* reader) {
    while (reader->Count <= 56) {
        if (reader->Cur == reader->End && !gather_chunk(reader)) return;
        reader->Bits |= static_cast<uint64_t>(*reader->Cur++) << reader->Count;
        reader->Count += 8;
    }
}

static inline uint64_t load_le64(const uint8_t* p) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
#else
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i) v = (v << 8) | p[i];
    return v;
#endif
}

// ---- LZW decoding ------------------------------------------------------------------

constexpr int MAX_CODES = 4096;
constexpr size_t STRING_SLACK = MAX_CODES + 32; // room for one string and the over-copy

// Every string of the code table also lies in the output already: the string of a new
// code is the previous string followed by the first byte of the current one, which
// is where they stand in the output. So a code is its string's position and length,
// and decoding it is a copy from earlier output. The single-byte strings of the first
// codes sit in a small block of their own just before the output, so that every code
// in the table decodes the same way.
struct LzwEntry {
    uint32_t Pos; // from the start of the work area: the byte block, then the output
    uint32_t Len;
};

constexpr uint32_t LITERALS = 256 + 16; // the byte block and room for the over-copy

// Copies len bytes from an earlier place to dest, 16 at a time. It writes up to 15
// bytes past dest + len (inside the slack); the bytes it needs lie before dest, so the
// stores never change them.
static inline void copy_string(uint8_t* dest, const uint8_t* src, uint32_t len) {
    for (;;) {
        uint64_t a = load_le64(src);
        uint64_t b = load_le64(src + 8);
        std::memcpy(dest, &a, 8);
        std::memcpy(dest + 8, &b, 8);
        if (len <= 16) return;
        len -= 16;
        src += 16;
        dest += 16;
    }
}

// Decodes the code stream into area + LITERALS (total bytes wanted, STRING_SLACK more
// writable); the first LITERALS bytes of area are the byte block.
static KelGifStatus decode_lzw(CodeReader* reader, int min_code_size, LzwEntry* table,
                               uint8_t* area, size_t total) {
    const unsigned clear = 1u << min_code_size;
    const unsigned end_code = clear + 1;
    const unsigned first_free = clear + 2;
    for (unsigned i = 0; i < 256; ++i) area[i] = static_cast<uint8_t>(i);
    std::memset(area + 256, 0, LITERALS - 256);
    for (unsigned c = 0; c < clear; ++c) table[c] = {c & 0xFF, 1};
    uint8_t* const out = area + LITERALS;

    unsigned code_size = static_cast<unsigned>(min_code_size) + 1;
    unsigned limit = 1u << code_size;
    unsigned next = first_free;
    bool have_prev = false;
    uint32_t prev_pos = 0, prev_len = 0; // prev_pos from the start of area
    size_t pos = 0;

    uint64_t bits = reader->Bits;
    unsigned count = reader->Count;
    const uint8_t* cur = reader->Cur;
    const uint8_t* end = reader->End;

    for (;;) {
        if (count < code_size) {
            if (end - cur >= 8) {
                bits |= load_le64(cur) << count;
                cur += (63 - count) >> 3;
                count |= 56;
            } else {
                reader->Bits = bits;
                reader->Count = count;
                reader->Cur = cur;
                refill_slow(reader);
                bits = reader->Bits;
                count = reader->Count;
                cur = reader->Cur;
                end = reader->End;
                if (count < code_size) return pos >= total ? KELGIF_OK : KELGIF_TRUNCATED;
            }
        }
        unsigned code = static_cast<unsigned>(bits) & (limit - 1);
        bits >>= code_size;
        count -= code_size;

        if (code == clear) {
            code_size = static_cast<unsigned>(min_code_size) + 1;
            limit = 1u << code_size;
            next = first_free;
            have_prev = false;
            continue;
        }
        if (code == end_code) return pos >= total ? KELGIF_OK : KELGIF_TRUNCATED;

        const uint32_t start = static_cast<uint32_t>(pos) + LITERALS;
        if (!have_prev) {
            // First code of the stream or after a clear code: a single pixel; a code
            // not yet in the table decodes as pixel 0.
            out[pos++] = code < clear ? static_cast<uint8_t>(code) : 0;
            have_prev = true;
            prev_pos = start;
            prev_len = 1;
            if (pos >= total) return KELGIF_OK;
            continue;
        }

        uint32_t len;
        if (code < next) {
            const LzwEntry e = table[code];
            copy_string(out + pos, area + e.Pos, e.Len);
            len = e.Len;
        } else if (code == next) {
            // The string that repeats its own first byte: previous string + its first byte.
            copy_string(out + pos, area + prev_pos, prev_len);
            out[pos + prev_len] = area[prev_pos];
            len = prev_len + 1;
        } else {
            return KELGIF_CORRUPT;
        }
        if (next < MAX_CODES) {
            table[next].Pos = prev_pos;
            table[next].Len = prev_len + 1;
            ++next;
            if (next == limit && code_size < 12) {
                ++code_size;
                limit <<= 1;
            }
        }
        prev_pos = start;
        prev_len = len;
        pos += len;
        if (pos >= total) return KELGIF_OK;
    }
}

// Copies the decoded rows to the picture, putting interlaced rows in display order.
static void deliver_rows(const uint8_t* decoded, uint8_t* picture, int width, int height,
                         bool interlaced) {
    size_t row_bytes = static_cast<size_t>(width);
    if (!interlaced) {
        std::memcpy(picture, decoded, row_bytes * static_cast<size_t>(height));
        return;
    }
    static const int Start[4] = {0, 4, 2, 1};
    static const int Step[4] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass)
        for (int row = Start[pass]; row < height; row += Step[pass]) {
            std::memcpy(picture + static_cast<size_t>(row) * row_bytes, decoded, row_bytes);
            decoded += row_bytes;
        }
}

// ---- the file's blocks -------------------------------------------------------------

// Reads a colour table of the given entries into colours (768 bytes, 8-bit; the
// entries it lacks are black).
static bool read_colour_table(GifSource* src, int entries, uint8_t colours[768]) {
    size_t bytes = static_cast<size_t>(entries) * 3;
    std::memset(colours, 0, 768);
    return source_read(src, colours, bytes) == bytes;
}

static void six_bit_palette(const uint8_t colours[768], uint8_t* palette) {
    if (!palette) return;
    for (size_t i = 0; i < 768; ++i) palette[i] = static_cast<uint8_t>(colours[i] >> 2);
}

struct ScreenInfo {
    int Width = 0, Height = 0;
    bool HasTable = false;
    uint8_t Colours[768]; // the global table, 8-bit
};

// The signature, the logical screen and the global colour table.
static KelGifStatus read_screen(GifSource* src, ScreenInfo* screen) {
    uint8_t head[13];
    size_t got = source_read(src, head, 13);
    if (got < 3 || std::memcmp(head, "GIF", 3) != 0) return KELGIF_NOT_GIF;
    if (got < 13) return KELGIF_TRUNCATED;
    screen->Width = head[6] | (head[7] << 8);
    screen->Height = head[8] | (head[9] << 8);
    std::memset(screen->Colours, 0, 768);
    screen->HasTable = (head[10] & 0x80) != 0;
    if (screen->HasTable && !read_colour_table(src, 2 << (head[10] & 7), screen->Colours))
        return KELGIF_TRUNCATED;
    return KELGIF_OK;
}

struct GraphicControl {
    int Transparent = -1;
    int Disposal = 0;
    int Delay = 0;
};

// Extension blocks up to the next image separator, which is consumed. The last graphic
// control block before the image tells its transparency, disposal and delay.
// KELGIF_NO_IMAGE at the trailer; *at_end says the data ended where a block would begin.
static KelGifStatus next_image(GifSource* src, GraphicControl* control, bool* at_end) {
    *at_end = false;
    for (;;) {
        int kind = source_byte(src);
        if (kind < 0) {
            *at_end = true;
            return KELGIF_TRUNCATED;
        }
        if (kind == 0x3B) return KELGIF_NO_IMAGE;
        if (kind == 0x2C) return KELGIF_OK;
        if (kind != 0x21) return KELGIF_CORRUPT;
        int label = source_byte(src);
        if (label < 0) return KELGIF_TRUNCATED;
        if (label == 0xF9) {
            int length = source_byte(src);
            if (length < 0) return KELGIF_TRUNCATED;
            uint8_t block[255];
            if (source_read(src, block, static_cast<size_t>(length)) != static_cast<size_t>(length))
                return KELGIF_TRUNCATED;
            *control = GraphicControl();
            if (length >= 4) {
                control->Transparent = (block[0] & 1) ? block[3] : -1;
                control->Disposal = (block[0] >> 2) & 7;
                control->Delay = block[1] | (block[2] << 8);
            }
            if (length == 0) continue; // that zero was the terminator
        }
        if (!skip_sub_blocks(src)) return KELGIF_TRUNCATED;
    }
}

struct ImageInfo {
    int Left = 0, Top = 0, Width = 0, Height = 0;
    bool HasTable = false; // a local table was read
    uint8_t Colours[768];  // the local table, 8-bit, when HasTable
};

// Reads the image descriptor (after its separator) and its local colour table, then
// decodes the image into picture (capacity bytes). shown_width and shown_height, when
// given, get the sizes as soon as they are read. With finish, the rest of the image's
// data sub-blocks is skipped, so that the next block can be read.
static KelGifStatus decode_image(GifSource* src, ImageInfo* image, uint8_t* picture,
                                 size_t capacity, int* shown_width, int* shown_height,
                                 bool finish) {
    uint8_t desc[9];
    if (source_read(src, desc, 9) != 9) return KELGIF_TRUNCATED;
    image->Left = desc[0] | (desc[1] << 8);
    image->Top = desc[2] | (desc[3] << 8);
    int w = image->Width = desc[4] | (desc[5] << 8);
    int h = image->Height = desc[6] | (desc[7] << 8);
    if (shown_width) *shown_width = w;
    if (shown_height) *shown_height = h;
    image->HasTable = false;
    if (desc[8] & 0x80) {
        if (!read_colour_table(src, 2 << (desc[8] & 7), image->Colours)) return KELGIF_TRUNCATED;
        image->HasTable = true;
    }
    int min_code_size = source_byte(src);
    if (min_code_size < 0) return KELGIF_TRUNCATED;
    if (min_code_size < 2 || min_code_size > 9) return KELGIF_BAD_CODE_SIZE;
    if (w == 0 || h == 0) return KELGIF_EMPTY;
    size_t total = static_cast<size_t>(w) * static_cast<size_t>(h);
    if (total > capacity) return KELGIF_TOO_LARGE;

    // Working memory of this call: code table, decoded rows with slack, code chunk.
    size_t table_bytes = sizeof(LzwEntry) * MAX_CODES;
    size_t out_bytes = LITERALS + total + STRING_SLACK;
    uint8_t* work = static_cast<uint8_t*>(std::malloc(table_bytes + out_bytes + CHUNK_SIZE + 8));
    if (!work) {
        std::fputs("Can't get memory in KelGif!", stdout);
        std::fflush(stdout);
        std::exit(1);
    }
    LzwEntry* table = reinterpret_cast<LzwEntry*>(work);
    uint8_t* decoded = work + table_bytes;
    CodeReader reader = {src, decoded + out_bytes, nullptr, nullptr, 0, 0, false};
    reader.Cur = reader.End = reader.Chunk;

    KelGifStatus status = decode_lzw(&reader, min_code_size, table, decoded, total);
    if (status == KELGIF_OK) deliver_rows(decoded + LITERALS, picture, w, h, (desc[8] & 0x40) != 0);
    std::free(work);
    if (status == KELGIF_OK && finish && !reader.BlocksDone && !skip_sub_blocks(src))
        status = KELGIF_TRUNCATED;
    return status;
}

static KelGifStatus decode_gif(GifSource* src, uint8_t* picture, size_t capacity, uint8_t* palette,
                               int* width, int* height) {
    KelGifTransparent = -1;
    std::memset(KelGifColours, 0, sizeof(KelGifColours));
    if (palette) std::memset(palette, 0, 768);
    ScreenInfo screen;
    KelGifStatus status = read_screen(src, &screen);
    if (status != KELGIF_OK) return status;
    if (screen.HasTable) {
        std::memcpy(KelGifColours, screen.Colours, 768);
        six_bit_palette(KelGifColours, palette);
    }

    GraphicControl control;
    bool at_end = false;
    status = next_image(src, &control, &at_end);
    KelGifTransparent = control.Transparent;
    if (status != KELGIF_OK) return status;

    ImageInfo image;
    status = decode_image(src, &image, picture, capacity, width, height, false);
    if (image.HasTable) {
        std::memcpy(KelGifColours, image.Colours, 768);
        six_bit_palette(KelGifColours, palette);
    }
    return status;
}

static uint8_t* source_buffer() {
    uint8_t* buffer = static_cast<uint8_t*>(std::malloc(FILE_BUFFER_SIZE));
    if (!buffer) {
        std::fputs("Can't get memory in KelGif!", stdout);
        std::fflush(stdout);
        std::exit(1);
    }
    return buffer;
}

// Opens the file for reading in large pieces; null when it cannot be opened.
static FILE* open_source(const char* file_name, GifSource* src) {
    FILE* file = std::fopen(file_name, "rb");
    if (!file) {
        KelGifError = KELGIF_CANNOT_OPEN;
        KelGifTransparent = -1;
        return nullptr;
    }
    std::setvbuf(file, nullptr, _IONBF, 0); // we read in large pieces ourselves
    uint8_t* buffer = source_buffer();
    *src = {file, buffer, buffer, buffer};
    return file;
}

static void close_source(GifSource* src) {
    std::free(src->Buffer);
    std::fclose(src->File);
}

int KelGif(const char* file_name, uint8_t* picture, size_t capacity, uint8_t* palette, int* width,
           int* height) {
    GifSource src;
    if (!open_source(file_name, &src)) return 0;
    KelGifError = decode_gif(&src, picture, capacity, palette, width, height);
    close_source(&src);
    return KelGifError == KELGIF_OK;
}

int kel_gif_file(FILE* file, uint8_t* picture, size_t capacity, uint8_t* palette, int* width,
                 int* height) {
    uint8_t* buffer = source_buffer();
    GifSource src = {file, buffer, buffer, buffer};
    KelGifError = decode_gif(&src, picture, capacity, palette, width, height);
    std::free(buffer);
    return KelGifError == KELGIF_OK;
}

int kel_gif_buffered(FILE* file, uint8_t* buffer, size_t filled, uint8_t* picture, size_t capacity,
                     uint8_t* palette, int* width, int* height) {
    GifSource src = {file, buffer, buffer + filled, buffer};
    KelGifError = decode_gif(&src, picture, capacity, palette, width, height);
    return KelGifError == KELGIF_OK;
}

static KelGifStatus decode_movie(GifSource* src, size_t max_pixels, size_t max_images,
                                 KelGifMovie* movie) {
    ScreenInfo screen;
    KelGifStatus status = read_screen(src, &screen);
    if (status != KELGIF_OK) return status;
    movie->ScreenWidth = screen.Width;
    movie->ScreenHeight = screen.Height;
    for (;;) {
        GraphicControl control;
        bool at_end = false;
        status = next_image(src, &control, &at_end);
        // A file that ends after a whole image without its trailer still holds its images.
        if (status == KELGIF_NO_IMAGE || (at_end && !movie->Images.empty()))
            return movie->Images.empty() ? KELGIF_NO_IMAGE : KELGIF_OK;
        if (status != KELGIF_OK) return status;
        if (movie->Images.size() >= max_images) return KELGIF_TOO_MANY_IMAGES;

        movie->Images.emplace_back();
        KelGifImage& out = movie->Images.back();
        out.Transparent = control.Transparent;
        out.Disposal = control.Disposal;
        out.Delay = control.Delay;
        // The descriptor's sizes are read before the pixels' room is known: decode into
        // a buffer of the largest size allowed, then keep what the image has.
        ImageInfo image;
        std::vector<uint8_t>& pixels = out.Pixels;
        pixels.resize(max_pixels);
        status = decode_image(src, &image, pixels.data(), max_pixels, nullptr, nullptr, true);
        out.Left = image.Left;
        out.Top = image.Top;
        out.Width = image.Width;
        out.Height = image.Height;
        std::memcpy(out.Colours, image.HasTable ? image.Colours : screen.Colours, 768);
        if (status != KELGIF_OK) {
            pixels.clear();
            return status;
        }
        pixels.resize(static_cast<size_t>(image.Width) * static_cast<size_t>(image.Height));
        pixels.shrink_to_fit();
    }
}

int kel_gif_movie(const char* file_name, size_t max_pixels, size_t max_images, KelGifMovie* movie) {
    movie->ScreenWidth = movie->ScreenHeight = 0;
    movie->Images.clear();
    GifSource src;
    if (!open_source(file_name, &src)) return 0;
    KelGifError = decode_movie(&src, max_pixels, max_images, movie);
    close_source(&src);
    return KelGifError == KELGIF_OK;
}

int kel_gif_memory(const uint8_t* data, size_t size, uint8_t* picture, size_t capacity,
                   uint8_t* palette, int* width, int* height) {
    GifSource src = {nullptr, data, data + size, nullptr};
    KelGifError = decode_gif(&src, picture, capacity, palette, width, height);
    return KelGifError == KELGIF_OK;
}

const char* kel_gif_reason(KelGifStatus status) {
    switch (status) {
    case KELGIF_OK:
        return "decoded";
    case KELGIF_CANNOT_OPEN:
        return "cannot be opened";
    case KELGIF_NOT_GIF:
        return "not a GIF picture";
    case KELGIF_NO_IMAGE:
        return "holds no image";
    case KELGIF_BAD_CODE_SIZE:
        return "unsupported LZW code size";
    case KELGIF_EMPTY:
        return "picture is empty";
    case KELGIF_TOO_LARGE:
        return "picture too large";
    case KELGIF_CORRUPT:
        return "corrupt picture data";
    case KELGIF_TRUNCATED:
        return "picture data end early";
    case KELGIF_TOO_MANY_IMAGES:
        return "too many images";
    }
    return "unknown error";
}
