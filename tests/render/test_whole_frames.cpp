// Zones of random geometry (walls crossing each other, seen from any side) that the
// engine's reader would take: every texture of its true size, every visible wall
// textured, every edge with its floor. From random places, headings, looks and tilts,
// every pixel of every frame is drawn. SEEDS=N tries N zones; SAVE=1 writes the first
// frames with holes into frames/.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <random>

#include "fixture.h"

namespace {

void drawable_zone(std::mt19937& rng) {
    auto pick = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    ZoneBuilder z;
    const int textures = pick(1, 5);
    for (int i = 0; i < textures; ++i) {
        const int s = pick(1, 7);
        z.texture(static_cast<int16_t>(1 << s), static_cast<int16_t>(1 << s),
                  [&](int c, int r) -> uint8_t {
                      return static_cast<uint8_t>(1 + ((c * 31 + r * 7) % 254));
                  });
    }
    const int floors = pick(1, 4);
    for (int i = 0; i < floors; ++i) z.floor(pick(-300, 300), pick(0, textures - 1), -1);
    const int points = pick(2, 40);
    for (int i = 0; i < points; ++i) z.point(pick(-3000, 3000), pick(-3000, 3000));
    const int walls = pick(0, 30);
    for (int i = 0; i < walls; ++i) {
        uint16_t flags = static_cast<uint16_t>(pick(0, 31)) & static_cast<uint16_t>(~WALL_MASKED);
        // An edge has its floor, as the engine's reader demands.
        const int top = (flags & WALL_TOPEDGE) ? pick(0, floors - 1) : pick(-1, floors - 1);
        const int bot = (flags & WALL_BOTEDGE) ? pick(0, floors - 1) : pick(-1, floors - 1);
        z.wall(flags, pick(0, points - 1), pick(0, points - 1), pick(-200, 200), pick(-200, 400),
               pick(0, textures - 1), bot, top, -1);
    }
    z.install();
}

} // namespace

TEST(WholeFrames, RandomDrawableZonesLeaveNoPixelUndrawn) {
    const int seeds = std::getenv("SEEDS") ? std::atoi(std::getenv("SEEDS")) : 400;
    int views = 0, with_holes = 0;
    for (int seed = 1; seed <= seeds; ++seed) {
        std::mt19937 rng(static_cast<uint32_t>(seed));
        drawable_zone(rng);
        auto pick = [&rng](int lo, int hi) {
            return std::uniform_int_distribution<int>(lo, hi)(rng);
        };
        for (int f = 0; f < 4; ++f) {
            set_player(pick(-3000, 3000), pick(-3000, 3000), pick(-200, 300),
                       static_cast<int16_t>(pick(-720, 720)), static_cast<int16_t>(pick(-160, 160)),
                       static_cast<int16_t>(pick(0, 200)), pick(64, 1024));
            const int32_t undrawn = undrawn_in_frame();
            ++views;
            if (undrawn > 0 && ++with_holes <= 10) {
                ADD_FAILURE() << "seed " << seed << " view " << f << ": " << undrawn << " undrawn";
                if (std::getenv("SAVE")) {
                    char name[64];
                    std::snprintf(name, sizeof name, "holes_%d_%d", seed, f);
                    save_frame_png(name);
                }
            }
        }
    }
    EXPECT_EQ(with_holes, 0) << "of " << views << " views";
}
