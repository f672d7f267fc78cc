// The design searches at their defaults (TIC: 3 levels of 7 x 7 designs; TOP: 3 of 7^3),
// on one thread and on all cores, and the TOP search with re-centring on the grid's edge.
// Argument: number of evaluating threads (0 = all cores).
#include <benchmark/benchmark.h>

#include "app/entries.h"
#include "core/console.h"
#include "io/parameters.h"
#include "optimization/optimization.h"

using namespace vantorel;

namespace {
void search(benchmark::State& state, const char* method, bool recentre = false)
{
    ScopedFreshParameters store;
    parameters().set(method, 1);
    parameters().set("opt_recentre_on_edge", recentre);
    set_optimization_threads(static_cast<int>(state.range(0)));
    ThreadConsoleRedirect quiet([](std::string_view) {});
    for (auto _ : state) benchmark::DoNotOptimize(main_opt());
    set_optimization_threads(0);
}
void BM_optimize_TIC(benchmark::State& state) { search(state, "optimize_TIC"); }
void BM_optimize_TOP(benchmark::State& state) { search(state, "optimize_TOP"); }
BENCHMARK(BM_optimize_TIC)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(3);
void BM_optimize_TOP_recentred(benchmark::State& state) { search(state, "optimize_TOP", true); }
BENCHMARK(BM_optimize_TOP)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_optimize_TOP_recentred)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(1);
}  // namespace

BENCHMARK_MAIN();
