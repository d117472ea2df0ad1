// Floors and ceilings: the open run of every screen row, and the drawing of a finished
// run as one span of a horizontal plane.
#include <array>
#include <utility>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

#include "common/cpu_features.h"
#include "render/render.h"
#include "render/render_state.h"

static Floor* run_floor(int32_t row) {
    int32_t index = HLines[row].RunFloor;
    return index < 0 ? nullptr : Floors + index;
}

// Empties the words of the screen's rows.
static void clear_rows(RowSet* set) {
    const int32_t words = (Screen.Height + 63) / 64;
    for (int32_t w = 0; w < words; ++w) set->Words[w] = 0;
}

RowSet OpenRows;
RowSet HeldRows;
std::array<int16_t, ROW_WORDS> HeldIn = [] {
    std::array<int16_t, ROW_WORDS> none{};
    none.fill(-1);
    return none;
}();

static void set_row(RowSet* set, int32_t row, bool on) {
    const uint64_t bit = uint64_t{1} << (row & 63);
    if (on) {
        set->Words[row >> 6] |= bit;
    } else {
        set->Words[row >> 6] &= ~bit;
    }
}

static bool has_row(const RowSet& set, int32_t row) {
    return (set.Words[row >> 6] >> (row & 63) & 1) != 0;
}

static bool held_here(int32_t row, int16_t column) {
    return HeldIn[row >> 6] == column && has_row(HeldRows, row);
}

// Calls visit(row) for the rows first..end-1 (0 <= first, end <= the screen's rows) that
// are in the set, in increasing order. visit may change
// the bit of the row it is given, and no other.
template <class Visit>
[[gnu::always_inline]] static inline void for_rows(const RowSet& set, int32_t first, int32_t end,
                                                   Visit visit) {
    if (first >= end) return;
    const int32_t w0 = first >> 6, w1 = (end - 1) >> 6;
    const uint64_t head = ~uint64_t{0} << (first & 63);
    const uint64_t tail = ~uint64_t{0} >> (63 - ((end - 1) & 63));
    for (int32_t w = w0; w <= w1; ++w) {
        uint64_t bits = set.Words[w];
        if (w == w0) bits &= head;
        if (w == w1) bits &= tail;
        while (bits != 0) {
            visit(w * 64 + __builtin_ctzll(bits));
            bits &= bits - 1;
        }
    }
}

// A span of a frame's runs (which keeps its row's setup, see RowPlanes).
static void draw_span(int16_t row, const Floor* plane, int16_t x1, int16_t x2, bool keep);

static void close_row(int32_t row, int16_t column) {
    if (HLines[row].RunFloor < 0) return;
    draw_span(static_cast<int16_t>(row), run_floor(row), HLines[row].RunStart, column, true);
    HLines[row].RunFloor = -1;
    set_row(&OpenRows, row, false);
}

static void open_row(int32_t row, int16_t column, const Floor* plane) {
    HLines[row].RunStart = column;
    HLines[row].RunFloor = plane == nullptr ? -1 : static_cast<int32_t>(plane - Floors);
    set_row(&OpenRows, row, plane != nullptr);
}

static int32_t clip_row(int32_t row) {
    if (row < 0) return 0;
    if (row > Screen.Height) return Screen.Height;
    return row;
}

// Closes the open runs of rows first..end-1 at the column.
[[gnu::always_inline]] static inline void close_rows(int32_t first, int32_t end, int16_t column) {
    for_rows(OpenRows, clip_row(first), clip_row(end),
             [column](int32_t r) { close_row(r, column); });
}

// Closes rows first..end-1 that began before the column, marking them closed by
// shrinking; a row a nearer record holds in this column goes on.
static void close_shrunk(int32_t first, int32_t end, int16_t column) {
    for (int32_t r = clip_row(first); r < clip_row(end); ++r) {
        if (held_here(r, column)) continue;
        if (column > HLines[r].RunStart) {
            close_row(r, column);
            HLines[r].RunStart = -1;
        }
    }
}

// Opens a run in rows first..end-1 at the column. A run the row already has is drawn up
// to the column first, so that the part of the row it covered is not lost.
static void open_rows(int32_t first, int32_t end, int16_t column, const Floor* plane) {
    for (int32_t r = clip_row(first); r < clip_row(end); ++r) {
        close_row(r, column);
        open_row(r, column, plane);
    }
}

// Rows first..end-1 of a range in the column: rows without a run open one there (a row
// that has one keeps it), and all are held by the range in this column.
static void open_idle_and_hold(int32_t first, int32_t end, int16_t column, const Floor* plane) {
    first = clip_row(first);
    end = clip_row(end);
    if (first >= end) return;
    hold_plane_rows(first, end, column, plane);
}

// The last column: every row of the range and of the one before is drawn to the right
// edge. A row of this range whose run shows another plane, or none, ends there and takes
// this plane's pixel in the last column.
static void close_last_column(Floor* plane, int16_t y1, int16_t y2, const RowRange* range) {
    int32_t first = y1, end = y2;
    if (range->Bottom != -1) {
        if (range->Top < first) first = range->Top;
        if (range->Bottom > end) end = range->Bottom;
    }
    const int16_t edge = static_cast<int16_t>(Screen.Width), last = static_cast<int16_t>(edge - 1);
    for (int32_t r = clip_row(first); r < clip_row(end); ++r) {
        if (r >= y1 && r < y2 && run_floor(r) != plane) {
            close_row(r, last);
            draw_span(static_cast<int16_t>(r), plane, last, edge, true);
        } else {
            close_row(r, edge);
        }
    }
}

void update_plane_runs(int16_t x, Floor* plane, int16_t y1, int16_t y2, RowRange* range) {
    if (y2 < y1) return;
    if (range == nullptr) {
        close_rows(y1, y2, x);
        return;
    }
    if (x == Screen.Width - 1) {
        close_last_column(plane, y1, y2, range);
        return;
    }
    // After an empty range the record starts over: this column is a first range.
    if (range->Bottom != -1 && range->Top == range->Bottom) range->Bottom = -1;
    if (range->Bottom != -1) {
        const int16_t p1 = range->Top, p2 = range->Bottom;
        if (p1 > y1) open_rows(y1, p1, x, plane);
        if (p1 < y1) close_shrunk(p1, y1, x);
        if (y2 < p2) close_shrunk(y2, p2, x);
        if (y2 > p2) open_rows(p2, y2, x, plane);
    }
    // Rows in both ranges go on; one whose run ended since the last column (a face closed
    // it) opens again here. (The rows just opened have their runs, and opening a row with
    // no plane again leaves it as it is, so the whole range can be taken.)
    *range = {y1, y2};
    open_idle_and_hold(y1, y2, x, plane);
}

static void keep_row_planes(bool on);

void plane_runs_begin_frame() {
    for (int32_t r = 0; r < Screen.Height; ++r) HLines[r].RunFloor = -1;
    clear_rows(&OpenRows);
    HeldIn.fill(-1);
    keep_row_planes(true);
}

void plane_runs_end_frame() {
    close_rows(0, Screen.Height, static_cast<int16_t>(Screen.Width));
    keep_row_planes(false);
}

// Rows of a square texture of 2^s texels each way: both coordinates advance in one
// 32-bit sum, s integer bits each, the map's X in the low half. The texel of position p
// is column p >> (32 - S), row (p & FFFFh) >> (16 - S).
template <int S> inline uint32_t span_texel(uint32_t p) {
    return ((p >> (32 - S)) << S) | ((p & 0xFFFFu) >> (16 - S));
}

#if defined(__x86_64__) || defined(__i386__)
#define SPANS_PEXT 1
// The same bits gathered by one instruction, where the processor has BMI2.
template <int S> constexpr uint32_t span_pext_mask() {
    constexpr uint32_t bits = S >= 16 ? 0xFFFFu : (1u << S) - 1u;
    return (bits << (32 - S)) | (bits << (16 - S));
}
template <int S> [[gnu::target("bmi2")]] inline uint32_t span_texel_pext(uint32_t p) {
    return _pext_u32(p, span_pext_mask<S>());
}
#endif

// Four pixels a round, from p, p + step, p + 2 step and p + 3 step: the same sums as four
// single steps, modulo 2^32.
#define SPAN_LOOP(TEXEL)                                                                           \
    int32_t n = 0;                                                                                 \
    for (; n + 4 <= count; n += 4) {                                                               \
        dst[n] = shade[pixels[TEXEL(p)]];                                                          \
        dst[n + 1] = shade[pixels[TEXEL(p + step)]];                                               \
        dst[n + 2] = shade[pixels[TEXEL(p + 2 * step)]];                                           \
        dst[n + 3] = shade[pixels[TEXEL(p + 3 * step)]];                                           \
        p += 4 * step;                                                                             \
    }                                                                                              \
    for (; n < count; ++n) {                                                                       \
        dst[n] = shade[pixels[TEXEL(p)]];                                                          \
        p += step;                                                                                 \
    }

template <int S>
static void run_span(uint8_t* dst, int32_t count, const uint8_t* pixels, uint32_t p, uint32_t step,
                     const uint8_t* shade) {
    SPAN_LOOP(span_texel<S>)
}

#ifdef SPANS_PEXT
template <int S>
[[gnu::target("bmi2")]] static void run_span_pext(uint8_t* dst, int32_t count,
                                                  const uint8_t* pixels, uint32_t p, uint32_t step,
                                                  const uint8_t* shade) {
    SPAN_LOOP(span_texel_pext<S>)
}
#endif

using SpanRun = void (*)(uint8_t*, int32_t, const uint8_t*, uint32_t, uint32_t, const uint8_t*);
using SpanRunTable = std::array<SpanRun, 16>; // by Width2 - 1

template <int... I> static constexpr SpanRunTable portable_runs(std::integer_sequence<int, I...>) {
    return {&run_span<I + 1>...};
}
static constexpr SpanRunTable span_runs = portable_runs(std::make_integer_sequence<int, 16>());
#ifdef SPANS_PEXT
template <int... I> static constexpr SpanRunTable pext_runs(std::integer_sequence<int, I...>) {
    return {&run_span_pext<I + 1>...};
}
static constexpr SpanRunTable span_runs_pext = pext_runs(std::make_integer_sequence<int, 16>());
bool SpansUsePext = cpu_has_bmi2();
#else
bool SpansUsePext = false;
#endif

// Any other texture: the same walk, each read wrapped into the frame.
static void run_span_wrapped(uint8_t* dst, int32_t count, const uint8_t* pixels,
                             uint32_t frame_size, uint32_t s, uint32_t p, uint32_t step,
                             const uint8_t* shade) {
    for (int32_t n = 0; n < count; ++n) {
        // Widened to 64 bits because s may be 0 here, and shifting 32 bits by 32 is undefined.
        uint32_t cw = static_cast<uint32_t>(static_cast<uint64_t>(p) >> (32 - s));
        uint32_t cu = (p & 0xFFFFu) >> (16 - s);
        uint64_t offset = (static_cast<uint64_t>(cw) << s) + cu;
        dst[n] = shade[pixels[offset % frame_size]];
        p += step;
    }
}

// What a span needs that depends only on its row and its plane, the same for every span
// of that row and plane in a frame: the texture position at the screen's left edge, the
// step a column and the shade.
struct RowPlane {
    const Floor* Plane; // null: not worked out yet
    Fixed U, W, Du, Dw;
    const uint8_t* Shade;
};

[[gnu::always_inline]] static inline RowPlane row_plane(int16_t row, const Floor* plane) {
    Fixed u = eye_x();
    Fixed w = fixed_sub(0, eye_y());
    const Effect* effect = plane->Effect;
    if (effect != nullptr && (effect->Flags & EFFECT_TEXMOVE) != 0) {
        u = fixed_add(u, effect_offset_u(*effect));
        w = fixed_add(w, effect_offset_v(*effect));
    }
    // The horizon row sees a plane from the row beside it on the plane's side: a plane
    // below the eye from the row under it, one above from the row over it.
    const Fixed eye = eye_height(), plane_height = floor_height(*plane);
    int32_t rows = row - eye_horizon();
    if (rows == 0) rows = plane_height > eye ? -1 : 1;
    const Fixed rows_off = int_to_fixed(rows);
    const Fixed D = fixed_mul(fixed_div(fixed_sub(eye, plane_height), rows_off), Screen.FocalH);
    const EdgeRays rays = eye_rays();
    u = fixed_add(u, fixed_mul(D, rays.LeftX));
    w = fixed_add(w, fixed_mul(D, rays.LeftY));
    const Fixed q = fixed_div(D, int_to_fixed(Screen.Width));
    const Fixed du = fixed_mul(q, fixed_sub(rays.RightX, rays.LeftX));
    const Fixed dw = fixed_mul(q, fixed_sub(rays.RightY, rays.LeftY));
    return {plane, u, w, du, dw, shade_table(shade_level(effect, D))};
}

// While a frame's runs are drawn (from plane_runs_begin_frame to plane_runs_end_frame,
// in which nothing a span depends on changes), each row keeps the setup of the plane it
// last showed, so that a row cut into many spans works it out once.
static RowPlane RowPlanes[SCREEN_BASE_HEIGHT * SCREEN_SCALE_MAX];
static bool KeepRowPlanes = false;

static void draw_span(int16_t row, const Floor* plane, int16_t x1, int16_t x2, bool keep) {
    if (plane == nullptr || x2 <= x1) return;
    if (row < 0 || row >= Screen.Height) return;
    int32_t first = x1 < 0 ? 0 : x1;
    int32_t end = x2 > Screen.Width ? Screen.Width : x2;
    if (end <= first) return;
    const Texture* texture = plane->Texture;
    if (texture == nullptr || PaletteBlock == nullptr || texture->FramePixels == nullptr) return;
    const int32_t width = texture->Header.Width, height = texture->Header.Height;
    if (width <= 0 || height <= 0 || texture->Header.Frames == 0) return;

    RowPlane fresh;
    const RowPlane* setup = &fresh;
    if (keep && KeepRowPlanes) {
        RowPlane& kept = RowPlanes[row];
        if (kept.Plane != plane) kept = row_plane(row, plane);
        setup = &kept;
    } else {
        fresh = row_plane(row, plane);
    }
    const Fixed du = setup->Du, dw = setup->Dw;
    const Fixed u = fixed_add(setup->U, fixed_mul(du, int_to_fixed(first)));
    const Fixed w = fixed_add(setup->W, fixed_mul(dw, int_to_fixed(first)));
    const uint8_t* shade = setup->Shade;

    uint32_t s = texture->Header.Width2;
    if (s > 16) s = 16;
    const uint32_t shift = 16 - s;
    auto upper = [shift](Fixed value) { return (static_cast<uint32_t>(value) << shift) >> 16; };
    const uint32_t p = (upper(w) << 16) | upper(u);
    const uint32_t step = (upper(dw) << 16) | upper(du);
    uint8_t* dst = frame_pixels() + row * Screen.Width + first;
    const int32_t count = end - first;
    DrawnCounts.SpanPixels += count;
    ++DrawnCounts.SpanRuns;
    if (s >= 1 && width == (1 << s) && height == (1 << s)) {
        if (DrawnRunListener != nullptr)
            DrawnRunListener->Span({texture->FramePixels, shade, p, step, s,
                                    static_cast<int32_t>(dst - frame_pixels()), count});
#ifdef SPANS_PEXT
        const SpanRunTable& runs = SpansUsePext ? span_runs_pext : span_runs;
#else
        const SpanRunTable& runs = span_runs;
#endif
        runs[s - 1](dst, count, texture->FramePixels, p, step, shade);
    } else {
        run_span_wrapped(dst, count, texture->FramePixels,
                         static_cast<uint32_t>(width) * static_cast<uint32_t>(height), s, p, step,
                         shade);
    }
}

void draw_plane_span(int16_t row, Floor* plane, int16_t x1, int16_t x2) {
    draw_span(row, plane, x1, x2, false);
}

static void keep_row_planes(bool on) {
    for (int32_t r = 0; r < Screen.Height; ++r) RowPlanes[r].Plane = nullptr;
    KeepRowPlanes = on;
}
