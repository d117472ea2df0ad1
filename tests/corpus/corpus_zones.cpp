// Writes the zones of the frame corpus that are built in code: the renderer tests' zones
// (tests/render/fixture.*) and zones made to stand at the renderer's limits. Each goes
// into a directory of its own under OUT, with the math table copied beside it, ready for
// korvane to run in.
//
//   corpus_zones OUT MATH.TBL
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "fixture.h"

namespace fs = std::filesystem;

namespace {

struct CorpusZone {
    const char* name;
    int32_t x, y, height; // the player's start
    std::function<void(ZoneBuilder&)> build;
};

const uint16_t ROOM = WALL_VISIBLE | WALL_TOPEDGE | WALL_BOTEDGE;

// The render tests' scene: a covered hall, an opening into a courtyard under the sky with
// a pillar, a grille seen from both sides, two figures, a fading wall, an animated wall
// and a moving floor.
void scene_zone(ZoneBuilder& z) {
    build_scene(z);
}

// The render tests' first zone: one wall ahead from floor to ceiling, nothing else.
void wall_zone(ZoneBuilder& z) {
    int brick = brick_texture(z), fl = floor_texture(z), ce = ceiling_texture(z);
    int floor0 = z.floor(0, fl), ceil128 = z.floor(128, ce);
    int a = z.point(256, 400);
    int b = z.point(256, -400);
    z.wall(ROOM, a, b, 0, 0, brick, floor0, ceil128);
    sky_texture(z);
}

const std::vector<CorpusZone>& zones() {
    static const std::vector<CorpusZone> list = {
        {"scene", 128, 256, 64, scene_zone},
        {"wall", 0, 0, 64, wall_zone},
    };
    return list;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: corpus_zones OUT MATH.TBL\n", stderr);
        return 2;
    }
    render_test_setup();
    fs::path out = argv[1];
    for (const CorpusZone& zone : zones()) {
        fs::path dir = out / zone.name;
        std::error_code error;
        fs::remove_all(dir, error);
        fs::create_directories(dir, error);
        ZoneBuilder z;
        zone.build(z);
        if (error || !write_zone_files(z, dir.string(), zone.x, zone.y, zone.height) ||
            !fs::copy_file(argv[2], dir / "MATH.TBL", fs::copy_options::overwrite_existing,
                           error)) {
            std::fprintf(stderr, "corpus_zones: cannot write the zone %s in %s\n", zone.name,
                         dir.c_str());
            return 1;
        }
    }
    return 0;
}
