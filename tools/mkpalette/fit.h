// Colours fitted to pictures: a weighted k-means in OKLab, started from a median cut, so
// that the colours go where the pictures have many pixels and equal steps look alike.
#pragma once

#include <cstdint>
#include <vector>

// One colour of the pictures (6-bit components) and how much it counts.
struct ColourSample {
    uint8_t Rgb[3];
    double Weight;
};

// Chooses up to count colours for the samples (6-bit, into out). Returns how many were
// chosen: count, or the number of distinct samples when there are fewer.
int fit_colours(const std::vector<ColourSample>& samples, int count, uint8_t (*out)[3]);

// A 6-bit colour for an OKLab one (the inverse of oklab_of, rounded and kept in range).
void six_bit_of_oklab(const float lab[3], uint8_t rgb[3]);
