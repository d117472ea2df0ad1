#include "core/fixed_math.h"

#include <cstdint>

Fixed* SinCos = nullptr;

int32_t int_sqrt(int32_t n) {
    if (n <= 1) return n;
    uint32_t value = static_cast<uint32_t>(n);
    uint32_t root = 0;
    uint32_t remainder = 0;
    for (int step = 0; step < 16; ++step) {
        root <<= 1;
        remainder = (remainder << 2) | ((value >> 30) & 3u);
        value <<= 2;
        uint32_t trial = 2 * root + 1;
        if (trial <= remainder) {
            remainder -= trial;
            root += 1;
        }
    }
    // Rounds up once n - r*r reaches r - 1.
    uint32_t rest = static_cast<uint32_t>(n) - root * root;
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
