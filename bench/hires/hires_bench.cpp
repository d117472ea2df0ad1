// The renderer at N times 320 x 200 and at 21:9: frame time per drawn pixel on a walk
// through the renderer tests' scene, beside a fill-rate baseline at the same size that
// performs the same number of column runs and span runs, of the same average lengths,
// with the screen's stride: one texel read, one shade lookup and one store a pixel.
//
//   hires_bench [FRAMES [REPETITIONS]]
//
// Prints, for each screen, the renderer's and the baseline's processor time per drawn
// pixel (medians of interleaved repetitions) and their ratio, and the ratio of 4x's time
// per drawn pixel to 1x's. The targets (docs/engine.md): 4x within 1.2 x of 1x, and every
// screen within 1.5 x of its baseline.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

#include "fixture.h"
#include "scene_loop.h"

namespace {

double cpu_ns() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e9 + static_cast<double>(t.tv_nsec);
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

struct ScreenMode {
    int32_t Scale, BaseWidth;
    const char* Name;
};

struct Result {
    double RendererNs = 0, BaselineNs = 0; // per drawn pixel
    double PixelsPerFrame = 0;
    double FrameUs = 0;
};

Scene TheScene;

// The walk at the current screen: processor time and pixels drawn.
void walk_once(const std::vector<ScenePose>& walk, double* ns, RenderCounts* work) {
    const RenderCounts before = DrawnCounts;
    double start = cpu_ns();
    for (const ScenePose& p : walk) {
        set_player(p.X, p.Y, 64, p.Heading, p.Look, p.Horizon);
        Effects[TheScene.yard_effect].OffsetU += 5461; // the moving floor
        draw_frame();
    }
    *ns = cpu_ns() - start;
    work->ColumnPixels = DrawnCounts.ColumnPixels - before.ColumnPixels;
    work->ColumnRuns = DrawnCounts.ColumnRuns - before.ColumnRuns;
    work->SpanPixels = DrawnCounts.SpanPixels - before.SpanPixels;
    work->SpanRuns = DrawnCounts.SpanRuns - before.SpanRuns;
}

// The same runs and pixels (on average a frame), with the same loops per pixel and the
// screen's stride, and none of the traversal.
double baseline_once(const RenderCounts& work, int frames) {
    const Texture& tex = Textures[0]; // 64 x 64
    const uint8_t* pixels = tex.FramePixels;
    const uint8_t* shade = PaletteBlock + 768 + 256 * 3;
    const int32_t width = Screen.Width, height = Screen.Height;
    const int64_t column_runs = work.ColumnRuns / frames, span_runs = work.SpanRuns / frames;
    const int64_t column_len = work.ColumnRuns > 0 ? work.ColumnPixels / work.ColumnRuns : 0;
    const int64_t span_len = work.SpanRuns > 0 ? work.SpanPixels / work.SpanRuns : 0;
    uint32_t seed = 1;
    double start = cpu_ns();
    for (int f = 0; f < frames; ++f) {
        for (int64_t r = 0; r < column_runs; ++r) {
            seed = seed * 1664525u + 1013904223u;
            int x = static_cast<int>(r % width);
            int top =
                static_cast<int>((seed >> 8) % static_cast<uint32_t>(height + 1 - column_len));
            const uint8_t* column = pixels + ((seed >> 20) & 63) * 64;
            uint8_t* dst = Pix + top * width + x;
            uint32_t v = seed & 0xFFFF, dv = (0x9000 + (seed & 0x3FFF)) / Screen.Scale;
            for (int64_t n = 0; n < column_len; ++n) {
                *dst = shade[column[(v >> 16) & 63]];
                dst += width;
                v += dv;
            }
        }
        for (int64_t r = 0; r < span_runs; ++r) {
            seed = seed * 1664525u + 1013904223u;
            int row = static_cast<int>(r % height);
            int first = static_cast<int>((seed >> 8) % static_cast<uint32_t>(width + 1 - span_len));
            uint8_t* dst = Pix + row * width + first;
            uint32_t p = seed, step = 0x01230456u + (seed & 0x00FF00FFu);
            for (int64_t n = 0; n < span_len; ++n) {
                uint32_t cw = p >> 26, cu = (p & 0xFFFFu) >> 10;
                dst[n] = shade[pixels[(cw << 6) + cu]];
                p += step;
            }
        }
    }
    return cpu_ns() - start;
}

Result measure(const ScreenMode& screen, const std::vector<ScenePose>& walk, int repetitions) {
    render_test_screen(screen.Scale, screen.BaseWidth);
    clear_frame();
    std::vector<double> renderer, baseline;
    RenderCounts work{};
    double ns = 0;
    walk_once(walk, &ns, &work); // warm up
    const double drawn = static_cast<double>(work.ColumnPixels + work.SpanPixels);
    const double frames = static_cast<double>(walk.size());
    for (int r = 0; r < repetitions; ++r) {
        walk_once(walk, &ns, &work);
        renderer.push_back(ns / drawn);
        baseline.push_back(baseline_once(work, static_cast<int>(walk.size())) / drawn);
    }
    Result result;
    result.RendererNs = median(renderer);
    result.BaselineNs = median(baseline);
    result.PixelsPerFrame = drawn / frames;
    result.FrameUs = result.RendererNs * drawn / frames / 1000;
    return result;
}

} // namespace

int main(int argc, char** argv) {
    const int frames = argc > 1 ? std::atoi(argv[1]) : 1500;
    const int repetitions = argc > 2 ? std::atoi(argv[2]) : 5;
    render_test_setup();
    ZoneBuilder z;
    TheScene = build_scene(z);
    z.install();
    const std::vector<ScenePose> walk = scene_loop(frames);
    const ScreenMode screens[] = {
        {1, 320, "1x 4:3 (320 x 200)"},   {2, 320, "2x 4:3 (640 x 400)"},
        {4, 320, "4x 4:3 (1280 x 800)"},  {1, 560, "1x 21:9 (560 x 200)"},
        {4, 560, "4x 21:9 (2240 x 800)"}, {4, 426, "4x 16:9 (1704 x 800)"}};
    std::printf(
        "The scene walk, %d frames, median of %d interleaved repetitions, processor time:\n",
        frames, repetitions);
    std::printf("%-22s %12s %10s %12s %12s %9s\n", "screen", "px a frame", "us a frame",
                "ns/drawn px", "baseline ns", "x base");
    double one = 0, four = 0;
    bool within = true;
    for (const ScreenMode& s : screens) {
        Result r = measure(s, walk, repetitions);
        const double ratio = r.BaselineNs > 0 ? r.RendererNs / r.BaselineNs : 0;
        std::printf("%-22s %12.0f %10.1f %12.3f %12.3f %9.2f\n", s.Name, r.PixelsPerFrame,
                    r.FrameUs, r.RendererNs, r.BaselineNs, ratio);
        if (s.Scale == 1 && s.BaseWidth == 320) one = r.RendererNs;
        if (s.Scale == 4 && s.BaseWidth == 320) four = r.RendererNs;
        within = within && ratio <= 1.5;
    }
    std::printf("4x / 1x time per drawn pixel: %.2f (target at most 1.2); every screen within "
                "1.5 x its baseline: %s\n",
                one > 0 ? four / one : 0, within ? "yes" : "no");
    render_test_screen(1, 320);
    return 0;
}
