// The walk of the renderer tests' scene in the benchmarks (render_bench, hires_bench):
// around a closed loop of waypoints, facing where it goes, glancing left and right and
// up and down now and then.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

struct ScenePose {
    int32_t X, Y;
    int16_t Heading, Look, Horizon;
};

inline std::vector<ScenePose> scene_loop(int frames) {
    const double loop[][2] = {{100, 256},   {430, 256},  {600, 256},  {800, 150},  {900, 0},
                              {1200, -100}, {1400, 150}, {1300, 500}, {1000, 600}, {700, 640},
                              {600, 400},   {560, 256},  {300, 400},  {100, 100}};
    const int n = sizeof loop / sizeof loop[0];
    std::vector<ScenePose> walk;
    for (int f = 0; f < frames; ++f) {
        double t = static_cast<double>(f) * n / frames;
        int i = static_cast<int>(t) % n;
        double s = t - std::floor(t);
        const double* a = loop[i];
        const double* b = loop[(i + 1) % n];
        double heading = std::atan2(b[1] - a[1], b[0] - a[0]) * 180 / M_PI;
        walk.push_back({static_cast<int32_t>(std::lround(a[0] + (b[0] - a[0]) * s)),
                        static_cast<int32_t>(std::lround(a[1] + (b[1] - a[1]) * s)),
                        static_cast<int16_t>(std::lround(heading)),
                        static_cast<int16_t>(std::lround(25 * std::sin(f * 0.013))),
                        static_cast<int16_t>(100 + std::lround(30 * std::sin(f * 0.007)))});
    }
    return walk;
}
