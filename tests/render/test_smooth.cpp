// Pictures between two steps (smooth motion): drawn from a view, they show the world of
// the steps where it stands still, lie between the two steps where it moves, show a jump
// at once, and change nothing and allocate nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "../support/count_allocations.h"
#include "core/ending.h"
#include "fixture.h"
#include "platform/platform.h"
#include "smooth.h"
#include "world/control.h"

namespace {

std::vector<uint8_t> step_frame() {
    draw_frame();
    return std::vector<uint8_t>(Pix, Pix + 64000);
}

// The world moves one step (the player as the test placed it), and its frame is drawn.
std::vector<uint8_t> world_step() {
    animate_world();
    return step_frame();
}

const RenderView& picture(int32_t k, int32_t n) {
    const RenderView& view = smooth_view(smooth_fraction(k, n));
    render_view(view);
    return view;
}

// The first pixel where the picture differs from the frame, or -1.
int first_difference(const RenderView& view, const std::vector<uint8_t>& frame) {
    for (int i = 0; i < 64000; ++i)
        if (view.Pixels[i] != frame[static_cast<size_t>(i)]) return i;
    return -1;
}

// The test scene installed, with the buffers of smooth motion.
void install_scene() {
    render_test_setup();
    ZoneBuilder z;
    build_scene(z);
    z.install();
    smooth_allocate();
}

// The pictures between two steps show a value (a row, a column, a texture's start) strictly
// between the steps' values, each picture's further along than the one before.
void expect_in_order_between(const char* what, int64_t from, const std::vector<int64_t>& pictures,
                             int64_t to) {
    const int64_t direction = to > from ? 1 : -1;
    int64_t before = from;
    for (size_t k = 0; k < pictures.size(); ++k) {
        EXPECT_GT(direction * pictures[k], direction * before) << what << ", picture " << k + 1;
        EXPECT_LT(direction * pictures[k], direction * to) << what << ", picture " << k + 1;
        before = pictures[k];
    }
}

struct Pose {
    int32_t x, y, height;
    int16_t heading, look, horizon;
};

} // namespace

// With nothing moving, a picture at any fraction is the frame of the step, pixel for
// pixel: the view path and the step's are the same renderer.
TEST(Smooth, StillWorldPicturesAreTheStepsFrame) {
    install_scene();
    const Pose poses[] = {
        {128, 256, 64, 0, 0, 100},      // the hall, toward the opening
        {300, 100, 64, 45, 20, 60},     // looking up, to the side
        {700, 160, 64, 0, 0, 100},      // the courtyard: sky, pillar, figure
        {1300, 600, 64, 200, -30, 150}, // the grille from behind, looking down
        {860, 450, 100, 90, 0, 100},    // close to the grille and a figure
        {520, 256, 64, 180, 0, 100},    // in the opening, back into the hall
        {1000, 0, 200, 270, 160, 0},    // high up, the view far to the side
        {60, 60, 64, 123, -160, 200},   // a corner of the hall
    };
    for (const Pose& p : poses) {
        set_player(p.x, p.y, p.height, p.heading, p.look, p.horizon);
        std::vector<uint8_t> frame = step_frame();
        smooth_keep_step();
        for (int32_t k : {1, 2, 3}) {
            int at = first_difference(picture(k, 4), frame);
            EXPECT_EQ(at, -1) << "pose " << p.x << "," << p.y << " heading " << p.heading
                              << ", picture " << k << ": pixel " << at % 320 << "," << at / 320;
        }
    }
}

// The interpolation of the eye: a table of two steps and the view a picture halfway
// (or a quarter of the way) between them is drawn from.
TEST(Smooth, TheEyeBetweenTwoSteps) {
    install_scene();
    struct Case {
        const char* what;
        Pose from, to;
        int32_t k, n;               // the picture k of n
        double x, y, height, angle; // the view it is drawn from
        int16_t horizon;
    };
    // clang-format off
    const Case cases[] = {
        // what                    from                          to                            k  n  x    y    height angle horizon
        {"walk",                   {100, 100, 64, 0, 0, 100},    {116, 100, 64, 0, 0, 100},    1, 2, 108, 100, 64,    0,     100},
        {"a quarter",              {100, 100, 64, 0, 0, 100},    {116, 92, 72, 0, 0, 100},     1, 4, 104, 98,  66,    0,     100},
        {"a jump of the position", {100, 100, 64, 0, 0, 100},    {165, 100, 64, 0, 0, 100},    1, 2, 165, 100, 64,    0,     100},
        {"the limit is no jump",   {100, 100, 64, 0, 0, 100},    {164, 100, 64, 0, 0, 100},    1, 2, 132, 100, 64,    0,     100},
        {"a jump of the eye",      {100, 100, 64, 0, 0, 100},    {100, 100, 130, 0, 0, 100},   1, 2, 100, 100, 130,   0,     100},
        {"turn left",              {100, 100, 64, 10, 0, 100},   {100, 100, 64, 16, 0, 100},   1, 2, 100, 100, 64,    13,    100},
        {"turn right past 0",      {100, 100, 64, 2, 0, 100},    {100, 100, 64, -4, 0, 100},   1, 2, 100, 100, 64,    -1,    100},
        {"round the circle",       {100, 100, 64, 359, 0, 100},  {100, 100, 64, 1, 0, 100},    1, 4, 100, 100, 64,    359.5, 100},
        {"a turn too large",       {100, 100, 64, 0, 0, 100},    {100, 100, 64, 91, 0, 100},   1, 2, 100, 100, 64,    91,    100},
        {"look",                   {100, 100, 64, 0, 16, 100},   {100, 100, 64, 0, 24, 100},   1, 4, 100, 100, 64,    18,    100},
        {"look back ahead (S)",    {100, 100, 64, 30, 160, 100}, {100, 100, 64, 30, 0, 100},   1, 2, 100, 100, 64,    30,    100},
        {"tilt, whole rows down",  {100, 100, 64, 0, 0, 100},    {100, 100, 64, 0, 0, 108},    1, 3, 100, 100, 64,    0,     102},
        {"tilt up",                {100, 100, 64, 0, 0, 100},    {100, 100, 64, 0, 0, 92},     1, 3, 100, 100, 64,    0,     97},
        {"a free look jumps",      {100, 100, 64, 0, 0, 0},      {100, 100, 64, 0, 0, 150},    1, 2, 100, 100, 64,    0,     150},
    };
    // clang-format on
    for (const Case& c : cases) {
        set_player(c.from.x, c.from.y, c.from.height, c.from.heading, c.from.look, c.from.horizon);
        smooth_keep_step();
        set_player(c.to.x, c.to.y, c.to.height, c.to.heading, c.to.look, c.to.horizon);
        const RenderView& v = smooth_view(smooth_fraction(c.k, c.n));
        EXPECT_EQ(v.X, static_cast<Fixed>(c.x * 65536)) << c.what;
        EXPECT_EQ(v.Y, static_cast<Fixed>(c.y * 65536)) << c.what;
        EXPECT_EQ(v.Height, static_cast<Fixed>(c.height * 65536)) << c.what;
        double angle = v.ViewAngle / 65536.0;
        EXPECT_NEAR(angle, c.angle, 0.0001) << c.what;
        EXPECT_EQ(v.HorizonRow, c.horizon) << c.what;
        // The view's rotation and edge rays are those of its angle: the rays 33.69 degrees
        // to either side, their Y negated.
        double view = angle * M_PI / 180, edge = std::atan2(2.0, 3.0);
        EXPECT_NEAR(v.ViewSin / 65536.0, std::sin(-view), 0.0001) << c.what;
        EXPECT_NEAR(v.ViewCos / 65536.0, std::cos(-view), 0.0001) << c.what;
        EXPECT_NEAR(v.LeftRayX / 65536.0, std::cos(view + edge), 0.001) << c.what;
        EXPECT_NEAR(v.LeftRayY / 65536.0, -std::sin(view + edge), 0.001) << c.what;
        EXPECT_NEAR(v.RightRayX / 65536.0, std::cos(view - edge), 0.001) << c.what;
        EXPECT_NEAR(v.RightRayY / 65536.0, -std::sin(view - edge), 0.001) << c.what;
    }
}

// The sine of an angle with a fraction: the table itself at whole degrees, the straight
// line between them elsewhere, continuous across 0 and 360.
TEST(Smooth, SineBetweenWholeDegrees) {
    render_test_setup();
    for (int32_t d = -720; d <= 720; ++d) {
        ASSERT_EQ(sin_fixed_deg(int_to_fixed(d)), sin_deg(static_cast<int16_t>(d))) << d;
        ASSERT_EQ(cos_fixed_deg(int_to_fixed(d)), cos_deg(static_cast<int16_t>(d))) << d;
    }
    for (Fixed a = int_to_fixed(-400); a < int_to_fixed(400); a += 4099) {
        double radians = a / 65536.0 * M_PI / 180;
        EXPECT_NEAR(sin_fixed_deg(a), std::sin(radians) * 65536, 4) << a / 65536.0;
        EXPECT_NEAR(cos_fixed_deg(a), std::cos(radians) * 65536, 4) << a / 65536.0;
    }
    EXPECT_LE(std::abs(sin_fixed_deg(int_to_fixed(360) - 1) - sin_fixed_deg(0)), 1);
    EXPECT_LE(std::abs(sin_fixed_deg(-1) - sin_fixed_deg(0)), 1);
}

// A floor rising 12 units a step below a wall 200 ahead: the row where the floor meets
// the wall rises 12 rows a step, and each picture between two steps has it between them,
// a quarter of the way further for each.
TEST(Smooth, RisingFloorsEdgeLiesBetweenTheSteps) {
    render_test_setup();
    ZoneBuilder z;
    int brick = brick_texture(z), fl = floor_texture(z), ce = ceiling_texture(z);
    Effect lift{};
    lift.Flags = EFFECT_HMOVE;
    lift.HMin = F(-1);
    lift.HMax = F(1000);
    lift.HDelta = F(12);
    int rising = z.floor(0, fl, z.effect(lift));
    int ceiling = z.floor(400, ce);
    z.wall(WALL_VISIBLE | WALL_BOTEDGE | WALL_TOPEDGE, z.point(200, 100), z.point(200, -100), 0, 0,
           brick, rising, ceiling);
    sky_texture(z);
    z.install();
    smooth_allocate();
    set_player(0, 0, 64, 0);
    auto edge_row = [](const uint8_t* pixels) {
        for (int y = 0; y < 200; ++y) {
            int code = code_of(pixels[y * 320 + 160]);
            if (code == CODE_FLOOR_A || code == CODE_FLOOR_B) return y;
        }
        return -1;
    };
    std::vector<uint8_t> first = world_step(); // the floor at 12
    smooth_keep_step();
    std::vector<uint8_t> second = world_step(); // at 24
    int from = edge_row(first.data()), to = edge_row(second.data());
    ASSERT_EQ(from, 164 - 12);
    ASSERT_EQ(to, 164 - 24);
    std::vector<int64_t> rows;
    for (int32_t k = 1; k < 4; ++k) {
        rows.push_back(edge_row(picture(k, 4).Pixels));
        EXPECT_NEAR(rows.back(), from - 3 * k, 1) << "picture " << k;
    }
    expect_in_order_between("the floor's edge", from, rows, to);
}

// A turn of 6 degrees to the left in the courtyard: in the pictures between the two
// steps the sky's texture start and the pillar's edge lie between those of the steps.
TEST(Smooth, TurnLiesBetweenTheHeadings) {
    install_scene();
    auto pillar_column = [](const uint8_t* pixels) {
        for (int x = 0; x < 320; ++x) {
            int code = code_of(pixels[130 * 320 + x]);
            if (code == CODE_BRICK || code == CODE_MORTAR) return x;
        }
        return -1;
    };
    set_player(700, 160, 64, 10);
    std::vector<uint8_t> first = step_frame();
    const Fixed sky_from = SkyRecord.UStart;
    const int pillar_from = pillar_column(first.data());
    smooth_keep_step();
    set_player(700, 160, 64, 16);
    std::vector<uint8_t> second = step_frame();
    const Fixed sky_to = SkyRecord.UStart;
    const int pillar_to = pillar_column(second.data());
    ASSERT_LT(sky_to, sky_from);           // the start falls as the view turns left
    ASSERT_GT(pillar_to, pillar_from + 8); // and what lies ahead moves right
    std::vector<int64_t> skies, pillars;
    for (int32_t k = 1; k < 4; ++k) {
        const RenderView& view = picture(k, 4);
        skies.push_back(SkyRecord.UStart);
        pillars.push_back(pillar_column(view.Pixels));
    }
    expect_in_order_between("the sky's start", sky_from, skies, sky_to);
    expect_in_order_between("the pillar's edge", pillar_from, pillars, pillar_to);
}

// A picture between two steps of a moving world (the player walking and turning, a
// floor's texture running, a wall fading, an animated texture) changes no record of the
// world or the player, nor the step's frame, and allocates nothing, neither from the
// engine's heap nor otherwise.
TEST(Smooth, PicturesChangeNothingAndAllocateNothing) {
    render_test_setup();
    ZoneBuilder z;
    build_scene(z);
    Effect door{};
    door.Flags = EFFECT_TOPMOVE | EFFECT_FADING;
    door.TopValue = F(40);
    door.TopMin = F(0);
    door.TopMax = F(160);
    door.TopDelta = F(9);
    door.FadeValue = F(2);
    door.FadeMin = F(0);
    door.FadeMax = F(12);
    door.FadeDelta = fixed_div(F(7), F(12));
    int effect = z.effect(door);
    z.wall(WALL_VISIBLE, z.point(400, 300), z.point(400, 200), 0, 40, 0, -1, -1, effect);
    z.install();
    smooth_allocate();
    set_player(128, 256, 64, 0);
    world_step();
    smooth_keep_step();
    set_player(140, 250, 70, 5, 8, 104);
    std::vector<uint8_t> frame = world_step();

    auto bytes = [](const void* data, size_t size) {
        const uint8_t* b = static_cast<const uint8_t*>(data);
        return std::vector<uint8_t>(b, b + size);
    };
    auto world = [&]() {
        std::vector<std::vector<uint8_t>> w;
        w.push_back(bytes(Textures, sizeof(Texture) * static_cast<size_t>(TextureCount)));
        w.push_back(bytes(Points, sizeof(Point) * static_cast<size_t>(PointCount)));
        w.push_back(bytes(Effects, sizeof(Effect) * static_cast<size_t>(EffectCount)));
        w.push_back(bytes(Floors, sizeof(Floor) * static_cast<size_t>(FloorCount)));
        w.push_back(bytes(Walls, sizeof(Wall) * static_cast<size_t>(WallCount)));
        w.push_back(bytes(Objects, sizeof(Object) * static_cast<size_t>(ObjectCount)));
        w.push_back(bytes(&ThePlayer, sizeof ThePlayer));
        w.push_back(bytes(Pix, 64000));
        w.push_back(bytes(const_cast<const uint8_t*>(KeyState), 256));
        w.push_back(bytes(&FrameCount, sizeof FrameCount));
        w.push_back(bytes(&HeapFree, sizeof HeapFree));
        return w;
    };
    const std::vector<std::vector<uint8_t>> before = world();
    const long allocations = Allocations;
    int differing = 0;
    for (int32_t k = 1; k < 4; ++k) differing += first_difference(picture(k, 4), frame) >= 0;
    EXPECT_EQ(Allocations - allocations, 0);
    const std::vector<std::vector<uint8_t>> after = world();
    const char* names[] = {"textures", "points", "effects", "floors",      "walls",    "objects",
                           "player",   "Pix",    "keys",    "frame count", "heap free"};
    for (size_t i = 0; i < before.size(); ++i) EXPECT_TRUE(before[i] == after[i]) << names[i];
    EXPECT_EQ(differing, 3) << "the pictures show the motion";
}
