// Unit processes: the innermost work of every characteristic net.
#include <benchmark/benchmark.h>

#include "moc/functions_moc.h"

using namespace vantorel;
using F = functions_MOC_GE_Sauer;

namespace {
// The default gas and iteration control (T0 = 3573 K, R = 461.52, gamma = 1.2, 10 loops, 1e-5).
const UnitProcessContext kCtx{3573.0, 461.52, 1.2, 10, 1e-5};

// Both points pass through DoNotOptimize on every iteration, so the compiler must assume they may
// have changed and cannot compute the result once and reuse it. They are non-const for this
// reason.
void BM_InteriorPoint(benchmark::State& state)
{
    KnownPoint p1{10.0, 200.0, 1.3, 5.0}, p2{12.0, 150.0, 1.35, 4.0};
    for (auto _ : state) {
        benchmark::DoNotOptimize(p1);
        benchmark::DoNotOptimize(p2);
        benchmark::DoNotOptimize(F::get_new_point(p1, p2, kCtx));
    }
}
// No unit is set, so times appear in the library's default, nanoseconds, which suits so short a
// call.
BENCHMARK(BM_InteriorPoint);

void BM_AxisPoint(benchmark::State& state)
{
    KnownPoint p1{10.0, 5.0, 1.4, 4.0};
    for (auto _ : state) {
        benchmark::DoNotOptimize(p1);
        benchmark::DoNotOptimize(F::get_new_point_xAxis(p1, kCtx));
    }
}
BENCHMARK(BM_AxisPoint);

// Like the axis case it starts from one known point, with two fixed lengths in place of the
// second.
void BM_ArcWallPoint(benchmark::State& state)
{
    KnownPoint p2{20.0, 240.0, 1.15, 3.0};
    for (auto _ : state) {
        benchmark::DoNotOptimize(p2);
        benchmark::DoNotOptimize(F::get_fixed_circ_arc_wallpoint(p2, 261.0, 391.5, kCtx));
    }
}
BENCHMARK(BM_ArcWallPoint);
}  // namespace

BENCHMARK_MAIN();
