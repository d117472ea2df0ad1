// Test pictures and helpers shared by the texture tool tests: GIFs written by giflib,
// GIFs with hand-made code streams, giflib's decoding as the reference, temporary
// directories and running the programs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct TestGif {
    int Width = 0;
    int Height = 0;
    std::vector<uint8_t> Pixels;  // row after row, display order
    std::vector<uint8_t> Colours; // 8-bit red, green, blue per entry
    int ColourBits = 8;           // table of 2^ColourBits entries
    bool Interlaced = false;
    bool Gif89 = false;
    bool LocalTable = false; // the table as a local one, no global table
    bool Extensions = false; // a comment and an application block before the image
    int Transparent = -1;    // graphic control extension with this index
};

// Writes the picture with giflib's encoder. Returns false on failure.
bool write_gif(const std::string& path, const TestGif& gif);

// An animated GIF: images placed on a logical screen, each with its own graphic control.
struct TestFrame {
    int Left = 0, Top = 0, Width = 0, Height = 0;
    bool Control = true; // a graphic control extension before the image
    int Disposal = 0;
    int Delay = 0;
    int Transparent = -1;
    bool Interlaced = false;
    std::vector<uint8_t> Colours; // a local table of 256 entries when not empty
    std::vector<uint8_t> Pixels;
};
struct TestAnimation {
    int Width = 0, Height = 0;
    std::vector<uint8_t> Colours; // the global table of 256 entries; none when empty
    int Background = 0;           // the screen's background colour index
    std::vector<TestFrame> Frames;
};
bool write_animated_gif(const std::string& path, const TestAnimation& gif);

// A picture of random pixels below 2^bits, with a table of random colours.
TestGif noise_gif(int width, int height, int bits, uint32_t seed);
// A picture of a few flat rectangles (long runs) with a 256-entry table.
TestGif flat_gif(int width, int height, uint32_t seed);

struct Decoded {
    bool Ok = false;
    int Width = 0, Height = 0;
    std::vector<uint8_t> Pixels;  // display order
    std::vector<uint8_t> Palette; // 768 bytes, 6-bit, missing entries black
    int Transparent = -1;
};
// A PNG picture as libpng's encoder writes it. Samples hold the channels of every pixel
// (1 grey, 2 grey and alpha, 3 RGB, 4 RGBA, 1 index) at the file's bit depth.
struct TestPng {
    int Width = 0;
    int Height = 0;
    int ColourType = 2; // the PNG colour type: 0 grey, 2 RGB, 3 palette, 4 grey + alpha, 6 RGBA
    int Depth = 8;
    bool Interlaced = false;
    std::vector<uint16_t> Samples;
    std::vector<uint8_t> Colours;      // palette pictures: 8-bit red, green, blue per entry
    std::vector<uint8_t> PaletteAlpha; // palette pictures: a transparency chunk when not empty
    std::vector<uint16_t> Key;         // grey or RGB pictures: the see-through colour key
    bool Gamma = false;                // gAMA and cHRM chunks that no reader should apply
};
bool write_png(const std::string& path, const TestPng& png);
// The file's bytes.
std::vector<uint8_t> png_bytes(const TestPng& png);
// The CRC of a PNG chunk over its type and data.
uint32_t png_crc(const uint8_t* data, size_t size);

// giflib's decoding of the first image.
Decoded giflib_decode(const std::string& path);
// KelGif's decoding of the same file.
Decoded kelgif_decode(const std::string& path);

// A code stream written code by code, mirroring the decoder's table so that each code
// goes out with the size the decoder expects.
struct LzwStream {
    int MinCodeSize = 8;
    std::vector<uint8_t> Bytes;
    uint64_t Acc = 0;
    int AccBits = 0;
    int Size = 9;
    unsigned Next = 0;
    bool HavePrev = false;
};
void lzw_begin(LzwStream* s, int min_code_size);
// Writes one code; clear codes reset the table, data codes advance it as the decoder does.
void lzw_code(LzwStream* s, unsigned code);
void lzw_flush(LzwStream* s);
// Encodes pixels (values below 2^min_code_size) with a greedy LZW encoder: a clear code
// first (unless lead_clear is false), and either a clear code when the table is full
// or none (the table stays full).
std::vector<uint8_t> lzw_encode(const std::vector<uint16_t>& pixels, int min_code_size,
                                bool lead_clear, bool clear_when_full);

// A GIF89a file: 256-entry global table of colours (or a grey ramp when empty), one
// image with the given LZW minimum code size and data split into sub-blocks of
// block_size bytes, a terminator and a trailer.
std::vector<uint8_t> raw_gif(int width, int height, int min_code_size,
                             const std::vector<uint8_t>& data, int block_size = 255,
                             bool terminate = true);

void write_file(const std::string& path, const std::vector<uint8_t>& bytes);
std::vector<uint8_t> read_file(const std::string& path);
bool file_exists(const std::string& path);

// A fresh temporary directory, removed with everything in it by remove_tree.
std::string make_temp_dir();
void remove_tree(const std::string& dir);
std::vector<std::string> list_dir(const std::string& dir); // sorted, without . and ..

struct RunResult {
    int ExitCode = -1;
    std::string Output; // stdout and stderr together
};
// Runs program with args in dir, standard input from /dev/null.
RunResult run_program(const std::string& program, const std::vector<std::string>& args,
                      const std::string& dir);

// True when ImageMagick's convert can be run.
bool have_convert();
