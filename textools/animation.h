// The frames of an animated GIF as a GIF viewer shows them: every image drawn at its
// place on the logical screen over what the earlier ones left, its transparent pixels
// letting that show through, and each image's disposal method telling what becomes of
// it before the next one is drawn.
#pragma once

#include <cstdint>
#include <vector>

#include "kelgif.h"

// The size of the picture that the animation shows: the logical screen, or when the
// file gives it as 0 x 0, the area that the first image covers.
void animation_size(const KelGifMovie& movie, int* width, int* height);

// The frame rate of a texture from a GIF delay (hundredths of a second): whole frames
// a second, rounded, at least 1. Delays of 0 and 1 are taken as 10, as viewers do.
int animation_rate(int delay);

// Composes the frames in order, starting from a fully see-through screen.
//   Disposal 0 and 1 (and the undefined 4 to 7): the image stays for the next frame.
//   Disposal 2: its area is cleared to see-through after the frame.
//   Disposal 3: the screen goes back to what it was before the image was drawn.
// Parts of an image beyond the screen are cut off.
class GifComposer {
  public:
    GifComposer(const KelGifMovie& movie, int width, int height);
    // The next frame, red, green, blue and alpha (0 or 255) per pixel, row after row.
    void next(std::vector<uint8_t>* rgba);

  private:
    const KelGifMovie& Movie;
    int Width, Height;
    size_t Next = 0;
    std::vector<uint8_t> Screen; // what stays after the last frame's disposal
};
