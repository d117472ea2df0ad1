// How long a whole process takes from its start to its end: korvane drawing one frame
// headless in the demo's directory, and zonedit starting headless and ending, each paired
// with a C program that only returns. Every iteration runs the pair once, the two in turn
// (which goes first alternates), so that the machine's drift falls on both; the ratio is
// taken in every pair and its median and quartiles are printed.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

extern char** environ;

namespace {

constexpr int PAIRS = 300;

// Seconds from spawning the program to having reaped it; its output goes nowhere.
double run_once(const std::vector<const char*>& argv) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<char*> args;
    for (const char* a : argv) args.push_back(const_cast<char*>(a));
    args.push_back(nullptr);
    auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ) != 0) {
        std::fprintf(stderr, "start_bench: cannot run %s\n", args[0]);
        std::exit(1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    posix_spawn_file_actions_destroy(&actions);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "start_bench: %s did not end with 0\n", args[0]);
        std::exit(1);
    }
    return seconds;
}

double quantile(std::vector<double> values, double q) {
    std::sort(values.begin(), values.end());
    return values[static_cast<size_t>(q * static_cast<double>(values.size() - 1) + 0.5)];
}

void run_pairs(benchmark::State& state, const std::vector<const char*>& program) {
    const std::vector<const char*> empty = {START_EMPTY};
    run_once(empty); // both in the page cache first
    run_once(program);
    std::vector<double> empties, times, ratios;
    for (auto _ : state) {
        double e, t;
        if (times.size() % 2 == 0) {
            e = run_once(empty);
            t = run_once(program);
        } else {
            t = run_once(program);
            e = run_once(empty);
        }
        empties.push_back(e);
        times.push_back(t);
        ratios.push_back(t / e);
        state.SetIterationTime(t);
    }
    state.counters["empty_ms"] = quantile(empties, 0.5) * 1e3;
    state.counters["ms"] = quantile(times, 0.5) * 1e3;
    state.counters["x_empty"] = quantile(ratios, 0.5);
    state.counters["x_empty_q1"] = quantile(ratios, 0.25);
    state.counters["x_empty_q3"] = quantile(ratios, 0.75);
}

void BM_KorvaneHeadlessFrame(benchmark::State& state) {
    run_pairs(state, {START_KORVANE, "--headless", "--frames", "1", "--no-config"});
}

void BM_ZoneditHeadless(benchmark::State& state) {
    run_pairs(state, {START_ZONEDIT, "--headless", "--no-config"});
}

BENCHMARK(BM_KorvaneHeadlessFrame)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(PAIRS)
    ->UseManualTime();
BENCHMARK(BM_ZoneditHeadless)->Unit(benchmark::kMillisecond)->Iterations(PAIRS)->UseManualTime();

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    // korvane reads the demo from the current directory.
    if (chdir(START_DEMO_DIR) != 0) {
        std::fprintf(stderr, "start_bench: no demo in %s\n", START_DEMO_DIR);
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
