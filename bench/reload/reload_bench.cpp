// Live reload of the demo zone (its zone file, 15 textures and the palette): the whole
// reload between two steps (reading above the old world, the move into its place, the
// addresses, the player seated, the watch made again) beside what a start takes to read
// the same zone into an empty heap; and a step's look at files that have not changed.
#include <benchmark/benchmark.h>

#include <string>

#include "engine.h"
#include "fixture.h"
#include "live_reload.h"
#include "platform/file_watch.h"
#include "platform/platform.h"
#include "render/render.h"
#include "world/world.h"

namespace {

const std::string Zone = std::string(RELOAD_BENCH_DEMO) + "/KORVANE.ZON";

void machine() {
    static bool open = false;
    if (!open) render_test_setup();
    open = true;
}

// A start with --watch: the renderer's buffers, then the world.
void start(bool watch) {
    heap_init();
    render_allocate_buffers();
    Setup = EngineSetup{};
    Setup.Watch = watch;
    Setup.ZoneFile = Zone.c_str();
    if (watch) live_reload_begin();
    read_zone_file(Setup.ZoneFile);
    render_setup_records();
    if (watch) live_reload_loaded();
}

// The reading of a start, alone: an empty heap each time.
void BM_StartReadsTheDemo(benchmark::State& state) {
    machine();
    for (auto _ : state) {
        state.PauseTiming();
        heap_init();
        render_allocate_buffers();
        state.ResumeTiming();
        read_zone_file(Zone.c_str());
        benchmark::DoNotOptimize(Walls);
    }
}
BENCHMARK(BM_StartReadsTheDemo)->Unit(benchmark::kMicrosecond);

// A reload of the same files, as after a save.
void BM_ReloadOfTheDemo(benchmark::State& state) {
    machine();
    start(true);
    for (auto _ : state) {
        if (!live_reload_now()) state.SkipWithError("refused");
        benchmark::DoNotOptimize(Walls);
    }
    state.counters["heap_free_kb"] = HeapFree / 1024.0;
}
BENCHMARK(BM_ReloadOfTheDemo)->Unit(benchmark::kMicrosecond);

// A step with nothing changed: one look at the files.
void BM_QuietStep(benchmark::State& state) {
    machine();
    start(true);
    state.SetLabel(watch_by_events() ? "inotify" : "comparing");
    for (auto _ : state) live_reload_between_steps();
}
BENCHMARK(BM_QuietStep)->Unit(benchmark::kNanosecond);

// The same through comparisons of stat, each step (no interval between looks).
void BM_QuietStepComparing(benchmark::State& state) {
    machine();
    start(true);
    watch_open(true, 0);
    live_reload_loaded();
    for (auto _ : state) live_reload_between_steps();
}
BENCHMARK(BM_QuietStepComparing)->Unit(benchmark::kNanosecond);

} // namespace

BENCHMARK_MAIN();
