// Whole contour constructions, drawing off.
#include <benchmark/benchmark.h>

#include "core/parameters.h"
#include "contours/tic.h"
#include "core/console.h"
#include "moc/ideal_contour.h"

using namespace vantorel;

namespace {
void BM_run_MoC(benchmark::State& state)
{
    ScopedFreshParameters store;
    parameters().set("n_lines", static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(run_MoC(nullptr, std::nullopt, true));
}
BENCHMARK(BM_run_MoC)->Arg(40)->Arg(120)->Unit(benchmark::kMillisecond);

void BM_run_TIC(benchmark::State& state)
{
    ScopedFreshParameters store;
    ThreadConsoleRedirect quiet([](std::string_view) {});  // its stage line is not the subject
    for (auto _ : state) benchmark::DoNotOptimize(run_TIC(nullptr, std::nullopt, std::nullopt, true));
}
BENCHMARK(BM_run_TIC)->Unit(benchmark::kMillisecond);
}  // namespace

BENCHMARK_MAIN();
