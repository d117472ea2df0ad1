// The conversion both tools make of one picture: decode the GIF or PNG, match its
// colours onto the shared palette and store it column by column as a texture frame.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "palette.h"

constexpr int PICTURE_BYTES = 64000; // the tools' picture buffers

struct SourcePicture {
    int Columns = 0;          // width
    int Rows = 0;             // height
    const char* Kind = "GIF"; // the format, for messages
    // Indexed pictures (GIF, palette PNG): the pixels are colour indices in the caller's
    // buffer, and these are the colours and the entries that become index 0 (entry 0,
    // the GIF's transparent colour, PNG entries more than half see-through).
    uint8_t Palette[768]; // 6-bit colours of the picture
    uint8_t Colours[768]; // the same colours with their full 8 bits
    bool SeeThrough[256];
    // Other PNGs: red, green, blue, alpha per pixel, row after row.
    bool TrueColour = false;
    std::vector<uint8_t> Rgba;
};

// Decodes the picture (a GIF or a PNG, told apart by their contents). An indexed
// picture's pixels go to src (PICTURE_BYTES). The name finds the file whatever its case
// on disk. On failure prints "Cannot use GIF file NAME: REASON!" (PNG file for a PNG)
// and returns 0.
int decode_picture(const std::string& name, uint8_t* src, SourcePicture* picture);
// The same for the file at path, found already for name (dos_find).
int decode_picture_at(const std::string& path, const std::string& name, uint8_t* src,
                      SourcePicture* picture);
// The same without printing: on failure the message, line end included, is in *message.
// Safe to call from several threads at once, each with its own buffers.
int decode_picture_quiet(const std::string& path, const std::string& name, uint8_t* src,
                         SourcePicture* picture, std::string* message);
// decode_picture_quiet of the file that name finds (dos_find), which goes to *path.
int decode_listed_picture(const std::string& name, std::string* path, uint8_t* src,
                          SourcePicture* picture, std::string* message);

// The same for a file held in memory, for pictures of at most max_pixels pixels; no
// message, the reason in *reason.
int decode_picture_memory(const uint8_t* data, size_t size, size_t max_pixels, uint8_t* src,
                          SourcePicture* picture, std::string* reason);

// True when the file that name finds (whatever its case) begins as a PNG picture.
bool picture_is_png(const std::string& name);

// The one-line failure message for a picture, line end included, and the same printed.
std::string picture_message(const SourcePicture& picture, const std::string& name,
                            const std::string& reason);
void report_picture(const SourcePicture& picture, const std::string& name,
                    const std::string& reason);

// How the colours of a picture are matched onto the palette. The default is the nearest
// colour by RGB distance, each colour on its own.
struct MapOptions {
    ColourMetric Metric = ColourMetric::Rgb;
    // Serpentine Floyd-Steinberg error diffusion: each pixel's difference from the
    // colour it gets is spread over the neighbours not yet mapped.
    bool Dither = false;
};

// Maps the decoded picture onto the shared palette and fills dest column by column.
// Indexed pictures: see-through entries become index 0, every other entry the nearest
// palette colour. True-colour pictures: a pixel whose alpha is below half becomes 0,
// every other one the nearest palette colour of its colour. src is the indexed picture's
// pixels; a true-colour picture uses it as scratch space. Only see-through pixels become
// index 0, whatever the options; dithering spreads no error into them.
void map_picture(uint8_t* src, const SourcePicture& picture, const uint8_t palette[768],
                 uint8_t* dest, const MapOptions& options = MapOptions());

// map_picture for picture after picture onto one palette with the same options, each
// giving what map_picture gives. What one picture needed is kept for the next: the
// nearest entry of every colour met so far, and the map of the last colour table, used
// again while the pictures' tables are the same byte for byte.
class PictureMapper {
  public:
    PictureMapper(const uint8_t palette[768], const MapOptions& options);
    void map(uint8_t* src, const SourcePicture& picture, uint8_t* dest);

  private:
    MapOptions Options;
    ColourMatcher Matcher;
    bool HaveTable = false;
    uint8_t Table[768];    // the colour table that Map was made of
    uint8_t TableMap[256]; // its entries' nearest colours, before the see-through ones
};

// Prints the usage text of a tool.
void print_usage(const char* line);

// The options that both tools take among their names.
struct ToolOptions {
    MapOptions Map;
    std::string Preview; // the preview picture to write; empty for none
    bool Help = false;
    bool Version = false;
    std::vector<std::string> Names; // everything that is not an option, in order
};

// Reads the command line: --dither, --match rgb|oklab, --preview FILE (also written
// --match=oklab and --preview=FILE), --help, --version, and "--" after which every argument is a
// name. Arguments that do not begin with "--" are names. On a mistake prints one line and
// returns false.
bool parse_tool_options(int argc, char** argv, ToolOptions* options);

// True when both names lead to one existing file.
bool same_file(const std::string& a, const std::string& b);
// True when both names lead to one file, existing or still to be made: one existing file,
// or the same place once the directories and links on the way are followed.
bool same_path(const std::string& a, const std::string& b);
// std::filesystem::weakly_canonical of the path, for the tests; *ok false where it fails.
std::string path_weakly_canonical(const std::string& path, bool* ok);
// The file to write for a name: the name itself, or for a symbolic link the file it leads
// to, so that replacing the file keeps the link.
std::string write_target(const std::string& name);
