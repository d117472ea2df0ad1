#include "core/fixed_math.h"

#include <cstdint>

Fixed* SinCos = nullptr;

Fixed fixed_mul(Fixed a, Fixed b) {
    int64_t product = static_cast<int64_t>(a) * static_cast<int64_t>(b);
    return static_cast<Fixed>(static_cast<uint32_t>(static_cast<uint64_t>(product >> 16)));
}

Fixed fixed_div(Fixed a, Fixed b) {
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
