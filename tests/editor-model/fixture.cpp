/*
 * Runs the editor without a screen and feeds it scripted input. A test queues its events before
 * calling a function that waits for input; the host's idle hook then hands over one event per call
 * through apply_next. The queue and the dry-wait counter are shared by the whole file, so SetUp
 * clears them, and TearDown reports events the test left over. Other helpers recount the model's
 * references from scratch and build or compare files in the test's scratch directory.
 */
#include "fixture.h"

#include "history.h"
#include "zone_io.h"

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>

#include "gfx/gfx.h"
#include "host/host.h"
#include "input.h"
#include "title_menu.h"

namespace {

// A and B are the position for MOVE; BUTTONS and KEY carry their value in A and leave B at 0.
struct Event {
    enum { MOVE, BUTTONS, KEY } Kind;
    int A, B;
};
std::deque<Event> Queue;
int DryWaits = 0;

void apply_next() {
    if (Queue.empty()) {
        // The code under test waits for input that the test never gives: unstick it with
        // Escape and released buttons, and give up when that does not help.
        if (++DryWaits == 1) ADD_FAILURE() << "the editor waited for input the test did not queue";
        // DryWaits counts over the whole test, since only SetUp sets it back: the first dry wait
        // fails the test, and the 1001st ends the whole test program, as a loop that ignores
        // Escape would never return.
        if (DryWaits > 1000) std::abort();
        host_feed_mouse_buttons(0);
        host_feed_key(KEY_ESCAPE);
        return;
    }
    const Event e = Queue.front();
    Queue.pop_front();
    switch (e.Kind) {
    case Event::MOVE:
        host_feed_mouse_move(e.A, e.B);
        break;
    case Event::BUTTONS:
        host_feed_mouse_buttons(e.A);
        break;
    case Event::KEY:
        host_feed_key(uint16_t(e.A));
        break;
    }
}

} // namespace

void queue_move(int x, int y) {
    Queue.push_back({Event::MOVE, x, y});
}
void queue_buttons(int buttons) {
    Queue.push_back({Event::BUTTONS, buttons, 0});
}
void queue_key(uint16_t key) {
    Queue.push_back({Event::KEY, key, 0});
}
void queue_text(const char* text) {
    // Every character gets the same scan code 0x10, so 'a' (0x61) becomes 0x1061. The uint8_t cast
    // keeps a negative char from spilling sign bits into the scan byte.
    for (const char* c = text; *c; ++c) queue_key(uint16_t(0x1000 | uint8_t(*c)));
}
void queue_click(int x, int y, int buttons) {
    // Three events, so a click takes three waits: move, press, release.
    queue_move(x, y);
    queue_buttons(buttons);
    queue_buttons(0);
}
int queued_events() {
    return int(Queue.size());
}

int screen_x(int wx) {
    // One pixel is 16 world units at this zoom: 4256 gives (4256 - 4096) / 16 + 210 = 220.
    return (wx - 4096) / 16 + 210;
}
int screen_y(int wy) {
    // World y grows upwards and screen y downwards, hence the subtraction: 4256 gives 235.
    return 245 - (wy - 4096) / 16;
}

void expect_uses_match_references() {
    std::vector<int> points(PointCount), textures(TextureCount), floors(FloorCount),
        effects(EffectCount);
    // A failed ASSERT leaves just this lambda, so a bad reference is reported, not counted, and
    // the recount goes on.
    auto count = [](std::vector<int>& uses, int16_t ref) {
        if (ref >= 0) {
            ASSERT_LT(ref, int(uses.size())) << "reference outside its table";
            ++uses[ref];
        }
    };
    for (int i = 0; i < FloorCount; ++i) {
        count(textures, Floors[i].Texture);
        count(effects, Floors[i].Effect);
    }
    for (int i = 0; i < WallCount; ++i) {
        // A wall must have both ends; count would skip a negative one silently.
        ASSERT_GE(Walls[i].Point1, 0);
        ASSERT_GE(Walls[i].Point2, 0);
        count(points, Walls[i].Point1);
        count(points, Walls[i].Point2);
        count(textures, Walls[i].Texture);
        count(effects, Walls[i].Effect);
        count(floors, Walls[i].TopFloor);
        count(floors, Walls[i].BotFloor);
    }
    for (int i = 0; i < ObjectCount; ++i) {
        ASSERT_GE(Objects[i].Point, 0);
        count(points, Objects[i].Point);
        count(textures, Objects[i].Texture);
    }
    for (int i = 0; i < PointCount; ++i) EXPECT_EQ(Points[i].Uses, points[i]) << "point " << i;
    for (int i = 0; i < TextureCount; ++i)
        EXPECT_EQ(Textures[i].Uses, textures[i]) << "texture " << i;
    for (int i = 0; i < FloorCount; ++i) EXPECT_EQ(Floors[i].Uses, floors[i]) << "floor " << i;
    for (int i = 0; i < EffectCount; ++i) EXPECT_EQ(Effects[i].Uses, effects[i]) << "effect " << i;
}

void EditorTest::SetUp() {
    namespace fs = std::filesystem;
    OldDir = fs::current_path().string();
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // Process id and test name keep tests that run at the same time out of each other's directory.
    Dir = (fs::temp_directory_path() / ("editor-model-" + std::to_string(::getpid()) + "-" +
                                        info->test_suite_name() + "-" + info->name()))
              .string();
    fs::remove_all(Dir);
    fs::create_directories(Dir);
    fs::current_path(Dir);

    HostConfig config;
    config.Backend = HOST_HEADLESS;
    ASSERT_EQ(host_open(config), 0);
    host_set_mode(HOST_MODE_VGA16);
    gfx_attach(host_pixels());
    host_set_idle_hook(apply_next);
    Queue.clear();
    DryWaits = 0;
    // editor_init leaves the grid setting alone, so it is set here.
    ShowGrid = false;
    QuitRequested = false;
    int buttons = 0;
    ASSERT_TRUE(reset_mouse(&buttons));
    editor_init();
    history_reset();
}

void EditorTest::TearDown() {
    EXPECT_EQ(queued_events(), 0) << "input left unused";
    host_set_idle_hook(nullptr);
    host_close();
    // Step out of the scratch directory before deleting it.
    std::filesystem::current_path(OldDir);
    std::filesystem::remove_all(Dir);
}

std::vector<uint8_t> texture_header(int16_t width, int16_t height, uint8_t frames, uint8_t fps) {
    std::vector<uint8_t> h(64, 0);
    h[0] = 'T', h[1] = 'X', h[2] = '3';
    h[4] = uint8_t(width), h[5] = uint8_t(uint16_t(width) >> 8);
    h[6] = uint8_t(height), h[7] = uint8_t(uint16_t(height) >> 8);
    // The smallest k with 2^k >= v: 64 gives 6, 65 gives 7.
    auto log2up = [](int v) {
        int k = 0;
        while ((1 << k) < v) ++k;
        return uint8_t(k);
    };
    h[8] = log2up(width), h[9] = log2up(height), h[10] = frames, h[11] = fps;
    return h;
}

void write_file(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// A file that cannot be opened reads as empty.
std::vector<uint8_t> read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
