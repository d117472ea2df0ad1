// int_sqrt takes its whole root from the processor's square root; the rule is the
// digit-by-digit method. This compares the two on all 2^32 inputs (four threads, some
// seconds; the test suite checks each side of every square, which suffices for the two
// monotone roots, tests/engine/math_test.cpp) and times both: a mismatch ends the program
// with the input and exit code 1.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "core/fixed_math.h"
#include "support/digit_by_digit_sqrt.h"

namespace {

void BM_EveryInput(benchmark::State& state) {
    constexpr int THREADS = 4;
    for (auto _ : state) {
        std::atomic<int64_t> mismatch{-1};
        std::vector<std::thread> threads;
        for (int t = 0; t < THREADS; ++t) {
            threads.emplace_back([t, &mismatch] {
                const uint64_t first = (uint64_t{1} << 32) / THREADS * static_cast<uint64_t>(t);
                const uint64_t end = (uint64_t{1} << 32) / THREADS * static_cast<uint64_t>(t + 1);
                for (uint64_t i = first; i < end; ++i) {
                    const auto n = static_cast<int32_t>(static_cast<uint32_t>(i));
                    if (int_sqrt(n) != digit_by_digit_sqrt(n)) {
                        mismatch = n;
                        return;
                    }
                }
            });
        }
        for (std::thread& thread : threads) thread.join();
        if (mismatch != -1) {
            std::fprintf(stderr, "sqrt_bench: int_sqrt (%lld) differs from the rule\n",
                         static_cast<long long>(mismatch.load()));
            std::exit(1);
        }
    }
    state.counters["inputs"] = 4294967296.0;
}

template <int32_t (*Root)(int32_t)> void BM_Root(benchmark::State& state) {
    uint32_t n = 12345;
    int64_t sum = 0;
    for (auto _ : state) {
        sum += Root(static_cast<int32_t>(n >> 1));
        n = n * 1664525u + 1013904223u;
    }
    benchmark::DoNotOptimize(sum);
}

BENCHMARK(BM_EveryInput)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_Root<int_sqrt>)->Name("BM_IntSqrt");
BENCHMARK(BM_Root<digit_by_digit_sqrt>)->Name("BM_DigitByDigit");

} // namespace

BENCHMARK_MAIN();
