// Small zones built in memory for the renderer's tests and benchmark: textures with
// known texels, a palette whose shade tables tell the level of every pixel, and the
// steps of one frame in the engine's order.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "render/render.h"
#include "render/render_state.h"
#include "world/world.h"

// Colour codes of the fixture textures; a pixel of Pix is 16 * level + code.
enum : uint8_t {
    CODE_BRICK = 1,
    CODE_MORTAR = 2,
    CODE_FLOOR_A = 3,
    CODE_FLOOR_B = 4,
    CODE_CEIL_A = 5,
    CODE_CEIL_B = 6,
    CODE_SKY = 7,
    CODE_CLOUD = 8,
    CODE_BAR = 9,
    CODE_BODY = 10,
    CODE_HEAD = 11,
    CODE_EYE = 12,
    CODE_STONE_A = 13,
    CODE_STONE_B = 14,
    CODE_UNDRAWN = 15, // what the tests fill Pix with before a frame
};

constexpr Fixed F(int32_t v) {
    return int_to_fixed(v);
}

struct ZoneBuilder {
    struct TextureDesc {
        int16_t width, height; // texels per stored column, stored columns
        uint8_t width2, frames, fps;
        std::vector<uint8_t> pixels; // frame after frame
    };
    struct WallDesc {
        uint16_t flags;
        int point1, point2;
        Fixed bot, top;
        int texture, bot_floor, top_floor, effect;
        Fixed length; // 0: computed from the points
    };
    struct FloorDesc {
        Fixed height;
        int texture, effect;
    };
    struct ObjectDesc {
        int point;
        Fixed height;
        int texture;
    };
    std::vector<TextureDesc> textures;
    std::vector<Effect> effects;
    std::vector<std::pair<Fixed, Fixed>> points;
    std::vector<FloorDesc> floors;
    std::vector<WallDesc> walls;
    std::vector<ObjectDesc> objects;

    // The texel of picture column c (stored column), picture row r.
    int texture(int16_t width, int16_t height, const std::function<uint8_t(int c, int r)>& texel);
    int point(int32_t x, int32_t y);
    int effect(const Effect& e);
    int floor(int32_t height, int texture, int effect = -1);
    int wall(uint16_t flags, int p1, int p2, int32_t bot, int32_t top, int texture,
             int bot_floor = -1, int top_floor = -1, int effect = -1);
    int object(int point, int32_t height, int texture);
    // Resolves the references into the engine's arrays and sets up the sky record.
    void install();
};

// Standard fixture textures.
int brick_texture(ZoneBuilder& z);   // 64 x 64
int floor_texture(ZoneBuilder& z);   // 64 x 64 checker
int ceiling_texture(ZoneBuilder& z); // 32 x 32
int grille_texture(ZoneBuilder& z);  // 64 x 64, bars and holes of index 0
int figure_texture(ZoneBuilder& z);  // 32 columns of 64 texels, index 0 around
int stone_texture(ZoneBuilder& z);   // 64 x 64
int sky_texture(ZoneBuilder& z);     // 256 columns of 128 texels
int panel_texture(ZoneBuilder& z);   // 64 x 64, 4 frames at 6 a second

// Once per test program: heap, renderer buffers, sine table, palette.
void render_test_setup();
// Another screen (N, the shape's columns at 1x): a new heap block with the renderer's
// buffers for it, and the fixed records set up again. Anything else taken from the heap
// before (smooth_allocate's buffers) must be taken again.
void render_test_screen(int32_t scale, int32_t base_width);
// Before a frame: Pix filled with CODE_UNDRAWN, no open floor runs.
void clear_frame();
void set_player(int32_t x, int32_t y, int32_t height, int16_t heading, int16_t look = 0,
                int16_t horizon = 100, int32_t shade_distance = 160);
// One frame in the engine's order (the world's animation left out); returns the
// number of wall passes.
int draw_frame();
// Draws the frame twice, over two different fillings of the screen, and returns the
// number of pixels that neither drawing touched.
int32_t undrawn_in_frame();
uint32_t frame_crc();
void save_frame_png(const std::string& name);
inline uint8_t pix(int x, int y) {
    return Pix[y * Screen.Width + x];
}
inline int code_of(uint8_t pixel) {
    return pixel & 15;
}
inline int level_of(uint8_t pixel) {
    return pixel >> 4;
}

// A covered hall (0..512 square, ceiling at 160) with an opening in its east wall into
// an open courtyard (512..1536 by -256..768) with a pillar, a two-sided grille, two
// figures, a fading wall and a moving floor. The sky texture is the zone's last.
struct Scene {
    int hall_floor, hall_ceiling, yard_floor;
    int yard_effect; // TexMove on the courtyard floor
};
Scene build_scene(ZoneBuilder& z);

// Writes the zone as the engine reads it from disk: KORVANE.ZON with the player's start,
// one texture file per texture and PALETTE.PAL, into dir. False when a file cannot be
// written.
bool write_zone_files(const ZoneBuilder& z, const std::string& dir, int32_t x, int32_t y,
                      int32_t height);
// The palette block the fixture uses (768 bytes of palette, then 16 shade tables).
const std::vector<uint8_t>& fixture_palette();
