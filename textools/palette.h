// The shared palette and the matching of picture colours onto it.
//
// A palette file holds 256 entries of red, green and blue as 6-bit values (768 bytes),
// followed by 16 shade tables of 256 bytes. The tools read only the 768 colour bytes.
// Index 0 is kept for the pictures' colour 0 (the see-through colour); indices 1 to 15
// are never chosen, so textures use only 0 and 16 to 255.
#pragma once

#include <cstdint>
#include <vector>

constexpr int PALETTE_BYTES = 768;
constexpr int SHADE_LEVELS = 16;
constexpr int PALETTE_FILE_BYTES = PALETTE_BYTES + SHADE_LEVELS * 256; // 4,864

// Reads the first 768 bytes of the palette file into palette (a shorter file leaves the
// rest zero). Returns 1, or 0 when the file cannot be opened. The name is found
// whatever its case on disk.
int read_palette(uint8_t palette[PALETTE_BYTES], const char* name);

// Reads the whole palette file, colours and shade tables (at most PALETTE_FILE_BYTES; a
// shorter file gives what it holds). False when the file cannot be opened.
bool read_palette_file(const char* name, std::vector<uint8_t>* bytes);

// colour_map[i] = the palette index (16 to 255) nearest to picture colour i, colour 0
// always 0; equal distances keep the lower index.
void build_colour_map(const uint8_t picture_palette[PALETTE_BYTES],
                      const uint8_t palette[PALETTE_BYTES], uint8_t colour_map[256]);

// The nearest palette index (16 to 255) to one colour, by the squared distance
// (red - R)^2 + (green - G)^2 + (blue - B)^2 to each entry's bytes R, G, B, ties to the
// lower index: every entry tried in turn. The matchers below give the same answers.
uint8_t nearest_colour(const uint8_t palette[PALETTE_BYTES], int red, int green, int blue);

// How colours are compared: the squared RGB distance above (the default), or the
// squared distance in OKLab, where equal distances look about equally different.
enum class ColourMetric : uint8_t { Rgb, OkLab };

// A 6-bit colour (as the display shows it, sRGB) in OKLab: lightness, a, b.
void oklab_of(int red, int green, int blue, float lab[3]);

// The nearest palette index to 6-bit colours by either metric: each of the 64 x 64 x 64
// colours is searched once and then remembered. By RGB the answers are nearest_colour's.
class ColourMatcher {
  public:
    explicit ColourMatcher(const uint8_t palette[PALETTE_BYTES],
                           ColourMetric metric = ColourMetric::Rgb);
    ColourMatcher(const ColourMatcher&) = delete;
    ColourMatcher& operator=(const ColourMatcher&) = delete;
    ~ColourMatcher();
    // Components 0 to 63.
    uint8_t nearest(int red, int green, int blue) {
        if (!Known) remember();
        uint8_t& known = Known[(red << 12) | (green << 6) | blue];
        if (known == 0) known = search(red, green, blue);
        return known;
    }
    // A matcher by RGB: build_colour_map's map of a picture's colour table (components
    // 0 to 255). The answers of the colours of the last tables are kept in a small cache,
    // since the tables of one animation have many colours in common; the rest are
    // searched (what nearest() remembers would cost more to set up than the searches).
    void map_table(const uint8_t picture_palette[PALETTE_BYTES], uint8_t colour_map[256]);
    // The search that nearest() remembers, components 0 to 255.
    uint8_t search(int red, int green, int blue) const;
    // The palette's 6-bit colours.
    const uint8_t* palette() const { return Palette; }

    // How the RGB search runs: the widest vectors the processor has (the default), or
    // narrower ones, to compare the ways with each other.
    enum class Vectors : uint8_t { Best, Sse2, Portable };
    void use_vectors(Vectors vectors) { Way = vectors; }

  private:
    static constexpr int CANDIDATES = 240; // entries 16 to 255
    ColourMetric Metric;
    Vectors Way = Vectors::Best;
    uint8_t Palette[PALETTE_BYTES];
    // The candidates' components as 16-bit pairs, red and green, blue and 0, so that the
    // distances to all of them are worked out together.
    alignas(64) int16_t RedGreen[CANDIDATES * 2];
    alignas(64) int16_t BlueZero[CANDIDATES * 2];
    alignas(64) float Lab[3][CANDIDATES];
    void remember();          // sets Known up
    uint8_t* Known = nullptr; // 64^3 answers, 0 until searched (the answers are 16 to 255)
    // map_table's cache: colour << 8 | answer in the place of the colour's hash, 0 where
    // none is kept (an answer is never 0).
    static constexpr int CACHED = 4096;
    uint32_t Cached[CACHED] = {};
};
