// Soak: the engine, headless, walks a zone for a long time under a seeded random stream
// of keys and mouse motion, through its real keyboard handler and mouse driver. After
// every frame: the run goes on (no fatal message, no key wait), the frame stayed inside
// the renderer's pools, the player is never inside a wall's collision distance, and no
// memory is taken after start-up.
//
// SOAK_FRAMES sets the length (default 20,000; the long run is 1,000,000), SOAK_SEED the
// seed (default 1), SOAK_ZONE_DIR a directory holding a zone to walk (KORVANE.ZON with its
// textures and palette) in place of the test's own hall and courtyard.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <set>
#include <string>

#include "../render/fixture.h"
#include "engine.h"
#include "host/host.h"
#include "platform/platform.h"
#include "render/render_state.h"
#include "world/control.h"
#include "world/world.h"

#include "support/long_run.h"

namespace fs = std::filesystem;

namespace {

constexpr double COLLISION_UNITS = 48.0;

bool StartedLoop = false;
int LoopWaits = 0; // key waits once the loop runs: only a fatal message waits there

// Start-up's prompt is answered with Space; a wait in the loop is answered with Escape
// (which ends the run with the message it showed) and counted.
void idle() {
    if (!StartedLoop) {
        host_feed_key(0x3920);
        return;
    }
    ++LoopWaits;
    host_feed_scan(0x01);
    host_feed_scan(0x81);
}

// A fatal message ends the process inside the frame; say where the player stood.
bool InLoop = false;
void report_unfinished_loop() {
    if (!InLoop) return;
    const Player& p = ThePlayer;
    std::fprintf(stderr,
                 "\nsoak: the run ended inside frame %d: the player at X %d, Y %d, Height %d "
                 "(Fixed), Heading %d, LookOffset %d, HorizonRow %d; %d draw records, %d "
                 "column entries\n",
                 FrameCount, p.X, p.Y, p.Height, p.Heading, p.LookOffset, p.HorizonRow, VDrawCount,
                 VLineCount);
}

Fixed wall_bottom(const Wall& w) {
    return (w.Flags & WALL_BOTEDGE) && w.BotFloor ? w.BotFloor->Height : w.Bot;
}
Fixed wall_top(const Wall& w) {
    return (w.Flags & WALL_TOPEDGE) && w.TopFloor ? w.TopFloor->Height : w.Top;
}

// The player's distance in front of a wall that would stop them (a visible wall whose
// face spans the eye height, with the player on its front, right-hand side, level with
// its length), or a large number.
double blocking_distance(const Wall& w) {
    const Player& p = ThePlayer;
    if (!(w.Flags & WALL_VISIBLE)) return 1e9;
    if (!(wall_bottom(w) < p.Height && p.Height < wall_top(w))) return 1e9;
    double x1 = w.Point1->X / 65536.0, y1 = w.Point1->Y / 65536.0;
    double x2 = w.Point2->X / 65536.0, y2 = w.Point2->Y / 65536.0;
    double px = p.X / 65536.0, py = p.Y / 65536.0;
    double dx = x2 - x1, dy = y2 - y1, length = std::hypot(dx, dy);
    if (length == 0) return 1e9;
    double along = ((px - x1) * dx + (py - y1) * dy) / (length * length);
    double right = (dy * (px - x1) - dx * (py - y1)) / length;
    if (along < 0 || along > 1 || right < 0) return 1e9;
    return right;
}

// Keys of the engine: the code the handler records and whether it comes after E0h.
struct Key {
    uint8_t Scan;
    bool Grey;
};
const Key Keys[] = {
    {0x48, true},  {0x48, true},  {0x48, true},  {0x50, true}, // walking forward is commonest
    {0x4B, true},  {0x4D, true},  {0x38, false}, {0x38, true},  {0x0F, false},
    {0x11, false}, {0x2D, false}, {0x1E, false}, {0x20, false}, {0x1F, false},
    {0x32, false}, {0x37, false}, {0x35, true},
};

void press(const Key& k, bool down) {
    if (k.Grey) host_feed_scan(0xE0);
    host_feed_scan(static_cast<uint8_t>(k.Scan | (down ? 0 : 0x80)));
}

class Soak : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/korvane_soak.XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        Dir = pattern;
        const char* zone = std::getenv("SOAK_ZONE_DIR");
        if (zone && *zone) {
            for (const auto& e : fs::directory_iterator(zone))
                if (e.is_regular_file()) fs::copy_file(e.path(), Dir / e.path().filename());
        } else {
            ZoneBuilder z;
            build_scene(z);
            ASSERT_TRUE(write_zone_files(z, Dir.string(), 256, 256, 48));
        }
        fs::copy_file(SOAK_MATH_TABLE, Dir / "MATH.TBL", fs::copy_options::overwrite_existing);
        ASSERT_EQ(chdir(Dir.c_str()), 0);
    }
    void TearDown() override {
        InLoop = false;
        if (chdir("/") == 0) fs::remove_all(Dir);
    }
    fs::path Dir;
};

TEST_F(Soak, SeededWalk) {
    const long frames = env_number("SOAK_FRAMES", 20000);
    const long seed = env_number("SOAK_SEED", 1);
    std::mt19937 random(static_cast<uint32_t>(seed));
    auto chance = [&](int per_thousand) {
        return static_cast<int>(random() % 1000) < per_thousand;
    };

    HostConfig config;
    config.Backend = HOST_HEADLESS;
    config.Program = "korvane";
    ASSERT_EQ(host_open(config), 0);
    host_set_idle_hook(idle);
    text_init();
    heap_init();
    engine_startup();
    StartedLoop = true;
    InLoop = true;
    std::atexit(report_unfinished_loop);
    ASSERT_EQ(host_mode(), HOST_MODE_VGA256);
    const int32_t heap_after_start = HeapFree;

    bool held[sizeof Keys / sizeof Keys[0]] = {};
    double nearest = 1e9;
    long nearest_frame = 0;
    int32_t most_vdraws = 0, most_vlines = 0;
    long rss_early = 0, rss_late = 0;
    int buttons = 0;
    std::set<std::pair<int32_t, int32_t>> visited; // 64-unit squares the player stood on
    for (long frame = 1; frame <= frames; ++frame) {
        // Keys go down and come up now and then, so they are held for a while.
        for (size_t k = 0; k < sizeof Keys / sizeof Keys[0]; ++k)
            if (chance(held[k] ? 40 : 8)) {
                held[k] = !held[k];
                press(Keys[k], held[k]);
            }
        if (chance(200)) {
            int dx = static_cast<int>(random() % 129) - 64;
            int dy = static_cast<int>(random() % 65) - 32;
            host_feed_mouse_motion(dx, dy);
        }
        if (chance(20)) {
            buttons ^= 1 << (random() % 3);
            host_feed_mouse_buttons(buttons);
        }
        player_control();
        ASSERT_EQ(QuitFlag, 0) << "the run ended at frame " << frame;
        render_frame();
        ASSERT_EQ(LoopWaits, 0) << "a fatal message at frame " << frame;
        most_vdraws = std::max(most_vdraws, VDrawCount);
        most_vlines = std::max(most_vlines, VLineCount);

        for (int32_t i = 0; i < WallCount; ++i) {
            double d = blocking_distance(Walls[i]);
            if (d < nearest) nearest = d, nearest_frame = frame;
            ASSERT_GE(d, COLLISION_UNITS - 1.0)
                << "frame " << frame << ": the player at (" << ThePlayer.X / 65536.0 << ", "
                << ThePlayer.Y / 65536.0 << ") stands " << d << " units in front of wall " << i;
        }
        visited.insert({ThePlayer.X >> 22, ThePlayer.Y >> 22});
        ASSERT_EQ(HeapFree, heap_after_start) << "memory taken at frame " << frame;
        if (frame == frames / 10) rss_early = resident_kb();
    }
    InLoop = false;
    rss_late = resident_kb();
    std::printf("soak: %ld frames, seed %ld; nearest wall %.2f units (frame %ld); at most "
                "%d of %d draw records and %d of %d column entries; resident %ld kB at "
                "a tenth, %ld kB at the end; %zu squares of 64 units visited\n",
                frames, seed, nearest, nearest_frame, most_vdraws, VDRAW_POOL, most_vlines,
                Screen.VLinePool, rss_early, rss_late, visited.size());
    EXPECT_LT(most_vdraws, VDRAW_POOL - 1);
    EXPECT_LT(most_vlines, Screen.VLinePool - 1);
    if (RESIDENT_IS_MEANINGFUL && rss_early > 0) {
        EXPECT_LT(rss_late - rss_early, 1024) << "resident memory grew";
    }
    // The walk must have gone places, or it proved nothing.
    EXPECT_GE(visited.size(), 20u);
    remove_key_handler();
    host_close();
}

// Where the seeded walk 7 stood at frame 47,468, far outside the courtyard: the
// see-through wall 19 lies wholly right of the view, but the 16-bit screen columns of its
// ends wrap (first column -696, end column 11,511), so it claims 12,207 column entries
// and the frame ended with "Out of VLines!". The wall pass now drops a wall wholly
// beyond one edge line.
TEST(SoakFound, WallWhollyRightOfTheViewFromAfar) {
    render_test_setup();
    StartedLoop = true; // a fatal message's key wait is answered with Escape
    host_set_idle_hook(idle);
    ZoneBuilder z;
    build_scene(z);
    z.install();
    set_player(0, 0, 64, -12091, -40, 28);
    ThePlayer.X = -680614063;
    ThePlayer.Y = -233163909;
    clear_frame();
    draw_frame(); // ended the process with code 1 while the fault was there
    EXPECT_LT(VLineCount, 640);
}

// Where the seeded walk 1 stood after its player control of frame 2,647: in the
// courtyard, 33.6 units east of its west wall (512,320)-(512,768), which faces the
// courtyard, and 47.8 units from (512,512), the first point of the hall's east wall
// (512,512)-(512,320), which faces the hall. Beyond that wall's end its distance is the
// distance of its first point, under 48, so it pushes. Along its own normal the passes of
// the frame carried the player 69 units west, through the courtyard's wall, out of both
// rooms; the push beyond a wall's ends now goes straight away from its first point.
TEST(SoakFound, PushNearAWallsEndCarriesThePlayerThroughAWall) {
    render_test_setup();
    ZoneBuilder z;
    build_scene(z);
    z.install();
    set_player(0, 0, 0, 162, 0, 100);
    ThePlayer.X = 35759274; // 545.65
    ThePlayer.Y = 35779035; // 545.94
    ThePlayer.Height = 4543836;
    clear_frame();
    draw_frame();
    EXPECT_GT(ThePlayer.X, 512 * FIXED_ONE) << "the player went through the courtyard's wall";
}

} // namespace
