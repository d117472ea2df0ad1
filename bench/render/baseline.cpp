// The fill-rate baseline's loops. Each does per pixel what the renderer's loops must do
// at the least: one texel read, one shade-table read and one store, with nothing else
// than the arithmetic that finds the texel. Columns go four rows at a time with the rows'
// positions v + k dv (exactly the sums of k single steps, modulo 2^32); masked columns
// have no branch (the pixel is read and kept where the texel is 0). Spans go eight pixels
// at a time, stored as one 8-byte word or byte by byte, the texel index by pext where the
// processor has BMI2 or by shifts: of these forms the baseline takes the fastest on this
// machine, timed on the walks' own spans.
#include "baseline.h"

#include <array>
#include <chrono>
#include <cstring>
#include <utility>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define BASELINE_X86 1
#endif

namespace {

// The screen's width: the rows of a column run lie this far apart.
int32_t W = 320;

void column_solid(uint8_t* dst, const DrawnColumn& r) {
    const uint8_t* col = r.Column;
    const uint8_t* shade = r.Shade;
    const uint32_t m = r.Mask, dv = r.Dv;
    uint32_t v = r.V;
    int32_t n = r.Rows;
    for (; n >= 4; n -= 4) {
        dst[0] = shade[col[(v >> 16) & m]];
        dst[W] = shade[col[((v + dv) >> 16) & m]];
        dst[2 * W] = shade[col[((v + 2 * dv) >> 16) & m]];
        dst[3 * W] = shade[col[((v + 3 * dv) >> 16) & m]];
        v += 4 * dv;
        dst += 4 * W;
    }
    for (; n > 0; --n) {
        *dst = shade[col[(v >> 16) & m]];
        v += dv;
        dst += W;
    }
}

inline void masked_pixel(uint8_t* dst, const uint8_t* col, const uint8_t* shade, uint32_t row) {
    const uint8_t texel = col[row];
    const uint8_t shaded = shade[texel];
    *dst = texel != 0 ? shaded : *dst;
}

void column_masked(uint8_t* dst, const DrawnColumn& r) {
    const uint8_t* col = r.Column;
    const uint8_t* shade = r.Shade;
    const uint32_t m = r.Mask, dv = r.Dv;
    uint32_t v = r.V;
    int32_t n = r.Rows;
    for (; n >= 4; n -= 4) {
        masked_pixel(dst, col, shade, (v >> 16) & m);
        masked_pixel(dst + W, col, shade, ((v + dv) >> 16) & m);
        masked_pixel(dst + 2 * W, col, shade, ((v + 2 * dv) >> 16) & m);
        masked_pixel(dst + 3 * W, col, shade, ((v + 3 * dv) >> 16) & m);
        v += 4 * dv;
        dst += 4 * W;
    }
    for (; n > 0; --n) {
        masked_pixel(dst, col, shade, (v >> 16) & m);
        v += dv;
        dst += W;
    }
}

// The texel of a span's position in a square 2^S texture: column p >> (32 - S), row
// (p & FFFFh) >> (16 - S); by pext, the same bits gathered in one instruction.
template <int S> inline uint32_t index_by_shifts(uint32_t p) {
    return ((p >> (32 - S)) << S) | ((p & 0xFFFFu) >> (16 - S));
}

template <int S> constexpr uint32_t pext_mask() {
    constexpr uint32_t bits = S >= 16 ? 0xFFFFu : (1u << S) - 1u;
    return (bits << (32 - S)) | (bits << (16 - S));
}

// The span loop of one form, written once: Index gives the texel, Packed stores eight
// pixels as one word.
#define BASELINE_SPAN_LOOP(INDEX, PACKED)                                                          \
    for (; n >= 8; n -= 8) {                                                                       \
        if (PACKED) {                                                                              \
            uint64_t out = 0;                                                                      \
            for (int k = 0; k < 8; ++k) {                                                          \
                out |= static_cast<uint64_t>(shade[pixels[INDEX(p)]]) << (8 * k);                  \
                p += step;                                                                         \
            }                                                                                      \
            std::memcpy(dst, &out, 8);                                                             \
        } else {                                                                                   \
            for (int k = 0; k < 8; ++k) {                                                          \
                dst[k] = shade[pixels[INDEX(p)]];                                                  \
                p += step;                                                                         \
            }                                                                                      \
        }                                                                                          \
        dst += 8;                                                                                  \
    }                                                                                              \
    for (; n > 0; --n) {                                                                           \
        *dst++ = shade[pixels[INDEX(p)]];                                                          \
        p += step;                                                                                 \
    }

template <int S, bool Packed>
void span_by_shifts(uint8_t* dst, const uint8_t* pixels, const uint8_t* shade, uint32_t p,
                    uint32_t step, int32_t n) {
    BASELINE_SPAN_LOOP(index_by_shifts<S>, Packed)
}

#ifdef BASELINE_X86
template <int S> __attribute__((target("bmi2"))) inline uint32_t index_by_pext(uint32_t p) {
    return _pext_u32(p, pext_mask<S>());
}

template <int S, bool Packed>
__attribute__((target("bmi2"))) void span_by_pext(uint8_t* dst, const uint8_t* pixels,
                                                  const uint8_t* shade, uint32_t p, uint32_t step,
                                                  int32_t n) {
    BASELINE_SPAN_LOOP(index_by_pext<S>, Packed)
}
#endif

using SpanLoop = void (*)(uint8_t*, const uint8_t*, const uint8_t*, uint32_t, uint32_t, int32_t);
using SpanLoops = std::array<SpanLoop, 16>; // by Width2 - 1

template <bool Packed, int... I> constexpr SpanLoops by_shifts(std::integer_sequence<int, I...>) {
    return {&span_by_shifts<I + 1, Packed>...};
}
#ifdef BASELINE_X86
template <bool Packed, int... I> constexpr SpanLoops by_pext(std::integer_sequence<int, I...>) {
    return {&span_by_pext<I + 1, Packed>...};
}
#endif

struct SpanForm {
    const char* Name;
    SpanLoops Loops;
    bool NeedsBmi2;
};

constexpr auto sizes = std::make_integer_sequence<int, 16>();
const SpanForm Forms[] = {
    {"a pixel a store, index by shifts", by_shifts<false>(sizes), false},
    {"8 pixels a store, index by shifts", by_shifts<true>(sizes), false},
#ifdef BASELINE_X86
    {"a pixel a store, index by pext", by_pext<false>(sizes), true},
    {"8 pixels a store, index by pext", by_pext<true>(sizes), true},
#endif
};

bool have_bmi2() {
#ifdef BASELINE_X86
    return __builtin_cpu_supports("bmi2");
#else
    return false;
#endif
}

const SpanForm* Chosen = &Forms[0];

void run_spans(const SpanForm& form, uint8_t* frame, const DrawnSpan* runs, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        const DrawnSpan& r = runs[i];
        form.Loops[r.Width2 - 1](frame + r.Offset, r.Pixels, r.Shade, r.P, r.Step, r.Count);
    }
}

} // namespace

void baseline_columns(uint8_t* frame, int32_t stride, const DrawnColumn* runs, size_t count) {
    W = stride;
    for (size_t i = 0; i < count; ++i) {
        const DrawnColumn& r = runs[i];
        if (r.Masked) {
            column_masked(frame + r.Offset, r);
        } else {
            column_solid(frame + r.Offset, r);
        }
    }
}

void baseline_spans(uint8_t* frame, const DrawnSpan* runs, size_t count) {
    run_spans(*Chosen, frame, runs, count);
}

const char* baseline_choose_span_form(uint8_t* frame, const DrawnSpan* runs, size_t count) {
    double best = 0;
    for (const SpanForm& form : Forms) {
        if (form.NeedsBmi2 && !have_bmi2()) continue;
        double fastest = 0;
        for (int round = 0; round < 7; ++round) {
            auto start = std::chrono::steady_clock::now();
            run_spans(form, frame, runs, count);
            double seconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            if (round == 0 || seconds < fastest) fastest = seconds;
        }
        if (best == 0 || fastest < best) {
            best = fastest;
            Chosen = &form;
        }
    }
    return Chosen->Name;
}
