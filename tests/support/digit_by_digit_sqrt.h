// The rule for int_sqrt, as the test and the benchmark of the square root check it: the
// digit-by-digit method, 16 steps of two bits of n at a time, the whole root rounded up
// when n - r^2 >= r - 1.
#pragma once

#include <cstdint>

inline int32_t digit_by_digit_sqrt(int32_t n) {
    if (n <= 1) return n;
    uint32_t value = static_cast<uint32_t>(n), root = 0, remainder = 0;
    for (int step = 0; step < 16; ++step) {
        root <<= 1;
        remainder = (remainder << 2) | ((value >> 30) & 3u);
        value <<= 2;
        if (2 * root + 1 <= remainder) {
            remainder -= 2 * root + 1;
            root += 1;
        }
    }
    uint32_t rest = static_cast<uint32_t>(n) - root * root;
    return static_cast<int32_t>(root - 1 <= rest ? root + 1 : root);
}
