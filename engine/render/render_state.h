// The renderer's own records and buffers: the VDraw pool with its three ordered lists,
// the VLine entries of the see-through faces and the open floor runs of every row.
// Shared by the passes of engine/render; nothing outside the renderer needs them.
#pragma once

#include <array>
#include <cstdint>

#include "core/screen.h"
#include "render/render.h"
#include "world/world.h"

// The pools and buffers: VDraws the same at every size of the screen; the VLine pool
// (Screen.VLinePool entries, 2,560 at 320 x 200), an HLine a row and Pix by the screen.
constexpr int32_t VDRAW_POOL = 100; // records in the pool; a frame may use 99
constexpr int32_t VDRAW_BYTES = 16000;

// Flags of a record beyond the wall flags.
constexpr uint16_t VDRAW_OBJECT = 0x4000;
constexpr uint16_t VDRAW_SKY = 0x8000;

constexpr Fixed NEAR_LIMIT = 16 * FIXED_ONE;
constexpr Fixed SKY_RATE = 0x44446; // texture columns per degree of view angle
constexpr int16_t ACTIVE_KEY_MAX = 15999;

// The view-frame position of a clipped wall end (the only fields of the point copy
// that the renderer reads).
struct VDrawEnd {
    Fixed ViewAhead, ViewLeft;
};

struct VLine {
    int16_t Top, Bottom; // rows of the visible face span, bottom excluded
};

struct RowRange {
    int16_t Top, Bottom; // Bottom -1: no range yet
};

struct VDraw {
    uint16_t Flags;
    int16_t Key;
    int16_t FirstColumn, EndColumn;
    int16_t SpanTop, SpanBottom;
    RowRange FloorRange, CeilingRange;
    const Wall* SourceWall;
    struct Texture* Texture;
    struct Effect* Effect;
    VDraw* Prev;
    VDraw* Next;
    VLine* VLines;
    VDrawEnd End1, End2;
    Fixed BotRow1, BotRow2, TopRow1, TopRow2;
    Fixed BotRow, TopRow, Depth;
    Fixed BotStep, TopStep, DepthStep;
    Fixed UStep, VStep;
    Fixed UStart, USpan;
    Fixed FaceHeight;
};
static_assert(sizeof(VDraw) * VDRAW_POOL <= VDRAW_BYTES, "the pool must fit its buffer");

// One row's open floor or ceiling run. The plane is kept as its index in Floors
// (-1 for none) so that the 200 entries of 320 x 200 fit their 1,200 bytes.
#pragma pack(push, 2)
struct HLine {
    int16_t RunStart;
    int32_t RunFloor;
};
#pragma pack(pop)
static_assert(sizeof(HLine) == 6);

extern VDraw* VDraws;
extern VLine* VLines;
extern HLine* HLines; // Screen.Height entries
// The slope of each column's view ray, (Centre - x) / 240N (Screen.Width entries).
extern Fixed* RaySlopes;
extern int32_t VDrawCount;
extern int32_t VLineCount;

// The six fixed records; the sky record is the active list's tail.
extern VDraw WaitingHead, WaitingTail;
extern VDraw ActiveHead, SkyRecord;
extern VDraw DeferredHead, DeferredTail;

// Pixels and runs drawn since start-up, by columns (walls, sky, objects) and by spans
// (floors, ceilings): the work a frame asks of the pixel loops.
struct RenderCounts {
    int64_t ColumnPixels, ColumnRuns;
    int64_t SpanPixels, SpanRuns;
};
extern RenderCounts DrawnCounts;

// What one run of the pixel loops reads and writes, for a listener that wants every run
// (the benchmark's fill-rate baseline replays them): a column run of draw_column, texels
// column[((V + n * Dv) >> 16) & Mask] through Shade into Offset + n * Screen.Width,
// index 0 left out when Masked; a span of draw_plane_span, texels of a square 2^Width2
// texture from P + n * Step into Offset + n.
struct DrawnColumn {
    const uint8_t* Column;
    const uint8_t* Shade;
    uint32_t V, Dv, Mask;
    int32_t Offset, Rows;
    bool Masked;
};
struct DrawnSpan {
    const uint8_t* Pixels;
    const uint8_t* Shade;
    uint32_t P, Step, Width2;
    int32_t Offset, Count;
};
struct RunListener {
    void (*Column)(const DrawnColumn& run);
    void (*Span)(const DrawnSpan& run);
};
// Null unless something listens; runs of textures outside the usual layout (the wrapped
// loops) and the sky's at 3x are not told.
extern const RunListener* DrawnRunListener;

void list_insert(VDraw* record, VDraw* start);
VDraw* list_unlink(VDraw* record);
// Empties the three lists (start of the wall pass).
void lists_reset();
// Prints the limit message (also to standard error), waits for a key and ends the run.
[[noreturn]] void render_limit_failure(const char* message);

void draw_column(int16_t column, VDraw* record);
// draw_column of the sky record, in fewer steps at 2x and 4x.
void draw_sky_column(int16_t column);
void update_plane_runs(int16_t column, Floor* plane, int16_t y1, int16_t y2, RowRange* range);

// Sets of rows, a bit a row: most rows of a range need nothing done in a column (their
// runs go on), and a set finds the few that do without looking at every row. Room for
// the rows of the largest screen; the screen's own rows use the first words.
constexpr int32_t ROW_WORDS = (SCREEN_BASE_HEIGHT * SCREEN_SCALE_MAX + 63) / 64;
struct RowSet {
    uint64_t Words[ROW_WORDS];
};
// The rows with an open run: a row's bit is set exactly while its RunFloor is a plane.
extern RowSet OpenRows;

// Whether any of rows first..end-1 (within the screen) is in the set.
inline bool any_row(const RowSet& set, int32_t first, int32_t end) {
    if (first < 0) first = 0;
    if (end > Screen.Height) end = Screen.Height;
    if (first >= end) return false;
    const int32_t w0 = first >> 6, w1 = (end - 1) >> 6;
    const uint64_t head = ~uint64_t{0} << (first & 63);
    const uint64_t tail = ~uint64_t{0} >> (63 - ((end - 1) & 63));
    if (w0 == w1) return (set.Words[w0] & head & tail) != 0;
    uint64_t bits = (set.Words[w0] & head) | (set.Words[w1] & tail);
    for (int32_t w = w0 + 1; w < w1; ++w) bits |= set.Words[w];
    return bits != 0;
}

// The rows a record's range held in the current column. Ranges of one column never
// overlap, so a row held in this column belongs to a nearer record than any whose range
// is still to come. A word counts only in the column it was written in (HeldIn), so that
// a new column needs no clearing.
extern RowSet HeldRows;
extern std::array<int16_t, ROW_WORDS> HeldIn;

// Rows first..end-1 of a range in the column (0 <= first < end <= the screen's rows):
// rows without a run open one there (a row that has one keeps it), and all are held by
// the range in this column.
[[gnu::always_inline]] inline void hold_plane_rows(int32_t first, int32_t end, int16_t column,
                                                   const Floor* plane) {
    const int32_t index = plane == nullptr ? -1 : static_cast<int32_t>(plane - Floors);
    const int32_t w0 = first >> 6, w1 = (end - 1) >> 6;
    const uint64_t head = ~uint64_t{0} << (first & 63);
    const uint64_t tail = ~uint64_t{0} >> (63 - ((end - 1) & 63));
    for (int32_t w = w0; w <= w1; ++w) {
        uint64_t bits = ~uint64_t{0};
        if (w == w0) bits &= head;
        if (w == w1) bits &= tail;
        // open_row of each idle row: its run starts here, its bit is set with a plane.
        uint64_t idle = bits & ~OpenRows.Words[w];
        if (plane != nullptr) OpenRows.Words[w] |= idle;
        while (idle != 0) {
            HLine& line = HLines[w * 64 + __builtin_ctzll(idle)];
            line.RunStart = column;
            line.RunFloor = index;
            idle &= idle - 1;
        }
        if (HeldIn[w] != column) {
            HeldIn[w] = column;
            HeldRows.Words[w] = bits;
        } else {
            HeldRows.Words[w] |= bits;
        }
    }
}

// update_plane_runs of a record's floor or ceiling range, without a call where the range
// has the rows it had in the column before (its runs go on; only rows a face closed
// since open again): the same steps as update_plane_runs takes there.
inline void plane_range(int16_t column, Floor* plane, int16_t y1, int16_t y2, RowRange* range) {
    if (range->Top == y1 && range->Bottom == y2 && y1 >= 0 && y1 < y2 && y2 <= Screen.Height &&
        column != Screen.Width - 1) {
        hold_plane_rows(y1, y2, column, plane);
    } else {
        update_plane_runs(column, plane, y1, y2, range);
    }
}

// A face begins in rows y1..y2-1 of the column: the runs open there end (as
// update_plane_runs with no plane), looked for first without a call, since mostly there
// are none.
inline void close_plane_runs(int16_t column, int16_t y1, int16_t y2) {
    if (any_row(OpenRows, y1, y2)) update_plane_runs(column, nullptr, y1, y2, nullptr);
}
// No run is open when a frame begins; every run still open after the last column is
// drawn to the right edge.
void plane_runs_begin_frame();
void plane_runs_end_frame();
void draw_plane_span(int16_t row, Floor* plane, int16_t x1, int16_t x2);
// Spans find their texels by BMI2's pext where the processor has it (the default there);
// false takes the portable loop, which draws the same pixels.
extern bool SpansUsePext;

// Column at 1x of a view-frame position (ahead not below the near limit): the rule of
// 320 x 200, signed 16-bit (wrapping) as always, with the shape's centre at 1x. Whether a
// wall or an object is seen is decided by these, so that a frame has the same records
// at every N.
inline int16_t base_screen_column(Fixed ahead, Fixed left) {
    int32_t offset = fixed_int(fixed_mul(fixed_div(left, ahead), int_to_fixed(240)));
    return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(Screen.BaseWidth / 2) -
                                                      static_cast<uint32_t>(offset)));
}

// Screen column of a view-frame position: the same rule with the centre and focal length
// of the screen. At N above 1 a column beyond the 16-bit range stops at its end (-32,768
// or 32,767) instead of wrapping round.
inline int16_t screen_column(Fixed ahead, Fixed left) {
    if (Screen.Scale == 1) return base_screen_column(ahead, left);
    int64_t column = static_cast<int64_t>(Screen.Centre) -
                     fixed_int(fixed_mul(fixed_div(left, ahead), Screen.FocalH));
    if (column > INT16_MAX) column = INT16_MAX;
    if (column < INT16_MIN) column = INT16_MIN;
    return static_cast<int16_t>(column);
}

// The view of the picture being drawn from a view (render_view), or null while a step's
// frame is drawn: then the eye is the player and the moving values are the records' own.
extern const RenderView* LookView;

inline uint8_t* frame_pixels() {
    return LookView != nullptr ? LookView->Pixels : Pix;
}
inline Fixed eye_x() {
    return LookView != nullptr ? LookView->X : ThePlayer.X;
}
inline Fixed eye_y() {
    return LookView != nullptr ? LookView->Y : ThePlayer.Y;
}
inline Fixed eye_height() {
    return LookView != nullptr ? LookView->Height : ThePlayer.Height;
}
// The horizon's screen row: the player's HorizonRow (rows of 320 x 200) times N.
inline int32_t eye_horizon() {
    return LookView != nullptr ? LookView->HorizonRow : ThePlayer.HorizonRow * Screen.Scale;
}
inline Fixed eye_shade_distance() {
    return LookView != nullptr ? LookView->ShadeDistance : ThePlayer.ShadeDistance;
}
// The rays through the screen's left and right edges (Y negated, the floors' frame).
struct EdgeRays {
    Fixed LeftX, LeftY, RightX, RightY;
};
inline EdgeRays eye_rays() {
    if (LookView != nullptr)
        return {LookView->LeftRayX, LookView->LeftRayY, LookView->RightRayX, LookView->RightRayY};
    return {ThePlayer.LeftRayX, ThePlayer.LeftRayY, ThePlayer.RightRayX, ThePlayer.RightRayY};
}
inline Fixed point_ahead(const Point& p) {
    return LookView != nullptr ? LookView->Points[&p - Points].Ahead : p.ViewAhead;
}
inline Fixed point_left(const Point& p) {
    return LookView != nullptr ? LookView->Points[&p - Points].Left : p.ViewLeft;
}
inline Fixed floor_height(const Floor& f) {
    return LookView != nullptr ? LookView->FloorHeights[&f - Floors] : f.Height;
}
inline Fixed wall_bot_value(const Wall& w) {
    return LookView != nullptr ? LookView->WallBots[&w - Walls] : w.Bot;
}
inline Fixed wall_top_value(const Wall& w) {
    return LookView != nullptr ? LookView->WallTops[&w - Walls] : w.Top;
}
inline Fixed effect_offset_u(const Effect& e) {
    return LookView != nullptr ? LookView->OffsetsU[&e - Effects] : e.OffsetU;
}
inline Fixed effect_offset_v(const Effect& e) {
    return LookView != nullptr ? LookView->OffsetsV[&e - Effects] : e.OffsetV;
}
inline Fixed effect_fade(const Effect& e) {
    return LookView != nullptr ? LookView->FadeValues[&e - Effects] : e.FadeValue;
}

// Shade level 0..15 by depth, or by the effect's fade value while Fading is set.
inline int32_t shade_level(const Effect* effect, Fixed depth) {
    int32_t level;
    if (effect != nullptr && (effect->Flags & EFFECT_FADING) != 0) {
        level = fixed_int(effect_fade(*effect));
    } else {
        level = fixed_int(fixed_div(depth, eye_shade_distance()));
    }
    if (level > 15) level = 15;
    if (level < 0) level = 0;
    return level;
}

// The same level, by a multiply where the effect does not fade and the eye's shade
// distance is above 1 (the form of the column drawer, which takes one every column).
int32_t depth_shade_level(const Effect* effect, Fixed depth);

inline const uint8_t* shade_table(int32_t level) {
    return PaletteBlock + 768 + 256 * level;
}
