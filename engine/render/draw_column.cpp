// The column drawer: one vertical run of a textured, shaded face into the frame.
#include <cstdint>

#include "render/render.h"
#include "render/render_state.h"

// Texels of a well-formed column (2^Width2 rows, no more than the column holds):
// the row is the integer part of v modulo the column length, no further test.
// Runs go four rows a round, from v, v + dv, v + 2 dv and v + 3 dv: the same sums as four
// single steps, modulo 2^32 (a see-through run reads its four texels before it stores).
template <bool Masked>
[[gnu::always_inline]] static inline void
run_column(uint8_t* dst, int32_t stride, const uint8_t* column, uint32_t v, uint32_t dv,
           uint32_t mask, int32_t rows, const uint8_t* shade) {
    int32_t n = 0;
    if (!Masked) {
        for (; n + 4 <= rows; n += 4) {
            dst[0] = shade[column[(v >> 16) & mask]];
            dst[stride] = shade[column[((v + dv) >> 16) & mask]];
            dst[2 * stride] = shade[column[((v + 2 * dv) >> 16) & mask]];
            dst[3 * stride] = shade[column[((v + 3 * dv) >> 16) & mask]];
            dst += 4 * stride;
            v += 4 * dv;
        }
    } else {
        for (; n + 4 <= rows; n += 4) {
            const uint8_t t0 = column[(v >> 16) & mask];
            const uint8_t t1 = column[((v + dv) >> 16) & mask];
            const uint8_t t2 = column[((v + 2 * dv) >> 16) & mask];
            const uint8_t t3 = column[((v + 3 * dv) >> 16) & mask];
            if (t0 != 0) dst[0] = shade[t0];
            if (t1 != 0) dst[stride] = shade[t1];
            if (t2 != 0) dst[2 * stride] = shade[t2];
            if (t3 != 0) dst[3 * stride] = shade[t3];
            dst += 4 * stride;
            v += 4 * dv;
        }
    }
    for (; n < rows; ++n) {
        uint8_t texel = column[(v >> 16) & mask];
        if (!Masked || texel != 0) *dst = shade[texel];
        dst += stride;
        v += dv;
    }
}

// Any other header: every read is wrapped into the frame.
static void run_column_wrapped(uint8_t* dst, int32_t stride, const uint8_t* frame,
                               uint32_t column_start, uint32_t frame_size, uint32_t v, uint32_t dv,
                               uint32_t mask, int32_t rows, const uint8_t* shade, bool masked) {
    for (int32_t n = 0; n < rows; ++n) {
        uint32_t row = static_cast<uint32_t>(fixed_int(static_cast<Fixed>(v))) & mask;
        uint8_t texel = frame[(static_cast<uint64_t>(column_start) + row) % frame_size];
        if (!masked || texel != 0) *dst = shade[texel];
        dst += stride;
        v += dv;
    }
}

// The sky at N: texel row q of each screen row, the rows' position counted exactly in
// 1/N of a texel (rem, in units of 1/65536 row, below N x 65536), so that every texel
// covers N rows whatever N is. Reads as run_column_wrapped does for any other header.
static void run_sky_column(uint8_t* dst, int32_t stride, const uint8_t* frame,
                           uint32_t column_start, uint32_t frame_size, bool well_formed, int64_t q,
                           int64_t rem, int64_t per_texel, uint32_t mask, int32_t rows,
                           const uint8_t* shade) {
    for (int32_t n = 0; n < rows; ++n) {
        uint32_t row = static_cast<uint32_t>(q) & mask;
        uint8_t texel = well_formed
                            ? frame[column_start + row]
                            : frame[(static_cast<uint64_t>(column_start) + row) % frame_size];
        *dst = shade[texel];
        dst += stride;
        rem += FIXED_ONE;
        if (rem >= per_texel) {
            rem -= per_texel;
            ++q;
        }
    }
}

// fixed_div with the quotient rounded toward plus infinity (the same where it is exact).
// The texture column of position u: its signed 16 bits, a negative remainder brought into
// 0..columns-1. With a power of two of columns that is the position's low bits (two's
// complement), no division.
[[gnu::always_inline]] static inline int32_t texture_column(int32_t u, int32_t columns) {
    const int32_t position = static_cast<int16_t>(static_cast<uint16_t>(u));
    int32_t k;
    if ((columns & (columns - 1)) == 0) {
        k = position & (columns - 1);
    } else {
        k = position % columns;
        if (k < 0) k += columns;
    }
    return k;
}

static Fixed fixed_div_up(Fixed a, Fixed b) {
    if (b == 0) return fixed_div(a, b);
    const int64_t n = static_cast<int64_t>(a) * 65536, d = b;
    int64_t q = n / d;
    if (n % d != 0 && (n < 0) == (d < 0)) ++q;
    if (q > INT32_MAX) return INT32_MAX;
    if (q < INT32_MIN) return INT32_MIN;
    return static_cast<Fixed>(q);
}

static int64_t floor_div(int64_t a, int64_t b) {
    int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// The reciprocal of the shade distance last seen, kept while the distance stays.
static Fixed KeptShadeDistance = 0;
static uint64_t ShadeReciprocal = 0;

int32_t depth_shade_level(const Effect* effect, Fixed depth) {
    const Fixed distance = eye_shade_distance();
    if ((effect != nullptr && (effect->Flags & EFFECT_FADING) != 0) || distance <= 1 || depth < 0)
        return shade_level(effect, depth);
    // For depth >= 0 and distance > 0, shade_level's fixed_int(fixed_div(depth, distance))
    // is depth / distance rounded down (or more than 15 where the quotient saturates). For
    // 32-bit n and d > 1, n / d rounded down is the upper 64 bits of n * m, m = 2^64 / d
    // rounded up, exactly: one multiply where the division took some twenty cycles.
    if (distance != KeptShadeDistance) {
        KeptShadeDistance = distance;
        ShadeReciprocal = UINT64_MAX / static_cast<uint64_t>(distance) + 1;
    }
    const uint64_t n = static_cast<uint32_t>(depth);
    const uint64_t low = (ShadeReciprocal & 0xFFFFFFFFu) * n;
    const uint64_t high = (ShadeReciprocal >> 32) * n;
    const uint64_t level = (high + (low >> 32)) >> 32;
    return level > 15 ? 15 : static_cast<int32_t>(level);
}

void draw_column(int16_t x, VDraw* R) {
    int32_t top = R->SpanTop;
    int32_t bottom = R->SpanBottom;
    if (top >= bottom) return;
    const Texture* texture = R->Texture;
    if (texture == nullptr || PaletteBlock == nullptr || texture->FramePixels == nullptr) return;
    if (x < 0 || x >= Screen.Width) return;
    const int32_t texels = texture->Header.Width;   // per stored column
    const int32_t columns = texture->Header.Height; // stored columns
    if (texels <= 0 || columns <= 0 || texture->Header.Frames == 0) return;

    const uint8_t* shade = shade_table(depth_shade_level(R->Effect, R->Depth));

    int32_t u;
    Fixed vstart, dv;
    // The sky at N: one texel N columns wide, exactly (one texel a pixel at 1x).
    const bool sky_scaled = (R->Flags & VDRAW_SKY) != 0 && Screen.Scale > 1;
    if (sky_scaled) {
        const int64_t across = (static_cast<int64_t>(x - R->FirstColumn) << 16) / Screen.Scale;
        u = fixed_int(fixed_add(static_cast<Fixed>(across), R->UStart));
        vstart = 0;
        dv = R->VStep;
    } else if ((R->Flags & (VDRAW_OBJECT | VDRAW_SKY)) != 0) {
        u = fixed_int(fixed_add(fixed_mul(int_to_fixed(x - R->FirstColumn), R->UStep), R->UStart));
        vstart = 0;
        dv = R->VStep;
    } else {
        const Fixed ray = RaySlopes[x];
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
        // At N the step is rounded up, not toward zero: a row that at 1x ends exactly on
        // a texel's border (dv a whole fraction such as 0.5) ends on it at N too.
        const Fixed rows = fixed_sub(R->BotRow, R->TopRow);
        dv = Screen.Scale > 1 ? fixed_div_up(R->FaceHeight, rows) : fixed_div(R->FaceHeight, rows);
    }

    const int32_t k = texture_column(u, columns);

    Fixed v = fixed_add(fixed_mul(fixed_sub(int_to_fixed(top + 1), R->TopRow), dv), vstart);
    // Spans always lie on screen; keep to the frame whatever the caller passed.
    if (top < 0) {
        v = fixed_add(v,
                      static_cast<Fixed>(static_cast<uint32_t>(-top) * static_cast<uint32_t>(dv)));
        top = 0;
    }
    if (bottom > Screen.Height) bottom = Screen.Height;
    if (top >= bottom) return;

    const uint32_t width2 = texture->Header.Width2;
    const uint32_t mask = width2 >= 32 ? 0xFFFFFFFFu : (1u << width2) - 1u;
    const int32_t stride = Screen.Width;
    uint8_t* dst = frame_pixels() + top * stride + x;
    const bool masked = (R->Flags & WALL_MASKED) != 0;
    const uint32_t rows = static_cast<uint32_t>(bottom - top);
    DrawnCounts.ColumnPixels += rows;
    ++DrawnCounts.ColumnRuns;
    const bool well_formed = width2 <= 15 && (1 << width2) <= texels;
    const uint32_t frame_size = static_cast<uint32_t>(texels) * static_cast<uint32_t>(columns);
    if (sky_scaled) {
        // Screen row y shows texel row (y + 1 - TopRow) / N, rounded down.
        const int64_t per_texel = static_cast<int64_t>(Screen.Scale) << 16;
        const int64_t from = (static_cast<int64_t>(top + 1) << 16) - R->TopRow;
        const int64_t q = floor_div(from, per_texel);
        // Told as a run of the usual kind where it is one: at 2x and 4x the rows step by
        // exactly 1/N of a texel.
        if (DrawnRunListener != nullptr && well_formed && (Screen.Scale == 2 || Screen.Scale == 4))
            DrawnRunListener->Column({texture->FramePixels + k * texels, shade,
                                      static_cast<uint32_t>(floor_div(from, Screen.Scale)),
                                      static_cast<uint32_t>(FIXED_ONE / Screen.Scale), mask,
                                      static_cast<int32_t>(dst - frame_pixels()),
                                      static_cast<int32_t>(rows), false});
        run_sky_column(dst, stride, texture->FramePixels, static_cast<uint32_t>(k * texels),
                       frame_size, well_formed, q, from - q * per_texel, per_texel, mask,
                       static_cast<int32_t>(rows), shade);
    } else if (well_formed) {
        const uint8_t* column = texture->FramePixels + k * texels;
        if (DrawnRunListener != nullptr)
            DrawnRunListener->Column(
                {column, shade, static_cast<uint32_t>(v), static_cast<uint32_t>(dv), mask,
                 static_cast<int32_t>(dst - frame_pixels()), static_cast<int32_t>(rows), masked});
        if (masked) {
            run_column<true>(dst, stride, column, static_cast<uint32_t>(v),
                             static_cast<uint32_t>(dv), mask, static_cast<int32_t>(rows), shade);
        } else {
            run_column<false>(dst, stride, column, static_cast<uint32_t>(v),
                              static_cast<uint32_t>(dv), mask, static_cast<int32_t>(rows), shade);
        }
    } else {
        run_column_wrapped(dst, stride, texture->FramePixels, static_cast<uint32_t>(k * texels),
                           frame_size, static_cast<uint32_t>(v), static_cast<uint32_t>(dv), mask,
                           static_cast<int32_t>(rows), shade, masked);
    }
}

// The sky record's run in the column, as draw_column draws it. At 2x and 4x with a
// texture in the usual layout the rows step by exactly 1/N of a texel, so the run is one
// of the usual kind: from v = (y + 1 - TopRow) / N rounded down with dv = 1/N, v >> 16
// is (y + 1 - TopRow) / N rounded down twice, the same row as the sky loop's division by
// N x 65536, and both keep the row's low bits (modulo 2^32, then the column's mask).
void draw_sky_column(int16_t x) {
    VDraw* R = &SkyRecord;
    const Texture* texture = R->Texture;
    if ((Screen.Scale != 2 && Screen.Scale != 4) || texture == nullptr ||
        (R->Flags & (VDRAW_SKY | WALL_MASKED)) != VDRAW_SKY) {
        draw_column(x, R);
        return;
    }
    const uint32_t width2 = texture->Header.Width2;
    const int32_t texels = texture->Header.Width, columns = texture->Header.Height;
    if (!(width2 <= 15 && (1 << width2) <= texels)) {
        draw_column(x, R);
        return;
    }
    int32_t top = R->SpanTop, bottom = R->SpanBottom;
    if (top >= bottom) return;
    if (PaletteBlock == nullptr || texture->FramePixels == nullptr) return;
    if (x < 0 || x >= Screen.Width) return;
    if (columns <= 0 || texture->Header.Frames == 0) return;
    const uint8_t* shade = shade_table(depth_shade_level(R->Effect, R->Depth));
    const int64_t across = (static_cast<int64_t>(x - R->FirstColumn) << 16) / Screen.Scale;
    const int32_t u = fixed_int(fixed_add(static_cast<Fixed>(across), R->UStart));
    const int32_t k = texture_column(u, columns);
    if (top < 0) top = 0;
    if (bottom > Screen.Height) bottom = Screen.Height;
    if (top >= bottom) return;
    const uint32_t mask = (1u << width2) - 1u;
    const int32_t stride = Screen.Width;
    uint8_t* dst = frame_pixels() + top * stride + x;
    const int32_t rows = bottom - top;
    DrawnCounts.ColumnPixels += rows;
    ++DrawnCounts.ColumnRuns;
    const int64_t from = (static_cast<int64_t>(top + 1) << 16) - R->TopRow;
    const uint8_t* column = texture->FramePixels + k * texels;
    const uint32_t v = static_cast<uint32_t>(floor_div(from, Screen.Scale));
    const uint32_t dv = static_cast<uint32_t>(FIXED_ONE / Screen.Scale);
    if (DrawnRunListener != nullptr)
        DrawnRunListener->Column(
            {column, shade, v, dv, mask, static_cast<int32_t>(dst - frame_pixels()), rows, false});
    run_column<false>(dst, stride, column, v, dv, mask, rows, shade);
}
