// Whole contour constructions, drawing off.
#include <benchmark/benchmark.h>

#include "app/entries.h"
#include "contours/tic.h"
#include "contours/top_flow.h"
#include "core/console.h"
#include "io/parameters.h"
#include "moc/ideal_contour.h"
#include "performance/cf_main.h"

using namespace vantorel;

namespace {
// The argument is the value of n_lines, set once before the loop, so only the run_MoC calls are
// timed.
void BM_run_MoC(benchmark::State& state)
{
    ScopedFreshParameters store;
    parameters().set("n_lines", static_cast<int>(state.range(0)));
    // DoNotOptimize counts the result as used; without it the compiler might drop work whose
    // outcome nothing reads.
    for (auto _ : state) benchmark::DoNotOptimize(run_MoC(nullptr, std::nullopt, true));
}
// Registers three separate runs, from 40 to 320 lines, so that the growth of the time with n_lines
// can be read off.
BENCHMARK(BM_run_MoC)->Arg(40)->Arg(120)->Arg(320)->Unit(benchmark::kMillisecond);

void BM_run_TIC(benchmark::State& state)
{
    ScopedFreshParameters store;
    // Must outlive the loop: it is set up once, untimed, and its empty sink swallows the text of
    // every iteration.
    ThreadConsoleRedirect quiet([](std::string_view) {});  // its stage line is not the subject
    for (auto _ : state) benchmark::DoNotOptimize(run_TIC(nullptr, std::nullopt, std::nullopt, true));
}
BENCHMARK(BM_run_TIC)->Unit(benchmark::kMillisecond);

void BM_run_TOP_flow(benchmark::State& state)
{
    ScopedFreshParameters store;
    for (auto _ : state) benchmark::DoNotOptimize(run_TOP_flow(nullptr, true, {}));
}
BENCHMARK(BM_run_TOP_flow)->Unit(benchmark::kMillisecond);

// Argument: 1 with the laminar boundary layer.
void BM_run_Cf_TIC(benchmark::State& state)
{
    ScopedFreshParameters store;
    ThreadConsoleRedirect quiet([](std::string_view) {});
    for (auto _ : state) benchmark::DoNotOptimize(Cf::run_Cf_TIC(nullptr, state.range(0) != 0));
}
BENCHMARK(BM_run_Cf_TIC)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Reads its argument as BM_run_Cf_TIC does: Arg(0) passes false, Arg(1) passes true.
void BM_run_Cf_TOP(benchmark::State& state)
{
    ScopedFreshParameters store;
    ThreadConsoleRedirect quiet([](std::string_view) {});
    for (auto _ : state) benchmark::DoNotOptimize(Cf::run_Cf_TOP(nullptr, state.range(0) != 0));
}
BENCHMARK(BM_run_Cf_TOP)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
}  // namespace

BENCHMARK_MAIN();
