// demo_view: draws the demo zone from given places, for looking at the design.
//   demo_view DEMO_DIR OUT.png X Y FLOOR HEADING [LOOK [HORIZON [FRAMES]]]
// Prints the draw records, VLine entries and undrawn pixels of the view; undrawn
// pixels are magenta in the picture.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include "core/screen.h"
#include "demo_world.h"

int main(int argc, char** argv) {
    if (argc < 7) {
        std::fprintf(
            stderr,
            "usage: demo_view DEMO_DIR OUT.png X Y FLOOR HEADING [LOOK [HORIZON [FRAMES]]]\n");
        return 1;
    }
    std::string out = argv[2];
    if (out[0] != '/') {
        char cwd[4096];
        if (getcwd(cwd, sizeof cwd)) out = std::string(cwd) + "/" + out;
    }
    open_demo(argv[1]);
    const int16_t look = argc > 7 ? static_cast<int16_t>(std::atoi(argv[7])) : 0;
    const int16_t horizon = argc > 8 ? static_cast<int16_t>(std::atoi(argv[8])) : 100;
    const int frames = argc > 9 ? std::atoi(argv[9]) : 2;
    place_player(std::atof(argv[3]), std::atof(argv[4]), std::atoi(argv[5]),
                 static_cast<int16_t>(std::atoi(argv[6])), look, horizon);
    for (int f = 0; f < frames; ++f) run_frame();
    int32_t records = last_vdraw_count(), vlines = last_vline_count();
    int32_t holes = undrawn_pixels();
    std::printf("records %d vlines %d undrawn %d at %.1f %.1f eye %.1f floor %d\n", records, vlines,
                holes, ThePlayer.X / 65536.0, ThePlayer.Y / 65536.0, ThePlayer.Height / 65536.0,
                ThePlayer.FloorBelow ? static_cast<int>(ThePlayer.FloorBelow - Floors) : -1);
    // A few undrawn pixels are easier to find by their places.
    if (holes > 0 && holes <= 16) {
        const std::vector<bool>& mask = undrawn_mask();
        for (size_t i = 0; i < mask.size(); ++i)
            if (mask[i])
                std::printf("  undrawn at column %zu row %zu\n", i % size_t(Screen.Width),
                            i / size_t(Screen.Width));
    }
    return save_view_png(out, &undrawn_mask()) ? 0 : 1;
}
