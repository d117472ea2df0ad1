// picbake's conversion of a 1024 x 1024 photo-like PNG: decoding, colour matching and the
// column-by-column frame, as picbake does them for one picture, with the plain nearest
// colour and with --dither --match oklab, and the ratio of the two from the same run.
// (picbake itself takes pictures of up to 64,000 pixels; the conversion is the same code
// with a larger limit.)
//
//   texture_bench [benchmark options]
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "convert.h"
#include "palette.h"
#include "pngfile.h"

namespace {

constexpr int SIDE = 1024;

std::vector<uint8_t> PngBytes;
uint8_t Palette[PALETTE_BYTES];

// Soft shapes, gradients and fine grain in many colours, as a photograph has them.
std::vector<uint8_t> photo_png() {
    std::mt19937 rng(1);
    std::vector<uint8_t> rgb(static_cast<size_t>(SIDE) * SIDE * 3);
    for (int y = 0; y < SIDE; ++y)
        for (int x = 0; x < SIDE; ++x) {
            double u = x / static_cast<double>(SIDE), v = y / static_cast<double>(SIDE);
            double grain = static_cast<double>(rng() % 11) - 5.0;
            double sun = std::exp(-((u - 0.7) * (u - 0.7) + (v - 0.3) * (v - 0.3)) * 12.0);
            double c[3] = {60 + 120 * v + 90 * sun + 25 * std::sin(u * 17 + std::sin(v * 9) * 3) +
                               grain,
                           80 + 70 * std::cos(v * 6 - u * 4) + 60 * sun + grain,
                           170 - 110 * v + 30 * std::sin((u + v) * 23) + grain};
            for (int k = 0; k < 3; ++k)
                rgb[(static_cast<size_t>(y) * SIDE + x) * 3 + k] =
                    static_cast<uint8_t>(std::lround(std::fmin(255.0, std::fmax(0.0, c[k]))));
        }
    std::vector<uint8_t> png;
    png_encode_rgb(SIDE, SIDE, rgb.data(), &png);
    return png;
}

// One picbake conversion of the picture in memory.
void BM_Convert(benchmark::State& state, MapOptions options) {
    size_t pixels = static_cast<size_t>(SIDE) * SIDE;
    std::vector<uint8_t> src(pixels), dest(pixels);
    static SourcePicture picture;
    std::string reason;
    for (auto _ : state) {
        if (!decode_picture_memory(PngBytes.data(), PngBytes.size(), pixels, src.data(), &picture,
                                   &reason)) {
            state.SkipWithError(reason.c_str());
            break;
        }
        map_picture(src.data(), picture, Palette, dest.data(), options);
        benchmark::DoNotOptimize(dest.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(pixels));
}

// The colour matching alone, on the picture decoded once.
void BM_Match(benchmark::State& state, MapOptions options) {
    size_t pixels = static_cast<size_t>(SIDE) * SIDE;
    std::vector<uint8_t> src(pixels), dest(pixels);
    static SourcePicture picture;
    std::string reason;
    if (!decode_picture_memory(PngBytes.data(), PngBytes.size(), pixels, src.data(), &picture,
                               &reason)) {
        state.SkipWithError(reason.c_str());
        return;
    }
    for (auto _ : state) {
        map_picture(src.data(), picture, Palette, dest.data(), options);
        benchmark::DoNotOptimize(dest.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(pixels));
}

// Keeps the time of every run (the median when runs are repeated), so that the figures
// can be set side by side.
struct SideBySide : benchmark::ConsoleReporter {
    std::map<std::string, double> Seconds; // real time of one iteration
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if ((run.run_type == Run::RT_Iteration || median) && run.iterations > 0)
                Seconds[run.run_name.str()] =
                    run.real_accumulated_time / static_cast<double>(run.iterations);
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

} // namespace

int main(int argc, char** argv) {
    if (!read_palette(Palette, PALETTE_FILE)) {
        std::fprintf(stderr, "texture_bench: cannot read %s\n", PALETTE_FILE);
        return 1;
    }
    PngBytes = photo_png();
    MapOptions nearest;
    MapOptions dithered;
    dithered.Metric = ColourMetric::OkLab;
    dithered.Dither = true;
    MapOptions oklab;
    oklab.Metric = ColourMetric::OkLab;
    MapOptions rgb_dither;
    rgb_dither.Dither = true;
    benchmark::RegisterBenchmark("picbake/nearest", BM_Convert, nearest)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("picbake/dither+oklab", BM_Convert, dithered)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("match/nearest", BM_Match, nearest)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("match/oklab", BM_Match, oklab)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("match/dither", BM_Match, rgb_dither)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("match/dither+oklab", BM_Match, dithered)
        ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    SideBySide reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    double plain = reporter.Seconds["picbake/nearest"];
    double fancy = reporter.Seconds["picbake/dither+oklab"];
    std::printf("\npicbake on a %d x %d photo-like PNG (%zu bytes), same run:\n", SIDE, SIDE,
                PngBytes.size());
    if (plain > 0 && fancy > 0) {
        std::printf("  nearest colour        %8.1f ms\n", plain * 1e3);
        std::printf(
            "  --dither --match oklab %7.1f ms   %.2fx the nearest colour (target: within 3x)\n",
            fancy * 1e3, fancy / plain);
    }
    double match_plain = reporter.Seconds["match/nearest"];
    double match_fancy = reporter.Seconds["match/dither+oklab"];
    if (match_plain > 0 && match_fancy > 0)
        std::printf("  matching alone: %.1f ms nearest, %.1f ms dithered in OKLab (%.2fx)\n",
                    match_plain * 1e3, match_fancy * 1e3, match_fancy / match_plain);
    benchmark::Shutdown();
    return 0;
}
