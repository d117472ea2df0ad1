// Smooth motion: the values of the last step kept, and the view of a picture between it
// and the step after, interpolated as docs/engine.md ("Smooth motion") says.
#include "smooth.h"

#include "core/screen.h"
#include "platform/platform.h"
#include "world/world.h"

namespace {

// The eye as the kept step drew it.
struct KeptEye {
    Fixed X, Y, Height;
    int16_t Heading, LookOffset, HorizonRow;
};

bool Allocated = false;
KeptEye Eye{};
// The kept step's moving values, by record index.
Fixed* KeptFloors = nullptr;
Fixed* KeptBots = nullptr;
Fixed* KeptTops = nullptr;
Fixed* KeptOffsetsU = nullptr;
Fixed* KeptOffsetsV = nullptr;
Fixed* KeptFades = nullptr;
// The picture's view and what it points at.
RenderView View;
Fixed* ViewFloors = nullptr;
Fixed* ViewBots = nullptr;
Fixed* ViewTops = nullptr;
Fixed* ViewOffsetsU = nullptr;
Fixed* ViewOffsetsV = nullptr;
Fixed* ViewFades = nullptr;

template <typename T> T* take(int32_t count) {
    void* block = heap_alloc(count * static_cast<int32_t>(sizeof(T)));
    if (block == nullptr) {
        text_print("Cannot allocate memory for smooth motion!\n");
        sys_exit(1);
    }
    return static_cast<T*>(block);
}

int64_t magnitude(int64_t v) {
    return v < 0 ? -v : v;
}

// a + (b - a) * f, the product shifted down with the sign (rounding toward minus
// infinity); the difference and the product are exact.
Fixed lerp(Fixed a, Fixed b, Fixed f) {
    int64_t d = static_cast<int64_t>(b) - a;
    return static_cast<Fixed>(a + ((d * f) >> 16));
}

// Whole degrees or rows from a to b, as a value with a fraction; a difference larger
// than `jump` is shown at once.
Fixed lerp_whole(int32_t a, int32_t b, int32_t d, int32_t jump, Fixed f) {
    if (d > jump || d < -jump) return int_to_fixed(b);
    return fixed_add(int_to_fixed(a), static_cast<Fixed>(d * f));
}

// Texture offsets live in [0, 256.0): the shorter way round, and the result wrapped.
Fixed lerp_offset(Fixed a, Fixed b, Fixed f) {
    if (a == b) return b;
    constexpr uint32_t HALF = 128u << 16;
    Fixed d = static_cast<Fixed>(
        ((static_cast<uint32_t>(b) - static_cast<uint32_t>(a) + HALF) & 0x00FFFFFFu) - HALF);
    int64_t moved = (static_cast<int64_t>(d) * f) >> 16;
    return static_cast<Fixed>((static_cast<uint32_t>(a) + static_cast<uint32_t>(moved)) &
                              0x00FFFFFFu);
}

int32_t table_index(int32_t degrees) {
    int32_t index = degrees % 360;
    return index < 0 ? index + 360 : index;
}

Fixed table_between(int32_t base, Fixed angle) {
    int32_t i = table_index(fixed_int(angle));
    int32_t next = i == 359 ? 0 : i + 1;
    Fixed low = SinCos[base + i], high = SinCos[base + next];
    return fixed_add(low, fixed_mul(fixed_sub(high, low), angle & 0xFFFF));
}

} // namespace

Fixed sin_fixed_deg(Fixed angle) {
    return table_between(0, angle);
}

Fixed cos_fixed_deg(Fixed angle) {
    return table_between(360, angle);
}

void smooth_allocate() {
    KeptFloors = take<Fixed>(FloorCount);
    KeptBots = take<Fixed>(WallCount);
    KeptTops = take<Fixed>(WallCount);
    KeptOffsetsU = take<Fixed>(EffectCount);
    KeptOffsetsV = take<Fixed>(EffectCount);
    KeptFades = take<Fixed>(EffectCount);
    ViewFloors = take<Fixed>(FloorCount);
    ViewBots = take<Fixed>(WallCount);
    ViewTops = take<Fixed>(WallCount);
    ViewOffsetsU = take<Fixed>(EffectCount);
    ViewOffsetsV = take<Fixed>(EffectCount);
    ViewFades = take<Fixed>(EffectCount);
    View = RenderView{};
    View.FloorHeights = ViewFloors;
    View.WallBots = ViewBots;
    View.WallTops = ViewTops;
    View.OffsetsU = ViewOffsetsU;
    View.OffsetsV = ViewOffsetsV;
    View.FadeValues = ViewFades;
    View.Points = take<ViewPoint>(PointCount);
    View.Pixels = take<uint8_t>(Screen.pixels());
    Allocated = true;
    smooth_keep_step();
}

int32_t smooth_bytes() {
    auto granules = [](int32_t count, int32_t size) { return (count * size + 15) & ~15; };
    const int32_t f = static_cast<int32_t>(sizeof(Fixed));
    return 2 * (granules(FloorCount, f) + 2 * granules(WallCount, f) +
                3 * granules(EffectCount, f)) +
           granules(PointCount, static_cast<int32_t>(sizeof(ViewPoint))) +
           granules(Screen.pixels(), 1);
}

void smooth_keep_step() {
    if (!Allocated) return;
    const Player& p = ThePlayer;
    Eye = {p.X, p.Y, p.Height, p.Heading, p.LookOffset, p.HorizonRow};
    for (int32_t i = 0; i < FloorCount; ++i) KeptFloors[i] = Floors[i].Height;
    for (int32_t i = 0; i < WallCount; ++i) {
        KeptBots[i] = Walls[i].Bot;
        KeptTops[i] = Walls[i].Top;
    }
    for (int32_t i = 0; i < EffectCount; ++i) {
        KeptOffsetsU[i] = Effects[i].OffsetU;
        KeptOffsetsV[i] = Effects[i].OffsetV;
        KeptFades[i] = Effects[i].FadeValue;
    }
}

Fixed smooth_fraction(int32_t k, int32_t n) {
    return static_cast<Fixed>((static_cast<int64_t>(k) << 16) / n);
}

const RenderView& smooth_view(Fixed f) {
    const Player& p = ThePlayer;
    RenderView& v = View;

    bool moved_far = magnitude(static_cast<int64_t>(p.X) - Eye.X) > SMOOTH_JUMP_POSITION ||
                     magnitude(static_cast<int64_t>(p.Y) - Eye.Y) > SMOOTH_JUMP_POSITION;
    v.X = moved_far ? p.X : lerp(Eye.X, p.X, f);
    v.Y = moved_far ? p.Y : lerp(Eye.Y, p.Y, f);
    v.Height = magnitude(static_cast<int64_t>(p.Height) - Eye.Height) > SMOOTH_JUMP_HEIGHT
                   ? p.Height
                   : lerp(Eye.Height, p.Height, f);

    // The turn the shorter way round the circle, -180 to 179 degrees.
    int32_t turn = table_index(static_cast<int32_t>(p.Heading) - Eye.Heading);
    if (turn >= 180) turn -= 360;
    Fixed heading = lerp_whole(Eye.Heading, p.Heading, turn, SMOOTH_JUMP_HEADING, f);
    Fixed look = lerp_whole(Eye.LookOffset, p.LookOffset, p.LookOffset - Eye.LookOffset,
                            SMOOTH_JUMP_LOOK, f);
    v.ViewAngle = fixed_add(heading, look);
    // Whole rows of the screen: at N the horizon moves by rows of N times the screen.
    const int32_t n = Screen.Scale;
    int32_t tilt = (p.HorizonRow - Eye.HorizonRow) * n;
    v.HorizonRow = fixed_int(
        lerp_whole(Eye.HorizonRow * n, p.HorizonRow * n, tilt, SMOOTH_JUMP_HORIZON * n, f));
    v.ShadeDistance = p.ShadeDistance;

    const Fixed turned = fixed_sub(0, v.ViewAngle);
    v.ViewSin = sin_fixed_deg(turned);
    v.ViewCos = cos_fixed_deg(turned);
    // The rays through the screen's edges, as the player control makes them.
    const Fixed K1 = Screen.RayAhead, K2 = Screen.RaySide;
    Fixed cos_k1 = fixed_mul(v.ViewCos, K1), sin_k2 = fixed_mul(v.ViewSin, K2);
    Fixed sin_k1 = fixed_mul(v.ViewSin, K1), cos_k2 = fixed_mul(v.ViewCos, K2);
    v.LeftRayX = fixed_add(cos_k1, sin_k2);
    v.RightRayX = fixed_sub(cos_k1, sin_k2);
    v.LeftRayY = fixed_sub(sin_k1, cos_k2);
    v.RightRayY = fixed_add(sin_k1, cos_k2);

    for (int32_t i = 0; i < FloorCount; ++i)
        ViewFloors[i] = lerp(KeptFloors[i], Floors[i].Height, f);
    for (int32_t i = 0; i < WallCount; ++i) {
        ViewBots[i] = lerp(KeptBots[i], Walls[i].Bot, f);
        ViewTops[i] = lerp(KeptTops[i], Walls[i].Top, f);
    }
    for (int32_t i = 0; i < EffectCount; ++i) {
        const Effect& e = Effects[i];
        // Offsets move only under TexMove, which keeps them in [0, 256.0).
        bool moving = (e.Flags & EFFECT_TEXMOVE) != 0;
        ViewOffsetsU[i] = moving ? lerp_offset(KeptOffsetsU[i], e.OffsetU, f) : e.OffsetU;
        ViewOffsetsV[i] = moving ? lerp_offset(KeptOffsetsV[i], e.OffsetV, f) : e.OffsetV;
        ViewFades[i] = lerp(KeptFades[i], e.FadeValue, f);
    }
    return v;
}

void smooth_draw(int32_t k, int32_t n) {
    const RenderView& view = smooth_view(smooth_fraction(k, n));
    render_view(view);
    present_frame(view.Pixels);
}
