// The column drawer: one vertical run of a textured, shaded face into the frame.
#include <array>
#include <cstddef>

#include "render/render.h"
#include "render/render_state.h"

// Texels of a well-formed column (2^Width2 rows, no more than the column holds):
// the row is the integer part of v modulo the column length, no further test.
// Solid runs go four rows a round, from v, v + dv, v + 2 dv and v + 3 dv: the same sums as
// four single steps, modulo 2^32.
template <bool Masked>
static void run_column(uint8_t* dst, const uint8_t* column, uint32_t v, uint32_t dv, uint32_t mask,
                       int32_t rows, const uint8_t* shade) {
    int32_t n = 0;
    if (!Masked) {
        for (; n + 4 <= rows; n += 4) {
            dst[0] = shade[column[(v >> 16) & mask]];
            dst[SCREEN_WIDTH] = shade[column[((v + dv) >> 16) & mask]];
            dst[2 * SCREEN_WIDTH] = shade[column[((v + 2 * dv) >> 16) & mask]];
            dst[3 * SCREEN_WIDTH] = shade[column[((v + 3 * dv) >> 16) & mask]];
            dst += 4 * SCREEN_WIDTH;
            v += 4 * dv;
        }
    }
    for (; n < rows; ++n) {
        uint8_t texel = column[(v >> 16) & mask];
        if (!Masked || texel != 0) *dst = shade[texel];
        dst += SCREEN_WIDTH;
        v += dv;
    }
}

// Any other header: every read is wrapped into the frame.
static void run_column_wrapped(uint8_t* dst, const uint8_t* frame, uint32_t column_start,
                               uint32_t frame_size, uint32_t v, uint32_t dv, uint32_t mask,
                               int32_t rows, const uint8_t* shade, bool masked) {
    for (int32_t n = 0; n < rows; ++n) {
        uint32_t row = static_cast<uint32_t>(fixed_int(static_cast<Fixed>(v))) & mask;
        uint8_t texel = frame[(static_cast<uint64_t>(column_start) + row) % frame_size];
        if (!masked || texel != 0) *dst = shade[texel];
        dst += SCREEN_WIDTH;
        v += dv;
    }
}

// The slope of each column's view ray, (160 - x) / 240, as the division gives it.
static const std::array<Fixed, SCREEN_WIDTH> ray_slopes = [] {
    std::array<Fixed, SCREEN_WIDTH> slopes{};
    for (int32_t x = 0; x < SCREEN_WIDTH; ++x)
        slopes[static_cast<std::size_t>(x)] = fixed_div(int_to_fixed(160 - x), FOCAL_H);
    return slopes;
}();

void draw_column(int16_t x, VDraw* R) {
    int32_t top = R->SpanTop;
    int32_t bottom = R->SpanBottom;
    if (top >= bottom) return;
    const Texture* texture = R->Texture;
    if (texture == nullptr || PaletteBlock == nullptr || texture->FramePixels == nullptr) return;
    if (x < 0 || x >= SCREEN_WIDTH) return;
    const int32_t texels = texture->Header.Width;   // per stored column
    const int32_t columns = texture->Header.Height; // stored columns
    if (texels <= 0 || columns <= 0 || texture->Header.Frames == 0) return;

    const uint8_t* shade = shade_table(shade_level(R->Effect, R->Depth));

    int32_t u;
    Fixed vstart, dv;
    if ((R->Flags & (VDRAW_OBJECT | VDRAW_SKY)) != 0) {
        u = fixed_int(fixed_add(fixed_mul(int_to_fixed(x - R->FirstColumn), R->UStep), R->UStart));
        vstart = 0;
        dv = R->VStep;
    } else {
        const Fixed ray = ray_slopes[static_cast<std::size_t>(x)];
        const Fixed a1 = R->End1.ViewAhead, l1 = R->End1.ViewLeft;
        const Fixed ea = fixed_sub(R->End2.ViewAhead, a1);
        const Fixed el = fixed_sub(l1, R->End2.ViewLeft);
        Fixed t = fixed_div(fixed_sub(l1, fixed_mul(ray, a1)), fixed_add(fixed_mul(ray, ea), el));
        if (t < 0) t = 0;
        if (t >= FIXED_ONE) t = 0xFFFF;
        Fixed along = fixed_add(fixed_mul(t, R->USpan), R->UStart);
        Fixed offset_u = 0;
        vstart = 0;
        if (R->Effect != nullptr) {
            offset_u = effect_offset_u(*R->Effect);
            vstart = effect_offset_v(*R->Effect);
        }
        u = fixed_int(fixed_add(along, offset_u));
        dv = fixed_div(R->FaceHeight, fixed_sub(R->BotRow, R->TopRow));
    }

    // Signed 16-bit position; a negative remainder is brought into 0..columns-1.
    int32_t k = static_cast<int16_t>(static_cast<uint16_t>(u)) % columns;
    if (k < 0) k += columns;

    Fixed v = fixed_add(fixed_mul(fixed_sub(int_to_fixed(top + 1), R->TopRow), dv), vstart);
    // Spans always lie on screen; keep to the frame whatever the caller passed.
    if (top < 0) {
        v = fixed_add(v,
                      static_cast<Fixed>(static_cast<uint32_t>(-top) * static_cast<uint32_t>(dv)));
        top = 0;
    }
    if (bottom > SCREEN_HEIGHT) bottom = SCREEN_HEIGHT;
    if (top >= bottom) return;

    const uint32_t width2 = texture->Header.Width2;
    const uint32_t mask = width2 >= 32 ? 0xFFFFFFFFu : (1u << width2) - 1u;
    uint8_t* dst = frame_pixels() + top * SCREEN_WIDTH + x;
    const bool masked = (R->Flags & WALL_MASKED) != 0;
    const uint32_t rows = static_cast<uint32_t>(bottom - top);
    DrawnCounts.ColumnPixels += rows;
    ++DrawnCounts.ColumnRuns;
    if (width2 <= 15 && (1 << width2) <= texels) {
        const uint8_t* column = texture->FramePixels + k * texels;
        if (DrawnRunListener != nullptr)
            DrawnRunListener->Column(
                {column, shade, static_cast<uint32_t>(v), static_cast<uint32_t>(dv), mask,
                 static_cast<int32_t>(dst - frame_pixels()), static_cast<int32_t>(rows), masked});
        if (masked) {
            run_column<true>(dst, column, static_cast<uint32_t>(v), static_cast<uint32_t>(dv), mask,
                             static_cast<int32_t>(rows), shade);
        } else {
            run_column<false>(dst, column, static_cast<uint32_t>(v), static_cast<uint32_t>(dv),
                              mask, static_cast<int32_t>(rows), shade);
        }
    } else {
        const uint32_t frame_size = static_cast<uint32_t>(texels) * static_cast<uint32_t>(columns);
        run_column_wrapped(dst, texture->FramePixels, static_cast<uint32_t>(k * texels), frame_size,
                           static_cast<uint32_t>(v), static_cast<uint32_t>(dv), mask,
                           static_cast<int32_t>(rows), shade, masked);
    }
}
