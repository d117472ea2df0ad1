// The demo zone, swept: from a grid of places in every room, with a set of headings,
// look offsets and horizon rows, the engine draws every view within its limits, finds
// the room's floor under the player, and walking keeps the player in the playable area.
//
// DEMO_SWEEP_PICTURES=DIR saves the view with the most undrawn pixels of each room there.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/screen.h"
#include "demo_world.h"
#include "render/render_state.h"

namespace {

// Filled once before the first test and left unchanged after that, because the tests compare
// addresses of its elements.
std::vector<Room> Rooms;

// What the sweep is doing, printed should the renderer end the process at a limit.
char Current[160] = "loading the demo";
// Runs at process exit. An empty Current means no drawing was under way, so a normal end prints
// nothing.
void tell_where() {
    if (Current[0] != '\0')
        std::fprintf(stderr, "demo sweep: the process ended while drawing %s\n", Current);
}

class DemoSweep : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        std::string error;
        // Read before open_demo changes the directory, so a relative source path still works.
        Rooms = read_rooms(DEMO_ZONE_SOURCE, &error);
        ASSERT_FALSE(Rooms.empty()) << error;
        // Registered before open_demo because that may itself end the process; the first text in
        // Current then tells where.
        std::atexit(tell_where);
        open_demo(DEMO_DIR);
        Current[0] = '\0';
    }
    // Also runs after a failed ASSERT has left a test early, so no stale place is reported at
    // exit.
    void TearDown() override { Current[0] = '\0'; }
};

// Grid places inside a room, at least `inset` from its border.
std::vector<MapPoint> grid(const Room& room, double step, double inset, double shift = 0) {
    // The bounds start inside out so that the first corner sets all four.
    double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
    for (const MapPoint& c : room.Corners) {
        x0 = std::min(x0, c.X), y0 = std::min(y0, c.Y);
        x1 = std::max(x1, c.X), y1 = std::max(y1, c.Y);
    }
    std::vector<MapPoint> places;
    // The 0.01 keeps the last place despite rounding: for a side from 0 to 96 with step 48 and
    // inset 24 the places are 24 and 72, and 72 is exactly the end.
    for (double y = y0 + inset + shift; y <= y1 - inset + 0.01; y += step)
        for (double x = x0 + inset + shift; x <= x1 - inset + 0.01; x += step) {
            // Drops places of the bounding box that lie outside the room. On a shared border only
            // the earlier room takes the place. The comparison is by address, so room must be an
            // element of Rooms itself.
            if (room_at(Rooms, {x, y}) == &room) places.push_back({x, y});
        }
    return places;
}

// A floor without an effect counts as still.
bool moves(const Floor* floor) {
    return floor->Effect != nullptr && (floor->Effect->Flags & EFFECT_HMOVE) != 0;
}

// Drops the 16 fraction bits, as place_player takes whole units: 3145728 gives 48. FloorIndex is
// valid here because read_rooms returns nothing if a floor name is unknown.
int floor_height(const Room& room) {
    return static_cast<int>(Floors[room.FloorIndex].Height >> 16);
}

TEST_F(DemoSweep, RoomsCoverTheMapWithoutOverlapping) {
    // Every room's middle lies in that room only.
    for (const Room& room : Rooms) {
        // The mean of a convex room's corners lies inside it, so a count above 1 means that
        // another room overlaps this one there.
        MapPoint mid{0, 0};
        for (const MapPoint& c : room.Corners) mid.X += c.X, mid.Y += c.Y;
        mid.X /= room.Corners.size(), mid.Y /= room.Corners.size();
        int inside = 0;
        for (const Room& other : Rooms) inside += room_contains(other, mid) ? 1 : 0;
        EXPECT_EQ(inside, 1) << room.Name;
    }
}

// From grid places `step` apart in every room, every heading of 30 degrees and a set of
// looks, at the screen as it is (use_screen): within the limits and no pixel undrawn.
void sweep_every_view(double step) {
    static const int16_t headings[] = {0, 30, 60, 90, 120, 150, 180, 210, 240, 270, 300, 330};
    struct Look {
        int16_t Offset, Horizon;
    };
    // Level, turned left and right, tilted up and down, and tilted as far as the keys go.
    static const Look looks[] = {{0, 100}, {40, 100}, {-40, 100}, {0, 20},
                                 {0, 180}, {0, 0},    {0, 200}};
    constexpr int LOOKS = sizeof looks / sizeof looks[0];
    const char* pictures = std::getenv("DEMO_SWEEP_PICTURES");
    int32_t most_records = 0, most_vlines = 0, views = 0;
    int64_t undrawn_total = 0, undrawn_by_look[LOOKS] = {}, views_by_look[LOOKS] = {};
    int32_t views_with_holes = 0;
    for (const Room& room : Rooms) {
        int32_t worst = -1;
        for (const MapPoint& p : grid(room, step, 24)) {
            for (int16_t heading : headings) {
                for (int k = 0; k < LOOKS; ++k) {
                    const Look& look = looks[k];
                    std::snprintf(Current, sizeof Current,
                                  "room %s at (%.0f, %.0f) heading %d look %d horizon %d",
                                  room.Name.c_str(), p.X, p.Y, heading, look.Offset, look.Horizon);
                    place_player(p.X, p.Y, floor_height(room), heading, look.Offset, look.Horizon);
                    run_frame();
                    run_frame();
                    ++views;
                    most_records = std::max(most_records, last_vdraw_count());
                    most_vlines = std::max(most_vlines, last_vline_count());
                    ASSERT_LT(last_vdraw_count(), 100) << Current;
                    ASSERT_LT(last_vline_count(), Screen.VLinePool) << Current;
                    // Every pixel of every view is drawn.
                    const int32_t undrawn = undrawn_pixels();
                    if (undrawn > 0 && ++views_with_holes <= 10)
                        ADD_FAILURE() << Current << ": " << undrawn << " pixels undrawn";
                    undrawn_total += undrawn;
                    undrawn_by_look[k] += undrawn;
                    ++views_by_look[k];
                    if (pictures != nullptr) {
                        if (undrawn > worst) {
                            worst = undrawn;
                            std::string path = std::string(pictures) + "/" + room.Name + "_" +
                                               std::to_string(Screen.Width) + ".png";
                            save_view_png(path, &undrawn_mask());
                            std::printf("%s: %d undrawn\n", Current, undrawn);
                        }
                    }
                }
            }
        }
    }
    std::printf("%d x %d: %d views; at most %d draw records (limit 99) and %d VLine entries "
                "(limit %d)\n",
                Screen.Width, Screen.Height, views, most_records, most_vlines,
                Screen.VLinePool - 1);
    if (pictures != nullptr) {
        std::printf("undrawn pixels in all: %lld\n", static_cast<long long>(undrawn_total));
        for (int k = 0; k < LOOKS; ++k)
            std::printf("  look %d, horizon %d: %.1f undrawn pixels a view\n", looks[k].Offset,
                        looks[k].Horizon,
                        double(undrawn_by_look[k]) / std::max<int64_t>(1, views_by_look[k]));
    }
    EXPECT_GT(views, step <= 48 ? 1000 : 400);
    EXPECT_EQ(views_with_holes, 0) << undrawn_total << " pixels undrawn in all";
}

TEST_F(DemoSweep, EveryViewDrawsWithinTheLimits) {
    sweep_every_view(48);
}

// The same at 640 x 400 and at 16:9 (426 x 200), from places farther apart: a wider view
// sees more of the zone, and every view still fits its limits.
TEST_F(DemoSweep, EveryViewDrawsWithinTheLimitsAtTwoTimesAndSixteenNine) {
    use_screen(2, 320);
    sweep_every_view(96);
    use_screen(1, 426);
    sweep_every_view(80);
    use_screen(1, 320);
}

// Standing on the lift and looking back into the hall while the lift rises and falls:
// the trapezoid of grass and tiles that used to keep an earlier frame's pixels.
TEST_F(DemoSweep, TheLiftsViewBackIsDrawnWholeAsItMoves) {
    std::snprintf(Current, sizeof Current, "the lift's view back");
    place_player(4815.3, 4483.3, 50, -88, 0, 100);
    int32_t worst = 0, checked = 0;
    for (int frame = 1; frame <= 1416; ++frame) {
        run_frame();
        if (frame % 8 != 0) continue;
        worst = std::max(worst, undrawn_pixels());
        ++checked;
    }
    EXPECT_EQ(worst, 0);
    EXPECT_EQ(checked, 177);
}

TEST_F(DemoSweep, ThePlayerStandsOnTheFloorOfItsRoom) {
    for (const Room& room : Rooms) {
        // Whole and half units: a wall's distance past its end is taken in whole units.
        std::vector<MapPoint> places = grid(room, 24, 8);
        // The same grid moved by half a unit both ways, so a place at (8, 8) is joined by one at
        // (8.5, 8.5).
        for (const MapPoint& p : grid(room, 24, 8, 0.5)) places.push_back(p);
        for (const MapPoint& p : places) {
            std::snprintf(Current, sizeof Current, "floor of room %s at (%.1f, %.1f)",
                          room.Name.c_str(), p.X, p.Y);
            place_player(p.X, p.Y, floor_height(room), 0);
            run_frame();
            run_frame();
            run_frame();
            MapPoint now{ThePlayer.X / 65536.0, ThePlayer.Y / 65536.0};
            // The frames may have moved the player, so the floor is judged by the room it is in
            // now, not the one it was put in. Up to half a unit beyond the border is accepted.
            const Room* here = room_at(Rooms, now, 0.5);
            ASSERT_NE(here, nullptr)
                << Current << " moved the player to (" << now.X << ", " << now.Y << ")";
            ASSERT_NE(ThePlayer.FloorBelow, nullptr) << Current;
            // A floor that does not move and lies at the height of the room's floor is as good.
            const Floor* want = &Floors[here->FloorIndex];
            const Floor* got = ThePlayer.FloorBelow;
            bool same = got == want || (!moves(got) && !moves(want) && got->Height == want->Height);
            EXPECT_TRUE(same) << Current << ": the player stands on floor "
                              << (ThePlayer.FloorBelow - Floors) << " in room " << here->Name;
        }
    }
}

TEST_F(DemoSweep, WalkingNeverLeavesThePlayableArea) {
    // The grey arrows, 80h added to the codes 48h and 4Bh.
    const uint8_t up = 0xC8, left = 0xCB;
    int walks = 0;
    for (const Room& room : Rooms) {
        for (const MapPoint& p : grid(room, 64, 24)) {
            for (int16_t heading = 0; heading < 360; heading += 45) {
                // Called once per walk, so speed builds up over the 40 frames: 24 straight on and
                // 16 in the curve.
                place_player(p.X, p.Y, floor_height(room), heading);
                ++walks;
                for (int frame = 0; frame < 40; ++frame) {
                    std::snprintf(Current, sizeof Current,
                                  "walk from room %s at (%.0f, %.0f) heading %d, frame %d",
                                  room.Name.c_str(), p.X, p.Y, heading, frame);
                    // Straight on, then a curve to the left.
                    if (frame < 24)
                        run_frame({up});
                    else
                        run_frame({up, left});
                    MapPoint now{ThePlayer.X / 65536.0, ThePlayer.Y / 65536.0};
                    // Checked after each frame and not just at the end, so a player who leaves and
                    // comes back is noticed too.
                    ASSERT_NE(room_at(Rooms, now, 0.5), nullptr)
                        << Current << ": the player is at (" << now.X << ", " << now.Y
                        << "), outside every room";
                }
            }
        }
    }
    // Each place gives eight walks, so at least 13 places are needed to pass.
    EXPECT_GT(walks, 100);
}

} // namespace
