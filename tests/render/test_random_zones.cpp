// Zones of random geometry, flags, heights, effects and texture headers, drawn from
// random places: the renderer ends every frame normally or with its limit message, and
// (under the sanitizers) never reads or writes outside its buffers and textures; a
// picture drawn from a view of the same place is the same frame, and pictures between
// far places never fail.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>

#include "fixture.h"
#include "host/host.h"
#include "smooth.h"
#include "world/control.h"

static void random_zone(std::mt19937& rng) {
    auto pick = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    ZoneBuilder z;
    int textures = pick(1, 5);
    for (int i = 0; i < textures; ++i) {
        int16_t width = static_cast<int16_t>(pick(1, 128));
        int16_t height = static_cast<int16_t>(pick(1, 128));
        int tex = z.texture(width, height, [&](int c, int r) -> uint8_t {
            return static_cast<uint8_t>((c * 31 + r * 7) & 0xFF);
        });
        if (pick(0, 2) == 0)
            z.textures[static_cast<size_t>(tex)].width2 = static_cast<uint8_t>(pick(0, 40));
    }
    int effects = pick(0, 3);
    for (int i = 0; i < effects; ++i) {
        Effect e{};
        e.Flags = static_cast<uint32_t>(pick(0, 3));
        e.OffsetU = F(pick(-40000, 40000));
        e.OffsetV = F(pick(-3000, 3000));
        e.FadeValue = F(pick(-8, 24));
        z.effect(e);
    }
    int floors = pick(0, 4);
    for (int i = 0; i < floors; ++i)
        z.floor(pick(-300, 300), pick(0, textures - 1), pick(-1, effects - 1));
    int points = pick(2, 40);
    for (int i = 0; i < points; ++i) z.point(pick(-3000, 3000), pick(-3000, 3000));
    int walls = pick(0, 30);
    for (int i = 0; i < walls; ++i) {
        int p1 = pick(0, points - 1), p2 = pick(0, points - 1);
        uint16_t flags = static_cast<uint16_t>(pick(0, 31));
        if (pick(0, 3) != 0)
            flags &= static_cast<uint16_t>(~WALL_MASKED); // keep the VLines in bounds mostly
        z.wall(flags, p1, p2, pick(-200, 200), pick(-200, 400), pick(-1, textures - 1),
               pick(-1, floors - 1), pick(-1, floors - 1), pick(-1, effects - 1));
    }
    int objects = pick(0, 4);
    for (int i = 0; i < objects; ++i)
        z.object(pick(0, points - 1), pick(-100, 200), pick(0, textures - 1));
    z.install();
    smooth_allocate();
    for (int f = 0; f < 4; ++f) {
        set_player(pick(-3000, 3000), pick(-3000, 3000), pick(-200, 300),
                   static_cast<int16_t>(pick(-720, 720)), static_cast<int16_t>(pick(-160, 160)),
                   static_cast<int16_t>(pick(0, 200)), pick(64, 1024));
        std::memset(Pix, 0xEE, 64000);
        draw_frame();
        // The picture between this frame and itself is this frame: the picture drawn from
        // a view is the step's renderer. (What a zone without textures leaves undrawn
        // keeps what each buffer held, so both start alike.)
        smooth_keep_step();
        const RenderView& view = smooth_view(smooth_fraction(pick(1, 7), 8));
        std::memset(view.Pixels, 0xEE, 64000);
        render_view(view);
        if (std::memcmp(view.Pixels, Pix, 64000) != 0) {
            std::fprintf(stderr, "the picture from a view differs from the frame %d\n", f);
            std::_Exit(2);
        }
    }
    // Pictures between frames far apart: whatever they show, they end normally.
    for (int f = 0; f < 2; ++f) {
        smooth_keep_step();
        set_player(pick(-3000, 3000), pick(-3000, 3000), pick(-200, 300),
                   static_cast<int16_t>(pick(-720, 720)), static_cast<int16_t>(pick(-160, 160)),
                   static_cast<int16_t>(pick(0, 200)), pick(64, 1024));
        animate_world();
        draw_frame();
        render_view(smooth_view(smooth_fraction(pick(1, 7), 8)));
    }
}

TEST(RandomZones, EveryFrameEndsNormallyOrWithItsLimitMessage) {
    int drawn = 0, limited = 0;
    // Each seed runs in its own child, so a crash or a limit exit ends that zone alone.
    for (int seed = 1; seed <= 400; ++seed) {
        int err[2];
        ASSERT_EQ(pipe(err), 0);
        // Text still buffered here would be copied into the child and could be printed twice.
        std::fflush(stdout);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Error output goes into the pipe, sanitizer reports included.
            dup2(err[1], 2);
            close(err[0]);
            host_feed_key(0x011B); // for the limit failure's wait
            std::mt19937 rng(static_cast<uint32_t>(seed));
            random_zone(rng);
            std::_Exit(0);
        }
        // The parent must drop its own write end, or read would wait forever after the child has
        // ended.
        close(err[1]);
        std::string messages;
        char buffer[512];
        ssize_t n;
        // The pipe is emptied before waitpid, since a child blocked on a full pipe could not exit.
        while ((n = read(err[0], buffer, sizeof buffer)) > 0)
            messages.append(buffer, static_cast<size_t>(n));
        close(err[0]);
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFEXITED(status)) << "seed " << seed << ": " << messages;
        bool limit = messages.find("Out of VLines!") != std::string::npos ||
                     messages.find("Out of VDraws!") != std::string::npos;
        ASSERT_EQ(messages.find("Sanitizer"), std::string::npos) << "seed " << seed << messages;
        // Such a report can leave the exit code at 0, so the text is searched before the code is
        // judged.
        ASSERT_EQ(messages.find("runtime error"), std::string::npos) << "seed " << seed << messages;
        if (WEXITSTATUS(status) == 0) {
            ++drawn;
        } else {
            ASSERT_TRUE(WEXITSTATUS(status) == 1 && limit) << "seed " << seed << ": " << messages;
            ++limited;
        }
    }
    // Too many limit exits would leave little drawing tested, so more than 300 of the 400 zones
    // must finish.
    EXPECT_GT(drawn, 300);
    std::printf("%d zones drawn, %d ended at a limit\n", drawn, limited);
}
