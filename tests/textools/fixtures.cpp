/*
 * Makes pictures and files for the tests and decodes them for comparison. GIFs go through giflib's
 * encoder and PNGs through libpng into memory, while raw_gif wraps any bytes as image data, such
 * as the code stream that lzw_encode builds from lzw_code. Both decoding functions fill the same
 * Decoded struct, with the palette in 6-bit components, so that their results can be compared
 * field by field. The rest handles files, temporary directories and child processes. Failure comes
 * back as a value: false, an empty vector or string, or an exit code.
 */
#include "fixtures.h"

#include <dirent.h>
#include <fcntl.h>
#include <gif_lib.h>
#include <png.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <random>

#include "kelgif.h"

// After the file is open, ok carries the first failure along: later writes are skipped, but
// control still reaches the lines that free the map and close the file.
bool write_gif(const std::string& path, const TestGif& gif) {
    int error = 0;
    GifFileType* file = EGifOpenFileName(path.c_str(), false, &error);
    if (!file) return false;
    // The graphic control extension belongs to GIF89a, so a see-through index asks for that
    // version even when Gif89 is not set.
    EGifSetGifVersion(file, gif.Gif89 || gif.Transparent >= 0);
    int entries = 1 << gif.ColourBits;
    std::vector<GifColorType> colours(static_cast<size_t>(entries));
    // Entries beyond the end of gif.Colours stay black, as the vector starts zeroed. A table may
    // thus be shorter than 2^ColourBits entries.
    for (int i = 0; i < entries; ++i) {
        size_t k = static_cast<size_t>(i) * 3;
        if (k + 2 < gif.Colours.size())
            colours[static_cast<size_t>(i)] = {gif.Colours[k], gif.Colours[k + 1],
                                               gif.Colours[k + 2]};
    }
    // giflib wants a power of two as the entry count, which the shift above ensures. It copies the
    // colours here and copies the map again into the descriptors, so this map is freed below
    // whichever descriptor it went to.
    ColorMapObject* map = GifMakeMapObject(entries, colours.data());
    bool ok = EGifPutScreenDesc(file, gif.Width, gif.Height, gif.ColourBits, 0,
                                gif.LocalTable ? nullptr : map) == GIF_OK;
    if (ok && gif.Extensions) {
        ok = EGifPutComment(file, "made for a test") == GIF_OK;
        // An application block holds exactly 11 bytes, an 8-byte name and a 3-byte code. The text
        // has 11 characters, and its closing zero is not written.
        const char app[] = "TESTAPP 1.0";
        ok = ok && EGifPutExtensionLeader(file, APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
             EGifPutExtensionBlock(file, 11, app) == GIF_OK &&
             EGifPutExtensionBlock(file, 3, "\x01\x00\x00") == GIF_OK &&
             EGifPutExtensionTrailer(file) == GIF_OK;
    }
    if (ok && gif.Transparent >= 0) {
        // The 1 is the flag that makes the last byte count as the see-through index; disposal and
        // delay stay 0.
        unsigned char gce[4] = {1, 0, 0, static_cast<unsigned char>(gif.Transparent)};
        ok = EGifPutExtension(file, GRAPHICS_EXT_FUNC_CODE, 4, gce) == GIF_OK;
    }
    ok = ok && EGifPutImageDesc(file, 0, 0, gif.Width, gif.Height, gif.Interlaced,
                                gif.LocalTable ? map : nullptr) == GIF_OK;
    // giflib writes lines in the order they are handed over and does not interlace them itself.
    // For 10 rows the four passes give 0 8, 4, 2 6, 1 3 5 7 9.
    std::vector<int> order;
    if (gif.Interlaced) {
        static const int Start[4] = {0, 4, 2, 1}, Step[4] = {8, 8, 4, 2};
        for (int pass = 0; pass < 4; ++pass)
            for (int y = Start[pass]; y < gif.Height; y += Step[pass]) order.push_back(y);
    } else {
        for (int y = 0; y < gif.Height; ++y) order.push_back(y);
    }
    std::vector<GifPixelType> row(static_cast<size_t>(gif.Width));
    for (int y : order) {
        if (!ok) break;
        // EGifPutLine takes a writable row and masks the pixels in place, so it gets a copy and
        // the picture stays unchanged.
        std::copy_n(gif.Pixels.begin() + static_cast<long>(y) * gif.Width, gif.Width, row.begin());
        ok = EGifPutLine(file, row.data(), gif.Width) == GIF_OK;
    }
    GifFreeMapObject(map);
    // The close comes first in the condition so that it also happens when ok is already false.
    return EGifCloseFile(file, &error) == GIF_OK && ok;
}

// Gives a new 256-entry map that the caller has to free, or null for no colours, which giflib
// takes as no table. Missing entries are black and those past 256 are ignored.
static ColorMapObject* map_of(const std::vector<uint8_t>& colours) {
    if (colours.empty()) return nullptr;
    GifColorType entries[256] = {};
    for (size_t i = 0; i < 256 && i * 3 + 2 < colours.size(); ++i)
        entries[i] = {colours[i * 3], colours[i * 3 + 1], colours[i * 3 + 2]};
    return GifMakeMapObject(256, entries);
}

bool write_animated_gif(const std::string& path, const TestAnimation& gif) {
    int error = 0;
    GifFileType* file = EGifOpenFileName(path.c_str(), false, &error);
    if (!file) return false;
    EGifSetGifVersion(file, true);
    ColorMapObject* global = map_of(gif.Colours);
    bool ok = EGifPutScreenDesc(file, gif.Width, gif.Height, 8, gif.Background, global) == GIF_OK;
    for (const TestFrame& f : gif.Frames) {
        if (ok && f.Control) {
            // Disposal starts at bit 2 and the see-through flag is bit 0: disposal 2 with a
            // see-through index gives 9. The delay goes low byte first, so 300 becomes 0x2C, 0x01.
            unsigned char gce[4] = {
                static_cast<unsigned char>((f.Disposal << 2) | (f.Transparent >= 0 ? 1 : 0)),
                static_cast<unsigned char>(f.Delay & 0xFF),
                static_cast<unsigned char>(f.Delay >> 8),
                static_cast<unsigned char>(f.Transparent >= 0 ? f.Transparent : 0)};
            ok = EGifPutExtension(file, GRAPHICS_EXT_FUNC_CODE, 4, gce) == GIF_OK;
        }
        ColorMapObject* local = map_of(f.Colours);
        // giflib drops its copy of the last local table without freeing it when an image
        // without one follows.
        if (!local && file->Image.ColorMap) {
            GifFreeMapObject(file->Image.ColorMap);
            // Cleared because giflib would otherwise free the same map again, at the latest when
            // the file is closed.
            file->Image.ColorMap = nullptr;
        }
        ok = ok && EGifPutImageDesc(file, f.Left, f.Top, f.Width, f.Height, f.Interlaced, local) ==
                       GIF_OK;
        // giflib has made its own copy by now. This also runs when ok is false, so a failed frame
        // does not leak its map.
        if (local) GifFreeMapObject(local);
        std::vector<int> order;
        if (f.Interlaced) {
            static const int Start[4] = {0, 4, 2, 1}, Step[4] = {8, 8, 4, 2};
            for (int pass = 0; pass < 4; ++pass)
                for (int y = Start[pass]; y < f.Height; y += Step[pass]) order.push_back(y);
        } else {
            for (int y = 0; y < f.Height; ++y) order.push_back(y);
        }
        std::vector<GifPixelType> row(static_cast<size_t>(f.Width));
        for (int y : order) {
            if (!ok) break;
            std::copy_n(f.Pixels.begin() + static_cast<long>(y) * f.Width, f.Width, row.begin());
            ok = EGifPutLine(file, row.data(), f.Width) == GIF_OK;
        }
    }
    if (global) GifFreeMapObject(global);
    return EGifCloseFile(file, &error) == GIF_OK && ok;
}

// Called by libpng for each piece of output; the pointer given to png_set_write_fn comes back here
// as the vector to append to.
static void append_bytes(png_structp png, png_bytep data, size_t length) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}
// Has to exist although there is nothing to flush: given null, libpng would use its own flush,
// which takes the pointer for a FILE.
static void flush_nothing(png_structp) {}

std::vector<uint8_t> png_bytes(const TestPng& t) {
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    int channels = t.ColourType == 0 || t.ColourType == 3 ? 1
                   : t.ColourType == 4                    ? 2
                   : t.ColourType == 2                    ? 3
                                                          : 4;
    // Rounded up to whole bytes: 9 pixels of 1 bit need (9 + 7) / 8 = 2 bytes.
    size_t row_bytes = (static_cast<size_t>(t.Width) * channels * t.Depth + 7) / 8;
    std::vector<std::vector<uint8_t>> rows(static_cast<size_t>(t.Height),
                                           std::vector<uint8_t>(row_bytes, 0));
    for (int y = 0; y < t.Height; ++y)
        for (int i = 0; i < t.Width * channels; ++i) {
            unsigned v = t.Samples[static_cast<size_t>(y) * t.Width * channels + i];
            std::vector<uint8_t>& row = rows[static_cast<size_t>(y)];
            if (t.Depth == 16) {
                // PNG stores 16-bit samples high byte first.
                row[i * 2] = static_cast<uint8_t>(v >> 8);
                row[i * 2 + 1] = static_cast<uint8_t>(v);
            } else if (t.Depth == 8) {
                row[i] = static_cast<uint8_t>(v);
            } else {
                // Small samples fill a byte from its high end: at depth 2, sample 1 has bit = 2
                // and is shifted by 8 - 2 - 2 = 4. The OR relies on the row starting as zeros and
                // on the sample being below 2^Depth; a larger one would spill into its neighbour.
                int bit = i * t.Depth;
                row[bit / 8] |= static_cast<uint8_t>(v << (8 - t.Depth - bit % 8));
            }
        }
    std::vector<png_bytep> pointers;
    for (auto& row : rows) pointers.push_back(row.data());
    // libpng reports an error by jumping back to here. The empty result is what write_png takes as
    // failure.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &out, append_bytes, flush_nothing);
    png_set_IHDR(png, info, t.Width, t.Height, t.Depth, t.ColourType,
                 t.Interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (t.ColourType == 3) {
        std::vector<png_color> colours;
        for (size_t i = 0; i + 2 < t.Colours.size(); i += 3)
            colours.push_back({t.Colours[i], t.Colours[i + 1], t.Colours[i + 2]});
        png_set_PLTE(png, info, colours.data(), static_cast<int>(colours.size()));
        // The list may be shorter than the palette; PNG readers take the remaining entries as
        // opaque.
        if (!t.PaletteAlpha.empty())
            png_set_tRNS(png, info, t.PaletteAlpha.data(), static_cast<int>(t.PaletteAlpha.size()),
                         nullptr);
    } else if (!t.Key.empty()) {
        // A grey picture needs one value in Key, any other type that gets here needs three.
        png_color_16 key = {};
        if (t.ColourType == 0) {
            key.gray = t.Key[0];
        } else {
            key.red = t.Key[0];
            key.green = t.Key[1];
            key.blue = t.Key[2];
        }
        png_set_tRNS(png, info, nullptr, 0, &key);
    }
    if (t.Gamma) {
        png_set_gAMA(png, info, 2.2);
        png_set_cHRM(png, info, 0.3127, 0.329, 0.64, 0.33, 0.3, 0.6, 0.15, 0.06);
    }
    // Writes the chunks that precede the image data, so palette, transparency and gamma must be
    // set before this.
    png_write_info(png, info);
    // Rows are given in display order even for an interlaced picture; png_write_image makes the
    // passes itself.
    png_write_image(png, pointers.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

bool write_png(const std::string& path, const TestPng& png) {
    std::vector<uint8_t> bytes = png_bytes(png);
    if (bytes.empty()) return false;
    write_file(path, bytes);
    return true;
}

uint32_t png_crc(const uint8_t* data, size_t size) {
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        // 0u - (crc & 1) is all ones when the low bit is set and 0 otherwise, so the polynomial is
        // applied without a branch.
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    return crc ^ 0xFFFFFFFFu;
}

// The same arguments give the same picture, as long as the colours are drawn before the pixels.
// With bits = 2 there are 12 colour bytes, for 4 entries, and the mask 3 keeps the pixels within
// them.
TestGif noise_gif(int width, int height, int bits, uint32_t seed) {
    std::mt19937 rng(seed);
    TestGif gif;
    gif.Width = width;
    gif.Height = height;
    gif.ColourBits = bits;
    for (int i = 0; i < (3 << bits); ++i) gif.Colours.push_back(static_cast<uint8_t>(rng()));
    for (int i = 0; i < width * height; ++i)
        gif.Pixels.push_back(static_cast<uint8_t>(rng() & ((1u << bits) - 1)));
    return gif;
}

TestGif flat_gif(int width, int height, uint32_t seed) {
    std::mt19937 rng(seed);
    TestGif gif;
    gif.Width = width;
    gif.Height = height;
    for (int i = 0; i < 768; ++i) gif.Colours.push_back(static_cast<uint8_t>(rng()));
    gif.Pixels.assign(static_cast<size_t>(width) * height, 7);
    // Rectangles are 10 to 109 wide and 10 to 89 high before being cut at the picture's edge, and
    // later ones cover earlier ones. Width and height must not be 0, since the corners are taken
    // modulo them.
    for (int r = 0; r < 12; ++r) {
        int x0 = static_cast<int>(rng() % width), y0 = static_cast<int>(rng() % height);
        int x1 = std::min(width, x0 + 10 + static_cast<int>(rng() % 100));
        int y1 = std::min(height, y0 + 10 + static_cast<int>(rng() % 80));
        uint8_t c = static_cast<uint8_t>(rng());
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) gif.Pixels[static_cast<size_t>(y) * width + x] = c;
    }
    return gif;
}

Decoded giflib_decode(const std::string& path) {
    Decoded d;
    int error = 0;
    GifFileType* file = DGifOpenFileName(path.c_str(), &error);
    if (!file) return d;
    // DGifSlurp reads the whole file and puts interlaced rows into display order, so Pixels needs
    // no reordering. Everything wanted is copied out before the close frees it.
    if (DGifSlurp(file) == GIF_OK && file->ImageCount > 0) {
        const SavedImage& image = file->SavedImages[0];
        d.Ok = true;
        d.Width = image.ImageDesc.Width;
        d.Height = image.ImageDesc.Height;
        d.Pixels.assign(image.RasterBits, image.RasterBits + d.Width * d.Height);
        // An image's own table goes before the global one. With neither, the palette stays black.
        const ColorMapObject* map =
            image.ImageDesc.ColorMap ? image.ImageDesc.ColorMap : file->SColorMap;
        d.Palette.assign(768, 0);
        for (int i = 0; map && i < map->ColorCount && i < 256; ++i) {
            // From 8 to 6 bits, 255 becoming 63.
            d.Palette[i * 3] = map->Colors[i].Red >> 2;
            d.Palette[i * 3 + 1] = map->Colors[i].Green >> 2;
            d.Palette[i * 3 + 2] = map->Colors[i].Blue >> 2;
        }
        GraphicsControlBlock gcb;
        // giflib gives -1 when the block has no see-through index, the same value Decoded starts
        // with.
        if (DGifSavedExtensionToGCB(file, 0, &gcb) == GIF_OK) d.Transparent = gcb.TransparentColor;
    }
    DGifCloseFile(file, &error);
    return d;
}

Decoded kelgif_decode(const std::string& path) {
    Decoded d;
    d.Pixels.assign(64000, 0);
    // 0xEE is above the 6-bit maximum of 63, so an entry the decoder leaves unwritten shows up in
    // a comparison.
    d.Palette.assign(768, 0xEE);
    d.Ok = KelGif(path.c_str(), d.Pixels.data(), d.Pixels.size(), d.Palette.data(), &d.Width,
                  &d.Height) == 1;
    d.Transparent = KelGifTransparent;
    if (d.Ok) d.Pixels.resize(static_cast<size_t>(d.Width) * d.Height);
    return d;
}

// ---- hand-made code streams ----

void lzw_begin(LzwStream* s, int min_code_size) {
    *s = LzwStream();
    // The clear code is 2^min_code_size and the end code one more, so codes start one bit wider
    // than the pixels. For 8 that means 256 and 257, 9 bits, and 258 as the first free entry.
    s->MinCodeSize = min_code_size;
    s->Size = min_code_size + 1;
    s->Next = (1u << min_code_size) + 2;
}

// Packs codes low bit first. Fewer than 8 bits remain waiting between calls: a 9-bit 256 put into
// an empty stream writes the byte 0 and leaves a single 1 bit.
static void put_bits(LzwStream* s, unsigned code, int size) {
    s->Acc |= static_cast<uint64_t>(code & ((1u << size) - 1)) << s->AccBits;
    s->AccBits += size;
    while (s->AccBits >= 8) {
        s->Bytes.push_back(static_cast<uint8_t>(s->Acc));
        s->Acc >>= 8;
        s->AccBits -= 8;
    }
}

void lzw_code(LzwStream* s, unsigned code) {
    unsigned clear = 1u << s->MinCodeSize;
    // The code goes out before the state changes, so a clear code still has the old width.
    put_bits(s, code, s->Size);
    if (code == clear) {
        s->Size = s->MinCodeSize + 1;
        s->Next = clear + 2;
        s->HavePrev = false;
        return;
    }
    if (code == clear + 1) return;
    // The first data code after a clear adds no entry, as there is no previous string to extend.
    // From minimum size 8, Next goes from 258 to 512 with the 255th data code, and the next code
    // has 10 bits. Width stops at 12 and Next at 4096.
    if (s->HavePrev && s->Next < 4096) {
        ++s->Next;
        if (s->Next == (1u << s->Size) && s->Size < 12) ++s->Size;
    }
    s->HavePrev = true;
}

void lzw_flush(LzwStream* s) {
    // The last partial byte is filled up with zero bits.
    if (s->AccBits > 0) s->Bytes.push_back(static_cast<uint8_t>(s->Acc));
    s->Acc = 0;
    s->AccBits = 0;
}

std::vector<uint8_t> lzw_encode(const std::vector<uint16_t>& pixels, int min_code_size,
                                bool lead_clear, bool clear_when_full) {
    LzwStream s;
    lzw_begin(&s, min_code_size);
    unsigned clear = 1u << min_code_size;
    // Maps a string's code and the pixel after it to the code of the longer string. With minimum
    // size 2, the pixels 1 1 1 1 give the codes 4 (clear), 1, 6, 1, 5 (end), where 6 stands for
    // the pair 1 1.
    std::map<std::pair<unsigned, unsigned>, unsigned> dict;
    unsigned next = clear + 2;
    if (lead_clear) lzw_code(&s, clear);
    if (!pixels.empty()) {
        unsigned cur = pixels[0];
        for (size_t i = 1; i < pixels.size(); ++i) {
            auto it = dict.find({cur, pixels[i]});
            if (it != dict.end()) {
                cur = it->second;
                continue;
            }
            lzw_code(&s, cur);
            if (next < 4096) {
                dict[{cur, pixels[i]}] = next++;
            } else if (clear_when_full) {
                // Stream and dictionary must restart together, or later codes would mean different
                // strings to the decoder. The pixel that did not match begins the next string.
                lzw_code(&s, clear);
                dict.clear();
                next = clear + 2;
            }
            cur = pixels[i];
        }
        lzw_code(&s, cur);
    }
    lzw_code(&s, clear + 1);
    lzw_flush(&s);
    return s.Bytes;
}

// The data is not checked against the size or the code size, so a test can pass a broken stream.
// block_size must be from 1 to 255: the length is one byte, and 0 would keep the loop from
// advancing.
std::vector<uint8_t> raw_gif(int width, int height, int min_code_size,
                             const std::vector<uint8_t>& data, int block_size, bool terminate) {
    std::vector<uint8_t> out = {'G', 'I', 'F', '8', '9', 'a'};
    auto put16 = [&](int v) {
        out.push_back(static_cast<uint8_t>(v & 0xFF));
        out.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
    };
    put16(width);
    put16(height);
    out.push_back(0xF7); // global table of 256 entries
    out.push_back(0);
    out.push_back(0);
    for (int i = 0; i < 256; ++i)
        for (int k = 0; k < 3; ++k) out.push_back(static_cast<uint8_t>(i));
    out.push_back(0x2C);
    put16(0);
    put16(0);
    put16(width);
    put16(height);
    // No local table and no interlacing.
    out.push_back(0);
    out.push_back(static_cast<uint8_t>(min_code_size));
    // 600 bytes in blocks of 255 become blocks of 255, 255 and 90. Empty data writes no block
    // here.
    for (size_t i = 0; i < data.size(); i += static_cast<size_t>(block_size)) {
        size_t n = std::min(static_cast<size_t>(block_size), data.size() - i);
        out.push_back(static_cast<uint8_t>(n));
        out.insert(out.end(), data.begin() + static_cast<long>(i),
                   data.begin() + static_cast<long>(i + n));
    }
    // Without these two bytes the file breaks off after its last data block.
    if (terminate) {
        out.push_back(0);
        out.push_back(0x3B);
    }
    return out;
}

// ---- files and programs ----

void write_file(const std::string& path, const std::vector<uint8_t>& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return;
    // An empty vector may have a null data pointer; the file is still created, or emptied if it
    // was there.
    if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

// A file that cannot be opened and an empty one both give an empty vector; file_exists can tell a
// missing file from an empty one.
std::vector<uint8_t> read_file(const std::string& path) {
    std::vector<uint8_t> bytes;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return bytes;
    uint8_t buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof(buf), f)) > 0) bytes.insert(bytes.end(), buf, buf + n);
    std::fclose(f);
    return bytes;
}

bool file_exists(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

std::string make_temp_dir() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/textools-XXXXXX";
    // mkdtemp writes the chosen name over the X's, so it needs a writable buffer with a closing
    // zero. An empty TMPDIR counts as unset.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back(0);
    if (!mkdtemp(name.data())) return "";
    return name.data();
}

void remove_tree(const std::string& dir) {
    // The empty name is what make_temp_dir returns on failure, so its result can be passed on
    // unchecked.
    if (dir.empty()) return;
    if (DIR* d = opendir(dir.c_str())) {
        while (const dirent* e = readdir(d)) {
            std::string name = e->d_name;
            if (name == "." || name == "..") continue;
            std::string path = dir + "/" + name;
            struct stat info;
            // lstat does not follow links: a link to a directory is unlinked itself, and what it
            // points to outside the tree is kept.
            if (lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
                remove_tree(path);
            else
                unlink(path.c_str());
        }
        closedir(d);
    }
    // rmdir takes only an empty directory, so it has to come after the loop.
    rmdir(dir.c_str());
}

std::vector<std::string> list_dir(const std::string& dir) {
    std::vector<std::string> names;
    if (DIR* d = opendir(dir.c_str())) {
        while (const dirent* e = readdir(d)) {
            std::string name = e->d_name;
            if (name != "." && name != "..") names.push_back(name);
        }
        closedir(d);
    }
    // readdir gives no particular order; sorting lets tests compare the whole list.
    std::sort(names.begin(), names.end());
    return names;
}

RunResult run_program(const std::string& program, const std::vector<std::string>& args,
                      const std::string& dir) {
    RunResult result;
    int pipe_fds[2];
    if (pipe(pipe_fds) != 0) return result;
    pid_t pid = fork();
    if (pid == 0) {
        // Done before execv, so a relative program path is looked up from dir. _exit leaves
        // without flushing the output buffers copied from the parent, which would print their
        // contents twice.
        if (chdir(dir.c_str()) != 0) _exit(127);
        int null_fd = open("/dev/null", O_RDONLY);
        dup2(null_fd, 0);
        dup2(pipe_fds[1], 1);
        dup2(pipe_fds[1], 2);
        close(pipe_fds[0]);
        close(pipe_fds[1]);
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(program.c_str()));
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    // The parent must give up its write end, or read would never see the end of the output.
    close(pipe_fds[1]);
    char buf[4096];
    ssize_t n;
    // Reads to the end before waiting: a child with more output than the pipe holds would block,
    // and waitpid would never return.
    while ((n = read(pipe_fds[0], buf, sizeof(buf))) > 0)
        result.Output.append(buf, static_cast<size_t>(n));
    close(pipe_fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    // A program ended by a signal gives -1, as does a failed pipe; 127 comes from the child when
    // chdir or execv fails.
    result.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

bool have_convert() {
    // The shell returns a status other than 0 when the command is not found, so a missing program
    // and a failing one both give false.
    return std::system("convert -version >/dev/null 2>&1 </dev/null") == 0;
}
