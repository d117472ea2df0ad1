// Fixed-point arithmetic (16.16) and the sine/cosine table read from MATH.TBL.
#pragma once

#include <cstdint>

using Fixed = int32_t;

constexpr Fixed FIXED_ONE = 65536;
constexpr Fixed int_to_fixed(int32_t v) {
    return static_cast<Fixed>(static_cast<uint32_t>(v) << 16);
}
constexpr int32_t fixed_int(Fixed f) {
    return f >> 16;
} // arithmetic: rounds toward -infinity
// Wrapping 32-bit sum and difference without signed-overflow UB.
constexpr Fixed fixed_add(Fixed a, Fixed b) {
    return static_cast<Fixed>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
constexpr Fixed fixed_sub(Fixed a, Fixed b) {
    return static_cast<Fixed>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

// The exact 64-bit product shifted right by 16 (rounding toward -infinity), wrapped to
// 32 bits. Inline: the renderer takes several in every column.
inline Fixed fixed_mul(Fixed a, Fixed b) {
    int64_t product = static_cast<int64_t>(a) * static_cast<int64_t>(b);
    return static_cast<Fixed>(static_cast<uint32_t>(static_cast<uint64_t>(product >> 16)));
}
// a x 65536 / b, truncated toward zero. Never traps: a zero divisor or a quotient outside
// 32 bits saturates to the largest value of the quotient's sign; 0 / 0 gives 0.
inline Fixed fixed_div(Fixed a, Fixed b) {
    int64_t dividend = static_cast<int64_t>(a) * 65536;
    if (b == 0) {
        if (a == 0) return 0;
        return a > 0 ? INT32_MAX : INT32_MIN;
    }
    int64_t quotient = dividend / static_cast<int64_t>(b); // truncates toward zero
    if (quotient > INT32_MAX) return INT32_MAX;
    if (quotient < INT32_MIN) return INT32_MIN;
    return static_cast<Fixed>(quotient);
}
int32_t int_sqrt(int32_t n);
Fixed sin_deg(int16_t angle);
Fixed cos_deg(int16_t angle);
int16_t load_math_table(const char* name);

extern Fixed* SinCos; // 720 entries: sines of 0..359 degrees, then cosines
