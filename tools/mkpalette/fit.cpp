/*
 * Reduces weighted 6-bit colours to a limited number of palette colours. fit_colours converts the
 * samples to OKLab points, lets median_cut divide them into boxes, takes the box means as starting
 * centres and refines those by k-means before six_bit_of_oklab turns them back into 6-bit RGB. The
 * boxes are index ranges into one shared point array that median_cut reorders, so they are valid
 * only for that array in its final order. When the colours already fit, all of this is bypassed
 * and they are copied.
 */
#include "fit.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "palette.h"

namespace {

struct Point {
    float Lab[3];
    double Weight;
};

// Left squared, since distances are only compared with each other.
float distance2(const float a[3], const float b[3]) {
    float d0 = a[0] - b[0], d1 = a[1] - b[1], d2 = a[2] - b[2];
    return d0 * d0 + d1 * d1 + d2 * d2;
}

// A box of the median cut: points [First, Last) of the shared array.
struct Box {
    size_t First, Last;
    double Error; // weighted squared distance of its points to their mean
    int Axis;     // the axis of the widest weighted spread
};

// Needs two passes, because the spread on each axis is measured from the weighted mean, which the
// first pass finds. Error is the sum of the three spreads.
Box make_box(const std::vector<Point>& points, size_t first, size_t last) {
    double weight = 0, mean[3] = {0, 0, 0};
    for (size_t i = first; i < last; ++i) {
        weight += points[i].Weight;
        for (int k = 0; k < 3; ++k) mean[k] += points[i].Weight * points[i].Lab[k];
    }
    double spread[3] = {0, 0, 0};
    if (weight > 0)
        for (int k = 0; k < 3; ++k) mean[k] /= weight;
    for (size_t i = first; i < last; ++i)
        for (int k = 0; k < 3; ++k) {
            double d = points[i].Lab[k] - mean[k];
            spread[k] += points[i].Weight * d * d;
        }
    int axis = static_cast<int>(std::max_element(spread, spread + 3) - spread);
    return {first, last, spread[0] + spread[1] + spread[2], axis};
}

void weighted_mean(const std::vector<Point>& points, size_t first, size_t last, float out[3]) {
    double weight = 0, mean[3] = {0, 0, 0};
    for (size_t i = first; i < last; ++i) {
        weight += points[i].Weight;
        for (int k = 0; k < 3; ++k) mean[k] += points[i].Weight * points[i].Lab[k];
    }
    for (int k = 0; k < 3; ++k) out[k] = static_cast<float>(weight > 0 ? mean[k] / weight : 0);
}

// Splits the boxes with the most error at their weighted median until there are count.
std::vector<Box> median_cut(std::vector<Point>* points, int count) {
    std::vector<Box> boxes = {make_box(*points, 0, points->size())};
    // Each round replaces one box by two neighbouring ranges, so the boxes together cover every
    // point exactly once.
    while (static_cast<int>(boxes.size()) < count) {
        size_t worst = 0;
        for (size_t b = 1; b < boxes.size(); ++b)
            if (boxes[b].Error > boxes[worst].Error) worst = b;
        Box box = boxes[worst];
        // A worst box with no error means that no box is worth splitting, so fewer than count
        // boxes can come back.
        if (box.Last - box.First < 2 || box.Error <= 0) break;
        int axis = box.Axis;
        auto begin = points->begin() + static_cast<long>(box.First);
        auto end = points->begin() + static_cast<long>(box.Last);
        // Only the box's own range is sorted, so the ranges of the other boxes keep their points.
        std::sort(begin, end,
                  [axis](const Point& a, const Point& b) { return a.Lab[axis] < b.Lab[axis]; });
        double total = 0, half = 0;
        for (auto p = begin; p != end; ++p) total += p->Weight;
        // The cut leaves at least one point on each side. Weights 5, 1, 1 cut after the first, as
        // 5 >= 3.5; weights 1, 1, 6 never reach 4 within the loop, which stops with the last point
        // alone.
        size_t cut = box.First + 1;
        for (size_t i = box.First; i + 1 < box.Last; ++i) {
            half += (*points)[i].Weight;
            cut = i + 1;
            if (half >= total / 2) break;
        }
        boxes[worst] = make_box(*points, box.First, cut);
        boxes.push_back(make_box(*points, cut, box.Last));
    }
    return boxes;
}

float linear_to_srgb(float v) {
    // An OKLab mean can lie outside the RGB range. Clamping keeps a negative value away from pow,
    // which would give NaN, and the scaled result within 0..63.
    v = std::clamp(v, 0.0f, 1.0f);
    return v <= 0.0031308f ? 12.92f * v : 1.055f * std::pow(v, 1.0f / 2.4f) - 0.055f;
}

} // namespace

void six_bit_of_oklab(const float lab[3], uint8_t rgb[3]) {
    float l = lab[0] + 0.3963377774f * lab[1] + 0.2158037573f * lab[2];
    float m = lab[0] - 0.1055613458f * lab[1] - 0.0638541728f * lab[2];
    float s = lab[0] - 0.0894841775f * lab[1] - 1.2914855480f * lab[2];
    // The sums above are cube roots of the cone responses, so they are cubed before the matrix
    // leads to linear RGB.
    l = l * l * l;
    m = m * m * m;
    s = s * s * s;
    float linear[3] = {4.0767416621f * l - 3.3077115913f * m + 0.2309699292f * s,
                       -1.2684380046f * l + 2.6097574011f * m - 0.3413193965f * s,
                       -0.0041960863f * l - 0.7034186147f * m + 1.7076147010f * s};
    // The scaling to 63 comes after the sRGB curve: linear 0.5 becomes about 0.735, then 46.
    for (int k = 0; k < 3; ++k)
        rgb[k] = static_cast<uint8_t>(std::lround(linear_to_srgb(linear[k]) * 63.0f));
}

// out needs room for count colours, and count must be at least 1, because the median cut starts
// with one box.
int fit_colours(const std::vector<ColourSample>& samples, int count, uint8_t (*out)[3]) {
    std::vector<Point> points;
    for (const ColourSample& s : samples) {
        if (s.Weight <= 0) continue;
        Point p;
        oklab_of(s.Rgb[0], s.Rgb[1], s.Rgb[2], p.Lab);
        p.Weight = s.Weight;
        points.push_back(p);
    }
    if (points.empty()) return 0;
    // Copying the samples themselves spares them the rounding of a trip through OKLab. Equal
    // samples are not merged here.
    if (static_cast<int>(points.size()) <= count) {
        // Every colour gets its own entry.
        int n = 0;
        for (const ColourSample& s : samples)
            if (s.Weight > 0) std::copy(s.Rgb, s.Rgb + 3, out[n++]);
        return n;
    }

    std::vector<Box> boxes = median_cut(&points, count);
    std::vector<std::array<float, 3>> centres(boxes.size());
    for (size_t b = 0; b < boxes.size(); ++b)
        weighted_mean(points, boxes[b].First, boxes[b].Last, centres[b].data());

    // Lloyd's iterations: each point to its nearest centre, each centre to the mean of
    // its points, until no point changes its centre.
    std::vector<int> owner(points.size(), -1);
    // The -1 owners make every point count as moved in the first round, so the centres are
    // recomputed at least once. The limit of 40 rounds bounds the time if points keep moving.
    for (int round = 0; round < 40; ++round) {
        bool moved = false;
        for (size_t i = 0; i < points.size(); ++i) {
            int best = 0;
            float best_distance = distance2(points[i].Lab, centres[0].data());
            for (size_t c = 1; c < centres.size(); ++c) {
                float d = distance2(points[i].Lab, centres[c].data());
                // On a tie the lower centre wins, so the same input settles the same way.
                if (d < best_distance) {
                    best_distance = d;
                    best = static_cast<int>(c);
                }
            }
            if (owner[i] != best) {
                owner[i] = best;
                moved = true;
            }
        }
        // With no owner changed, the centres are already the means of these same points, and
        // another update would change nothing.
        if (!moved) break;
        // Elements 0 to 2 gather the weighted coordinates, element 3 the weight to divide them by.
        std::vector<std::array<double, 4>> sums(centres.size(), {0, 0, 0, 0});
        for (size_t i = 0; i < points.size(); ++i) {
            std::array<double, 4>& s = sums[static_cast<size_t>(owner[i])];
            for (int k = 0; k < 3; ++k) s[k] += points[i].Weight * points[i].Lab[k];
            s[3] += points[i].Weight;
        }
        // A centre that lost all its points stays where it was, which avoids dividing by zero and
        // keeps the number of colours.
        for (size_t c = 0; c < centres.size(); ++c)
            if (sums[c][3] > 0)
                for (int k = 0; k < 3; ++k)
                    centres[c][k] = static_cast<float>(sums[c][k] / sums[c][3]);
    }
    // Rounding to 6 bits can turn two close centres into the same colour, so out may hold
    // duplicates, and the returned number includes them.
    for (size_t c = 0; c < centres.size(); ++c) six_bit_of_oklab(centres[c].data(), out[c]);
    return static_cast<int>(centres.size());
}
