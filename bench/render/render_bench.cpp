// The renderer against its limit. Two walks: the demo along the frame corpus's tour, and
// the renderer tests' scene (a covered hall, an opening, a courtyard with sky, a pillar,
// a two-sided grille, figures, a fading wall and a moving floor) around a loop. Each
// frame's runs of the pixel loops are recorded once; the fill-rate baseline replays them
// in the fastest form the machine allows (baseline.cpp) and so does the renderer's pixel
// work, exactly, with none of its traversal. Every round draws the whole walk with the
// renderer and with the baseline, the two in turn (which goes first alternates), so that
// drift of the machine falls on both; the ratio of the two is taken in every round and
// its median, lowest and highest are printed.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

#include "baseline.h"
#include "smooth.h"
#include "walks.h"

namespace {

constexpr int ROUNDS = 21;

// Processor time of this thread: steadier than the wall clock on a busy machine.
double cpu_ns() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e9 + static_cast<double>(t.tv_nsec);
}

// A round is timed as a whole (the thread's clock costs some hundred nanoseconds a
// reading); the renderer's includes putting back each frame's world, which a round of
// the putting back alone then takes away again.
double renderer_round(const Walk& walk) {
    double start = cpu_ns();
    for (size_t f = 0; f < walk.Frames.size(); ++f) {
        walk_restore(walk, f);
        walk_draw(walk);
    }
    double drawn = cpu_ns();
    for (size_t f = 0; f < walk.Frames.size(); ++f) {
        walk_restore(walk, f);
        benchmark::ClobberMemory();
    }
    double restored = cpu_ns();
    return (drawn - start) - (restored - drawn);
}

double baseline_round(const Walk& walk) {
    double start = cpu_ns();
    for (size_t f = 0; f < walk.Frames.size(); ++f) walk_baseline(walk, f);
    return cpu_ns() - start;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// One iteration is one round: the whole walk by the renderer and by the baseline. The
// time reported is the renderer's per frame.
void run_walk(benchmark::State& state, Walk& walk) {
    walk_install(walk);
    std::vector<double> renderer, baseline, ratio;
    for (auto _ : state) {
        double r, b;
        if (renderer.size() % 2 == 0) {
            r = renderer_round(walk);
            b = baseline_round(walk);
        } else {
            b = baseline_round(walk);
            r = renderer_round(walk);
        }
        benchmark::ClobberMemory();
        renderer.push_back(r);
        baseline.push_back(b);
        ratio.push_back(r / b);
        state.SetIterationTime(r / 1e9 / static_cast<double>(walk.Frames.size()));
    }
    const double frames = static_cast<double>(walk.Frames.size());
    const double pixels = static_cast<double>(walk.DrawnPixels);
    const double baseline_pixels = static_cast<double>(walk.ColumnPixels + walk.SpanPixels);
    state.counters["frames/s"] = 1e9 * frames / median(renderer);
    state.counters["ns/px"] = median(renderer) / pixels;
    state.counters["base_ns/px"] = median(baseline) / baseline_pixels;
    state.counters["px/frame"] = pixels / frames;
    state.counters["columns/frame"] = static_cast<double>(walk.Columns.size()) / frames;
    state.counters["spans/frame"] = static_cast<double>(walk.Spans.size()) / frames;
    // What the renderer does beyond the pixel work: its time over the baseline's, a frame
    // and a run of the pixel loops (column runs and spans).
    std::vector<double> over(renderer.size());
    for (size_t i = 0; i < over.size(); ++i) over[i] = renderer[i] - baseline[i];
    const double runs = static_cast<double>(walk.Columns.size() + walk.Spans.size());
    state.counters["over_base_us"] = median(over) / frames / 1000;
    state.counters["over_base_ns/run"] = median(over) / runs;
    state.counters["x_base"] = median(ratio);
    state.counters["x_base_lo"] = *std::min_element(ratio.begin(), ratio.end());
    state.counters["x_base_hi"] = *std::max_element(ratio.begin(), ratio.end());
    if (walk.DrawnPixels != walk.ColumnPixels + walk.SpanPixels)
        state.counters["px_not_in_base"] = pixels - baseline_pixels;
}

void BM_DemoWalk(benchmark::State& state) {
    run_walk(state, demo_walk());
}

// The tour at 4x (1280 x 800).
void BM_DemoWalk4x(benchmark::State& state) {
    run_walk(state, demo_walk(4));
}

void BM_SceneWalk(benchmark::State& state) {
    run_walk(state, scene_walk());
}

// What a record costs in the columns it covers: the room with 90 posts in view, each a
// few pixels tall and a few columns wide, against the room alone, the two walks in turn;
// the difference in time over the columns the posts cover (a record in a column, with
// its share of what a record costs once a frame: projection, lists).
void BM_PostsPerRecordColumn(benchmark::State& state) {
    Walk& room = posts_walk(0);
    Walk& posts = posts_walk(12);
    const double frames = static_cast<double>(room.Frames.size());
    const double columns = static_cast<double>(posts.RecordColumns - room.RecordColumns);
    std::vector<double> per_column;
    double room_ns = 0;
    for (auto _ : state) {
        walk_install(room);
        double r = renderer_round(room);
        walk_install(posts);
        double p = renderer_round(posts);
        per_column.push_back((p - r) / columns);
        room_ns += r;
        state.SetIterationTime(p / 1e9 / frames);
    }
    state.counters["room_us"] = room_ns / static_cast<double>(per_column.size()) / frames / 1000;
    state.counters["record_columns"] = columns / frames;
    state.counters["ns/record_column"] = median(per_column);
    state.counters["ns/record_column_lo"] = *std::min_element(per_column.begin(), per_column.end());
    state.counters["ns/record_column_hi"] = *std::max_element(per_column.begin(), per_column.end());
}

// Smooth motion on the scene's walk: every frame of a step, then the three pictures
// between it and the next (--smooth 4), drawn from the interpolated view. The two costs
// side by side, per frame and per picture, in processor time of this thread: a picture
// runs the same renderer without the world's animation and the collision, and should
// cost no more.
void BM_SmoothWalk(benchmark::State& state) {
    Walk& walk = scene_walk();
    walk_install(walk);
    constexpr int32_t PICTURES = 4;
    size_t f = 0;
    double frame_cpu = 0, picture_cpu = 0;
    int64_t pictures = 0;
    walk_restore(walk, f++);
    walk_draw(walk);
    smooth_keep_step();
    for (auto _ : state) {
        walk_restore(walk, f % walk.Frames.size());
        ++f;
        double t0 = cpu_ns();
        walk_draw(walk);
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

BENCHMARK(BM_DemoWalk)->Unit(benchmark::kMicrosecond)->Iterations(ROUNDS)->UseManualTime();
BENCHMARK(BM_DemoWalk4x)->Unit(benchmark::kMicrosecond)->Iterations(ROUNDS)->UseManualTime();
BENCHMARK(BM_SceneWalk)->Unit(benchmark::kMicrosecond)->Iterations(ROUNDS)->UseManualTime();
BENCHMARK(BM_PostsPerRecordColumn)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(ROUNDS)
    ->UseManualTime();
BENCHMARK(BM_SmoothWalk)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(3000)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    // The baseline's span loop is chosen on the spans of the two main walks; the other
    // walks are recorded when their benchmark first asks for them, before it is timed.
    const Walk& scene = scene_walk();
    const Walk& demo = demo_walk();
    walk_install(demo);
    std::vector<DrawnSpan> spans = demo.Spans;
    spans.insert(spans.end(), scene.Spans.begin(), scene.Spans.end());
    std::printf("Fill-rate baseline's spans: %s (the fastest form here)\n",
                baseline_choose_span_form(Pix, spans.data(), spans.size()));
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
