#include "core/fixed_math.h"

#include <cmath>
#include <cstdint>

Fixed* SinCos = nullptr;

// The root r = floor(sqrt(n)) by the processor's square root: for every n below 2^52 the
// correctly rounded square root of a double truncates to it exactly (tests/engine and
// bench/math check every 32-bit n against the digit-by-digit method).
int32_t int_sqrt(int32_t n) {
    if (n <= 1) return n;
    const uint32_t root = static_cast<uint32_t>(std::sqrt(static_cast<double>(n)));
    // Rounds up once n - r*r reaches r - 1.
    const uint32_t rest = static_cast<uint32_t>(n) - root * root;
    if (root - 1 <= rest) return static_cast<int32_t>(root + 1);
    return static_cast<int32_t>(root);
}

static int angle_index(int16_t angle) {
    int index = angle % 360; // truncating: keeps the angle's sign
    if (index < 0) index += 360;
    return index;
}

Fixed sin_deg(int16_t angle) {
    return SinCos[angle_index(angle)];
}

Fixed cos_deg(int16_t angle) {
    return SinCos[360 + angle_index(angle)];
}
