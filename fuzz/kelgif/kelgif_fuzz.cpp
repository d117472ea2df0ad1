// Fuzz target for the GIF decoder: any bytes, decoded into buffers of exactly the
// given capacity, so that every read or write outside them is caught.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "kelgif.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The decoder must read only the given bytes: hand it an exact-size copy.
    uint8_t* copy = static_cast<uint8_t*>(std::malloc(size ? size : 1));
    if (size) std::memcpy(copy, data, size);
    static const size_t Capacities[] = {64000, 257};
    for (size_t capacity : Capacities) {
        uint8_t* picture = static_cast<uint8_t*>(std::malloc(capacity));
        uint8_t palette[768];
        int width = -1, height = -1;
        int ok = kel_gif_memory(copy, size, picture, capacity, palette, &width, &height);
        if (ok) {
            // A decoded picture fits its buffer and has every pixel set.
            if (width <= 0 || height <= 0 ||
                static_cast<size_t>(width) * static_cast<size_t>(height) > capacity)
                std::abort();
            unsigned sum = 0;
            for (size_t i = 0; i < static_cast<size_t>(width) * height; ++i) sum += picture[i];
            for (int i = 0; i < 768; ++i)
                if (palette[i] > 63) std::abort();
            volatile unsigned sink = sum;
            (void)sink;
        }
        if (KelGifTransparent < -1 || KelGifTransparent > 255) std::abort();
        std::free(picture);
    }
    std::free(copy);
    return 0;
}
