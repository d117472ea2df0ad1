/*
 * Turns a decoded GIF into full frames and works out their size and rate. GifComposer carries one
 * screen from call to call: next() draws the coming image over a copy, hands that copy out, then
 * updates the kept screen by the image's disposal. Frames build on earlier ones, so none can be
 * skipped.
 */
#include "animation.h"

#include <algorithm>

void animation_size(const KelGifMovie& movie, int* width, int* height) {
    *width = movie.ScreenWidth;
    *height = movie.ScreenHeight;
    if ((*width == 0 || *height == 0) && !movie.Images.empty()) {
        const KelGifImage& first = movie.Images.front();
        *width = first.Left + first.Width;
        *height = first.Top + first.Height;
    }
}

int animation_rate(int delay) {
    if (delay <= 1) delay = 10;
    // Adding half the delay rounds to nearest: 7 gives 103 / 7 = 14, while 250 gives 225 / 250 =
    // 0, raised to 1.
    return std::max(1, (100 + delay / 2) / delay);
}

// The movie is held by reference and must outlive the composer.
GifComposer::GifComposer(const KelGifMovie& movie, int width, int height)
    : Movie(movie), Width(width), Height(height),
      Screen(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 0) {}

void GifComposer::next(std::vector<uint8_t>* rgba) {
    // Call at most once per image: the index isn't checked against the count.
    const KelGifImage& image = Movie.Images[Next++];
    *rgba = Screen;
    const int x0 = std::min(image.Left, Width), y0 = std::min(image.Top, Height);
    const int x1 = std::min(image.Left + image.Width, Width);
    const int y1 = std::min(image.Top + image.Height, Height);
    for (int y = y0; y < y1; ++y) {
        const uint8_t* in = image.Pixels.data() +
                            static_cast<size_t>(y - image.Top) * static_cast<size_t>(image.Width) +
                            static_cast<size_t>(x0 - image.Left);
        uint8_t* out = rgba->data() + (static_cast<size_t>(y) * Width + x0) * 4;
        for (int x = x0; x < x1; ++x, ++in, out += 4) {
            if (*in == image.Transparent) continue;
            const uint8_t* c = &image.Colours[*in * 3];
            out[0] = c[0];
            out[1] = c[1];
            out[2] = c[2];
            out[3] = 255;
        }
    }
    switch (image.Disposal) {
    case 2:
        // Restore to the background: see-through, as viewers show it.
        Screen = *rgba;
        // Clears the whole clipped rectangle, even earlier pixels that showed through the image's
        // transparent ones.
        for (int y = y0; y < y1; ++y)
            std::fill(Screen.begin() + static_cast<long>((static_cast<size_t>(y) * Width + x0) * 4),
                      Screen.begin() + static_cast<long>((static_cast<size_t>(y) * Width + x1) * 4),
                      0);
        break;
    case 3:
        break; // restore to previous: Screen stays as it was
    default:
        Screen = *rgba;
        break;
    }
}
