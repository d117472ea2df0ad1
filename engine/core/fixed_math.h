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

Fixed fixed_mul(Fixed a, Fixed b);
// Never traps: a zero divisor or a quotient outside 32 bits saturates to the largest
// value of the quotient's sign; 0 / 0 gives 0.
Fixed fixed_div(Fixed a, Fixed b);
int32_t int_sqrt(int32_t n);
Fixed sin_deg(int16_t angle);
Fixed cos_deg(int16_t angle);
int16_t load_math_table(const char* name);

extern Fixed* SinCos; // 720 entries: sines of 0..359 degrees, then cosines
