// The reload inside the engine: the player put back, the world in the heap's world part
// with the heap's use of a start with that zone, a refused zone changing nothing, nothing
// allocated while a frame is drawn, and a long run of reloads.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>

#include "engine.h"
#include "live_reload.h"
#include "platform/file_watch.h"
#include "platform/platform.h"
#include "reload_fixture.h"
#include "render/render.h"
#include "smooth.h"
#include "support/count_allocations.h"
#include "support/long_run.h"
#include "world/control.h"
#include "world/world_swap.h"

namespace {

using namespace reload;

// The machine, the sine table and the fixture's palette, once for the whole program.
class Machine : public ::testing::Environment {
  public:
    void SetUp() override { render_test_setup(); }
};
[[maybe_unused]] ::testing::Environment* const TheMachine =
    ::testing::AddGlobalTestEnvironment(new Machine);

std::string ZonePath; // Setup.ZoneFile points into it

// The engine's start-up as --watch makes it, on dir's KORVANE.ZON: a new heap, the
// renderer's buffers, then the world (with smooth motion's part when asked for).
void start_engine(const fs::path& dir, int32_t smooth = 1) {
    heap_init();
    render_allocate_buffers();
    Setup = EngineSetup{};
    Setup.Watch = true;
    Setup.Smooth = smooth;
    ZonePath = (dir / "KORVANE.ZON").string();
    Setup.ZoneFile = ZonePath.c_str();
    live_reload_begin();
    ASSERT_EQ(read_zone_file(Setup.ZoneFile), 0);
    render_setup_records();
    ForwardBrake = SideBrake = TurnBrake = fixed_div(F(16), F(12));
    Gravity = fixed_div(F(32), F(12));
    if (smooth > 1) smooth_allocate();
    live_reload_loaded();
    std::memset(const_cast<uint8_t*>(KeyState), 0, sizeof KeyState);
    KeyState[1] = 0xFF;
}

// HeapFree after a start with this variant.
int32_t heap_free_with(const Variant& v, int32_t smooth = 1) {
    fs::path dir = fresh_dir("heap_of_a_start");
    EXPECT_TRUE(write_variant(dir, v));
    start_engine(dir, smooth);
    return HeapFree;
}

bool same_player(const Player& a, const Player& b) {
    return a.X == b.X && a.Y == b.Y && a.Height == b.Height && a.Heading == b.Heading &&
           a.LookOffset == b.LookOffset && a.HorizonRow == b.HorizonRow &&
           a.ShadeDistance == b.ShadeDistance && a.ForwardSpeed == b.ForwardSpeed &&
           a.SideSpeed == b.SideSpeed && a.TurnSpeed == b.TurnSpeed &&
           a.ClimbSpeed == b.ClimbSpeed && a.ForwardDecel == b.ForwardDecel &&
           a.SideDecel == b.SideDecel && a.TurnDecel == b.TurnDecel &&
           a.FloorBelow == b.FloorBelow && a.CeilingAbove == b.CeilingAbove &&
           a.MoveSin == b.MoveSin && a.MoveCos == b.MoveCos && a.ViewSin == b.ViewSin &&
           a.ViewCos == b.ViewCos && a.LeftRayX == b.LeftRayX && a.LeftRayY == b.LeftRayY &&
           a.RightRayX == b.RightRayX && a.RightRayY == b.RightRayY;
}

// Every reference of the world names a record of its arrays, and every pixel lies in
// the heap between the world's start and the heap's next free byte.
bool world_is_whole(const uint8_t* start) {
    const uint8_t* end = static_cast<const uint8_t*>(heap_mark().Next);
    auto in_heap = [&](const void* p) { return p >= start && p < end; };
    auto in = [](const auto* p, const auto* array, int32_t count) {
        return p == nullptr || (p >= array && p < array + count);
    };
    bool whole = in_heap(PaletteBlock);
    for (int32_t i = 0; i < TextureCount; ++i)
        whole = whole && in_heap(Textures[i].Pixels) && in_heap(Textures[i].FramePixels);
    for (int32_t i = 0; i < FloorCount; ++i)
        whole = whole && in(Floors[i].Texture, Textures, TextureCount) &&
                in(Floors[i].Effect, Effects, EffectCount);
    for (int32_t i = 0; i < WallCount; ++i) {
        const Wall& w = Walls[i];
        whole = whole && in(w.Point1, Points, PointCount) && in(w.Point2, Points, PointCount) &&
                in(w.Texture, Textures, TextureCount) && in(w.BotFloor, Floors, FloorCount) &&
                in(w.TopFloor, Floors, FloorCount) && in(w.Effect, Effects, EffectCount);
    }
    for (int32_t i = 0; i < ObjectCount; ++i)
        whole = whole && in(Objects[i].Point, Points, PointCount) &&
                in(Objects[i].Texture, Textures, TextureCount);
    return whole && in_heap(Textures) && in_heap(Points) && in_heap(Effects) && in_heap(Floors) &&
           in_heap(Walls) && in_heap(Objects);
}

void step() {
    player_control();
    render_step();
}

TEST(Reload, PlayerIsPutBackOnTheNewFloor) {
    fs::path dir = fresh_dir("player");
    ZoneBuilder a;
    const Scene scene = build_variant(a, {});
    ASSERT_TRUE(write_variant(dir, {}));
    start_engine(dir);
    for (int i = 0; i < 5; ++i) step(); // the effects and textures move on

    // Mid-jump in the hall, 16 above standing height, turned, looking about, moving.
    Player& p = ThePlayer;
    p.X = F(300) + 0x8000;
    p.Y = F(200) + 0x1234;
    p.Height = F(64 + 16);
    p.Heading = 123;
    p.LookOffset = -40;
    p.HorizonRow = 70;
    p.ShadeDistance = F(320);
    p.ForwardSpeed = F(3);
    p.SideSpeed = -F(2);
    p.TurnSpeed = F(1);
    p.ClimbSpeed = F(5);
    p.ForwardDecel = ForwardBrake;
    p.FloorBelow = &Floors[scene.hall_floor];
    const Player before = p;

    // The new zone: the hall's floor 16 higher, and another start of its own.
    Variant b;
    b.HallFloor = 16;
    b.StartX = 700;
    b.StartY = 100;
    ASSERT_TRUE(replace_with_variant(dir, b, {"KORVANE.ZON"}));
    ASSERT_TRUE(live_reload_now());

    EXPECT_EQ(p.X, before.X);
    EXPECT_EQ(p.Y, before.Y);
    EXPECT_EQ(p.Height, F(16 + 64 + 16)); // as far above the new floor as above the old
    EXPECT_EQ(p.Heading, before.Heading);
    EXPECT_EQ(p.LookOffset, before.LookOffset);
    EXPECT_EQ(p.HorizonRow, before.HorizonRow);
    EXPECT_EQ(p.ShadeDistance, before.ShadeDistance);
    EXPECT_EQ(p.ForwardSpeed, before.ForwardSpeed);
    EXPECT_EQ(p.SideSpeed, before.SideSpeed);
    EXPECT_EQ(p.TurnSpeed, before.TurnSpeed);
    EXPECT_EQ(p.ClimbSpeed, before.ClimbSpeed);
    EXPECT_EQ(p.ForwardDecel, before.ForwardDecel);
    EXPECT_EQ(p.MoveSin, before.MoveSin);
    EXPECT_EQ(p.LeftRayX, before.LeftRayX);
    // Seated in the new world: its floor and ceiling, the ones a wall pass would choose.
    EXPECT_EQ(p.FloorBelow, &Floors[scene.hall_floor]);
    EXPECT_EQ(p.CeilingAbove, &Floors[scene.hall_ceiling]);
    EXPECT_EQ(Floors[scene.hall_floor].Height, F(16));
    // The effects and the animated textures start again from the file.
    EXPECT_EQ(Effects[scene.yard_effect].OffsetU, 0);
    for (int32_t i = 0; i < TextureCount; ++i) EXPECT_EQ(Textures[i].FramePos, 0) << i;
    EXPECT_EQ(live_reload_count(), 1);
}

// The world sits where the first one sat, and the heap's use after every reload is that
// of a start with the zone reloaded, with or without smooth motion's part.
TEST(Reload, HeapUseIsThatOfAStartWithTheNewZone) {
    Variant b;
    b.HallFloor = 32;
    b.ExtraTexture = true; // a larger world
    for (int32_t smooth : {1, 3}) {
        SCOPED_TRACE(smooth);
        const int32_t free_a = heap_free_with({}, smooth);
        const int32_t free_b = heap_free_with(b, smooth);
        ASSERT_LT(free_b, free_a);

        fs::path dir = fresh_dir("heap");
        ASSERT_TRUE(write_variant(dir, {}));
        start_engine(dir, smooth);
        uint8_t* const world = PaletteBlock; // the first thing the zone reader takes
        for (int round = 0; round < 3; ++round) {
            ASSERT_TRUE(replace_with_variant(dir, b, {"KORVANE.ZON", "T8.TEX"}));
            ASSERT_TRUE(live_reload_now());
            EXPECT_EQ(HeapFree, free_b);
            EXPECT_EQ(PaletteBlock, world);
            EXPECT_TRUE(world_is_whole(world));
            step();
            ASSERT_TRUE(replace_with_variant(dir, {}, {"KORVANE.ZON"}));
            ASSERT_TRUE(live_reload_now());
            EXPECT_EQ(HeapFree, free_a);
            EXPECT_EQ(PaletteBlock, world);
            EXPECT_TRUE(world_is_whole(world));
            step();
        }
    }
}

// The frames after a reload are those of a start with the new zone, the player placed
// alike: every address moved with the world.
TEST(Reload, FramesAreThoseOfAStartWithTheNewZone) {
    Variant b;
    b.HallFloor = 24;
    b.StoneForBrick = true;
    b.ExtraTexture = true;
    fs::path fresh = fresh_dir("frames_fresh");
    ASSERT_TRUE(write_variant(fresh, b));
    start_engine(fresh, 3);
    std::vector<std::vector<uint8_t>> expected;
    auto place = [] {
        set_player(300, 260, 24 + 64, 10);
        ThePlayer.FloorBelow = nullptr;
        smooth_keep_step();
    };
    place();
    for (int i = 0; i < 4; ++i) {
        step();
        expected.emplace_back(Pix, Pix + 64000);
        smooth_draw(1, 3);
        expected.emplace_back(VgaWindow, VgaWindow + 64000);
        smooth_keep_step();
    }

    fs::path dir = fresh_dir("frames");
    ASSERT_TRUE(write_variant(dir, {}));
    start_engine(dir, 3);
    for (int i = 0; i < 7; ++i) step();
    ASSERT_TRUE(replace_with_variant(dir, b, {"KORVANE.ZON", "T0.TEX", "T8.TEX"}));
    ASSERT_TRUE(live_reload_now());
    place();
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        step();
        EXPECT_TRUE(std::equal(Pix, Pix + 64000, expected[size_t(2 * i)].begin()));
        smooth_draw(1, 3);
        EXPECT_TRUE(std::equal(VgaWindow, VgaWindow + 64000, expected[size_t(2 * i + 1)].begin()));
        smooth_keep_step();
    }
}

TEST(Reload, RefusedZoneChangesNothing) {
    fs::path dir = fresh_dir("refused");
    ASSERT_TRUE(write_variant(dir, {}));
    start_engine(dir);
    for (int i = 0; i < 3; ++i) step();
    const WorldArrays arrays = world_arrays();
    const Player player = ThePlayer;
    const int32_t free = HeapFree;
    const Fixed floor_height = Floors[0].Height;

    struct Case {
        const char* Name;
        std::function<bool()> Spoil;
        const char* Message;
    };
    const std::string good_zone = read_file(dir / "KORVANE.ZON");
    const Case cases[] = {
        {"damaged zone", [&] { return replace_file(dir / "KORVANE.ZON", "CZ?"); },
         "Bad zone file format!"},
        {"no zone", [&] { return fs::remove(dir / "KORVANE.ZON"); }, "Cannot open zone file!"},
        {"texture not a texture",
         [&] {
             return replace_file(dir / "KORVANE.ZON", good_zone) &&
                    replace_file(dir / "T3.TEX", "GIF89a");
         },
         "T3.TEX is not a TEX file!"},
        {"texture missing",
         [&] {
             return replace_with_variant(dir, {}, {"T3.TEX"}) &&
                    replace_with_variant(dir, {.ExtraTexture = true}, {"KORVANE.ZON"});
         },
         "Cannot open TEX file T8.TEX"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        ASSERT_TRUE(c.Spoil());
        EXPECT_FALSE(live_reload_now());
        EXPECT_STREQ(live_reload_message(), c.Message);
        EXPECT_EQ(live_reload_message_steps(), RELOAD_MESSAGE_STEPS);
        EXPECT_TRUE(same_player(ThePlayer, player));
        const WorldArrays now = world_arrays();
        EXPECT_TRUE(now.Textures == arrays.Textures && now.TextureCount == arrays.TextureCount &&
                    now.Points == arrays.Points && now.PointCount == arrays.PointCount &&
                    now.Effects == arrays.Effects && now.EffectCount == arrays.EffectCount &&
                    now.Floors == arrays.Floors && now.FloorCount == arrays.FloorCount &&
                    now.Walls == arrays.Walls && now.WallCount == arrays.WallCount &&
                    now.Objects == arrays.Objects && now.ObjectCount == arrays.ObjectCount &&
                    now.PaletteBlock == arrays.PaletteBlock);
        EXPECT_EQ(HeapFree, free);
        EXPECT_EQ(Floors[0].Height, floor_height);
        step(); // the old world goes on
    }
    EXPECT_EQ(live_reload_refusals(), 4);
    EXPECT_EQ(live_reload_count(), 0);

    // The texture the zone asked for appears: its change is seen, and the zone loads.
    ASSERT_TRUE(replace_with_variant(dir, {.ExtraTexture = true}, {"T8.TEX"}));
    if (!watch_by_events()) GTEST_SKIP() << "no inotify here";
    live_reload_between_steps();
    EXPECT_EQ(live_reload_count(), 1);
    EXPECT_EQ(TextureCount, 9);
    EXPECT_EQ(live_reload_message_steps(), 0);
}

// The message stays on the screen for its steps, then goes.
TEST(Reload, MessageIsShownForItsSteps) {
    fs::path dir = fresh_dir("message");
    ASSERT_TRUE(write_variant(dir, {}));
    start_engine(dir);
    step();
    ASSERT_TRUE(replace_file(dir / "KORVANE.ZON", "CZ?"));
    if (!watch_by_events()) GTEST_SKIP() << "no inotify here";
    for (int32_t i = 0; i <= RELOAD_MESSAGE_STEPS; ++i) {
        live_reload_between_steps();
        // The same frame each time: only the message changes what is shown.
        set_player(START_X, START_Y, START_HEIGHT, 0);
        render_step();
        present_frame(Pix);
        int differing = 0;
        for (int k = 0; k < 64000; ++k) differing += VgaWindow[k] != Pix[k];
        if (i < RELOAD_MESSAGE_STEPS) {
            EXPECT_GT(differing, 0) << i;
        } else {
            EXPECT_EQ(differing, 0);
        }
        // Only the box of two lines in the top left corner, as wide as the longer.
        const int right = 4 + 8 + 8 * int(std::strlen("Not reloaded: KORVANE.ZON"));
        for (int k = 0; k < 64000; ++k) {
            if (VgaWindow[k] == Pix[k]) continue;
            ASSERT_TRUE(k / 320 >= 4 && k / 320 < 30 && k % 320 >= 4 && k % 320 < right) << k;
        }
    }
}

// Neither the look at the files nor a frame after a reload allocates anything, from the
// heap or from the program's own memory.
TEST(Reload, NothingAllocatedWhileFramesAreDrawn) {
    fs::path dir = fresh_dir("allocation");
    ASSERT_TRUE(write_variant(dir, {}));
    start_engine(dir, 3);
    if (!watch_by_events()) GTEST_SKIP() << "no inotify here";
    ASSERT_TRUE(replace_with_variant(dir, {.HallFloor = 8}, {"KORVANE.ZON"}));
    live_reload_between_steps();
    ASSERT_EQ(live_reload_count(), 1);
    const int32_t free = HeapFree;
    const long before = Allocations;
    for (int i = 0; i < 20; ++i) {
        live_reload_between_steps(); // nothing has changed
        step();
        smooth_draw(1, 3);
        smooth_draw(2, 3);
        smooth_keep_step();
        present_frame(Pix);
    }
    EXPECT_EQ(Allocations - before, 0);
    EXPECT_EQ(HeapFree, free);
    EXPECT_EQ(live_reload_count(), 1);
}

// Many reloads of two zones by turns, steps between them: the heap's use after each is
// that of a start with the zone, and none is refused. RELOAD_SOAK_RELOADS sets how many.
TEST(ReloadSoak, AlternatingZonesKeepTheHeapsUse) {
    const long reloads = env_number("RELOAD_SOAK_RELOADS", 500);
    constexpr int STEPS_BETWEEN = 40; // 500 reloads over 20,000 steps
    Variant b;
    b.HallFloor = 40;
    b.ExtraTexture = true;
    const int32_t free_a = heap_free_with({});
    const int32_t free_b = heap_free_with(b);

    fs::path dir = fresh_dir("soak");
    ASSERT_TRUE(write_variant(dir, {}));
    fs::path other = dir / "other";
    fs::create_directories(other);
    ASSERT_TRUE(write_variant(other, b));
    const std::string zone_a = read_file(dir / "KORVANE.ZON");
    const std::string zone_b = read_file(other / "KORVANE.ZON");
    ASSERT_TRUE(replace_file(dir / "T8.TEX", read_file(other / "T8.TEX")));
    start_engine(dir);
    if (!watch_by_events()) GTEST_SKIP() << "no inotify here";
    int32_t mismatches = 0;
    for (long r = 1; r <= reloads; ++r) {
        const bool to_b = r % 2 == 1;
        ASSERT_TRUE(replace_file(dir / "KORVANE.ZON", to_b ? zone_b : zone_a));
        for (int s = 0; s < STEPS_BETWEEN; ++s) {
            live_reload_between_steps();
            step();
        }
        ASSERT_EQ(live_reload_count(), r);
        if (HeapFree != (to_b ? free_b : free_a)) ++mismatches;
    }
    EXPECT_EQ(mismatches, 0);
    EXPECT_EQ(live_reload_refusals(), 0);
}

} // namespace
