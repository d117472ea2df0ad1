// Frame time of the renderer (and, with smooth motion, of a picture between two frames)
// on a walk through the fixture scene (a covered hall, an
// opening, a courtyard with sky, a pillar, a two-sided grille, figures, a fading wall
// and a moving floor), against a fill-rate baseline that performs the same number of
// texel reads, shade lookups and stores over Pix with the same strides: column runs
// down the screen (320 bytes apart) and spans along a row.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <vector>

#include "fixture.h"
#include "smooth.h"
#include "world/control.h"

namespace {

constexpr int WALK_FRAMES = 3000;

struct Pose {
    int32_t x, y;
    int16_t heading, look, horizon;
};

// The walk: around a closed loop of waypoints, facing where it goes, glancing left and
// right and up and down now and then.
std::vector<Pose> make_walk() {
    const double loop[][2] = {{100, 256},   {430, 256},  {600, 256},  {800, 150},  {900, 0},
                              {1200, -100}, {1400, 150}, {1300, 500}, {1000, 600}, {700, 640},
                              {600, 400},   {560, 256},  {300, 400},  {100, 100}};
    const int n = sizeof loop / sizeof loop[0];
    std::vector<Pose> walk;
    for (int f = 0; f < WALK_FRAMES; ++f) {
        double t = static_cast<double>(f) * n / WALK_FRAMES;
        int i = static_cast<int>(t) % n;
        double s = t - std::floor(t);
        const double* a = loop[i];
        const double* b = loop[(i + 1) % n];
        double x = a[0] + (b[0] - a[0]) * s, y = a[1] + (b[1] - a[1]) * s;
        double heading = std::atan2(b[1] - a[1], b[0] - a[0]) * 180 / M_PI;
        int16_t look = static_cast<int16_t>(std::lround(25 * std::sin(f * 0.013)));
        int16_t horizon = static_cast<int16_t>(100 + std::lround(30 * std::sin(f * 0.007)));
        walk.push_back({static_cast<int32_t>(std::lround(x)), static_cast<int32_t>(std::lround(y)),
                        static_cast<int16_t>(std::lround(heading)), look, horizon});
    }
    return walk;
}

Scene g_scene;
std::vector<Pose> g_walk;
// The baseline's frame time, one figure per repetition: processor time of this thread
// (steadier than the wall clock on a busy machine) and wall-clock time.
std::vector<double> g_baseline_cpu_ns, g_baseline_real_ns;

double now_ns() {
    return std::chrono::duration<double, std::nano>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

double cpu_ns() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e9 + static_cast<double>(t.tv_nsec);
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

void setup_once() {
    static bool done = false;
    if (done) return;
    done = true;
    render_test_setup();
    ZoneBuilder z;
    g_scene = build_scene(z);
    z.install();
    smooth_allocate();
    g_walk = make_walk();
    clear_frame();
}

void walk_frame(size_t f) {
    const Pose& p = g_walk[f % g_walk.size()];
    set_player(p.x, p.y, 64, p.heading, p.look, p.horizon);
    Effects[g_scene.yard_effect].OffsetU += 5461; // the moving floor
    draw_frame();
}

void BM_RenderWalk(benchmark::State& state) {
    setup_once();
    size_t f = 0;
    RenderCounts before = DrawnCounts;
    double start = now_ns(), start_cpu = cpu_ns();
    for (auto _ : state) {
        walk_frame(f++);
        benchmark::ClobberMemory();
    }
    double frames = static_cast<double>(f);
    double frame_ns = (now_ns() - start) / frames;
    double frame_cpu_ns = (cpu_ns() - start_cpu) / frames;
    double baseline_ns = median(g_baseline_real_ns), baseline_cpu = median(g_baseline_cpu_ns);
    if (baseline_ns > 0 && baseline_cpu > 0) {
        state.counters["baseline_cpu_us"] = baseline_cpu / 1000;
        state.counters["x_baseline_cpu"] = frame_cpu_ns / baseline_cpu;
        state.counters["x_baseline_real"] = frame_ns / baseline_ns;
    }
    double column = static_cast<double>(DrawnCounts.ColumnPixels - before.ColumnPixels);
    double span = static_cast<double>(DrawnCounts.SpanPixels - before.SpanPixels);
    state.counters["px/frame"] = (column + span) / frames;
    state.counters["ns/px"] = benchmark::Counter((column + span), benchmark::Counter::kIsRate |
                                                                      benchmark::Counter::kInvert);
    state.counters["frames/s"] = benchmark::Counter(frames, benchmark::Counter::kIsRate);
}

// Smooth motion on the same walk: every frame of a step, then the three pictures between
// it and the next (--smooth 4), drawn from the interpolated view. The two costs side by
// side, per frame and per picture, in processor time of this thread: a picture runs the
// same renderer without the world's animation and the collision, and should cost no more.
void BM_SmoothWalk(benchmark::State& state) {
    setup_once();
    constexpr int32_t PICTURES = 4;
    size_t f = 0;
    double frame_cpu = 0, picture_cpu = 0;
    int64_t pictures = 0;
    walk_frame(f++);
    smooth_keep_step();
    for (auto _ : state) {
        double t0 = cpu_ns();
        walk_frame(f++);
        double t1 = cpu_ns();
        for (int32_t k = 1; k < PICTURES; ++k)
            render_view(smooth_view(smooth_fraction(k, PICTURES)));
        double t2 = cpu_ns();
        smooth_keep_step();
        benchmark::ClobberMemory();
        frame_cpu += t1 - t0;
        picture_cpu += t2 - t1;
        pictures += PICTURES - 1;
    }
    double frames = static_cast<double>(state.iterations());
    state.counters["frame_cpu_us"] = frame_cpu / frames / 1000;
    state.counters["picture_cpu_us"] = picture_cpu / static_cast<double>(pictures) / 1000;
    state.counters["picture/frame"] =
        (picture_cpu / static_cast<double>(pictures)) / (frame_cpu / frames);
}

// The pixel work of one walk frame on average, measured on the whole walk.
struct Work {
    int64_t column_runs, column_pixels, span_runs, span_pixels;
};

Work average_work() {
    setup_once();
    RenderCounts before = DrawnCounts;
    for (size_t f = 0; f < g_walk.size(); ++f) walk_frame(f);
    int64_t n = static_cast<int64_t>(g_walk.size());
    return {(DrawnCounts.ColumnRuns - before.ColumnRuns) / n,
            (DrawnCounts.ColumnPixels - before.ColumnPixels) / n,
            (DrawnCounts.SpanRuns - before.SpanRuns) / n,
            (DrawnCounts.SpanPixels - before.SpanPixels) / n};
}

// The same number of runs and pixels, the same loops the renderer runs per pixel, with
// none of the traversal: no records, lists, projection or per-run setup beyond a start.
void BM_FillRateBaseline(benchmark::State& state) {
    static const Work work = average_work();
    const Texture& tex = Textures[0]; // 64 x 64
    const uint8_t* pixels = tex.FramePixels;
    const uint8_t* shade = PaletteBlock + 768 + 256 * 3;
    const int64_t column_len = work.column_runs > 0 ? work.column_pixels / work.column_runs : 0;
    const int64_t span_len = work.span_runs > 0 ? work.span_pixels / work.span_runs : 0;
    uint32_t seed = 1;
    double start = now_ns(), start_cpu = cpu_ns();
    for (auto _ : state) {
        for (int64_t r = 0; r < work.column_runs; ++r) {
            seed = seed * 1664525u + 1013904223u;
            int x = static_cast<int>(r % 320);
            int top = static_cast<int>((seed >> 8) % static_cast<uint32_t>(201 - column_len));
            const uint8_t* column = pixels + ((seed >> 20) & 63) * 64;
            uint8_t* dst = Pix + top * 320 + x;
            uint32_t v = seed & 0xFFFF, dv = 0x9000 + (seed & 0x3FFF);
            for (int64_t n = 0; n < column_len; ++n) {
                *dst = shade[column[(v >> 16) & 63]];
                dst += 320;
                v += dv;
            }
        }
        for (int64_t r = 0; r < work.span_runs; ++r) {
            seed = seed * 1664525u + 1013904223u;
            int row = static_cast<int>(r % 200);
            int first = static_cast<int>((seed >> 8) % static_cast<uint32_t>(321 - span_len));
            uint8_t* dst = Pix + row * 320 + first;
            uint32_t p = seed, step = 0x01230456u + (seed & 0x00FF00FFu);
            for (int64_t n = 0; n < span_len; ++n) {
                uint32_t cw = p >> 26, cu = (p & 0xFFFFu) >> 10;
                dst[n] = shade[pixels[(cw << 6) + cu]];
                p += step;
            }
        }
        benchmark::ClobberMemory();
    }
    double iterations = static_cast<double>(state.iterations());
    g_baseline_real_ns.push_back((now_ns() - start) / iterations);
    g_baseline_cpu_ns.push_back((cpu_ns() - start_cpu) / iterations);
    state.counters["px/frame"] =
        static_cast<double>(column_len * work.column_runs + span_len * work.span_runs);
}

// The baseline first, so that each repetition of the walk reports its frame time as a
// multiple of the baseline's (x_baseline); each repetition of the walk is the whole walk.
BENCHMARK(BM_FillRateBaseline)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_RenderWalk)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(WALK_FRAMES)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_SmoothWalk)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(WALK_FRAMES)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

} // namespace

BENCHMARK_MAIN();
