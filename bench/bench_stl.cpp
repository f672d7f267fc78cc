// The STL export of the default TIC wall at the default chord tolerance: revolving the profile
// and writing the binary text, the wall computed once beforehand.
#include <benchmark/benchmark.h>

#include "contours/tic.h"
#include "io/design_from_store.h"
#include "io/parameters.h"
#include "io/stl.h"

using namespace vantorel;

namespace {
void BM_stl_default_tic(benchmark::State& state)
{
    ScopedFreshParameters store;
    const NozzleDesign d = design_from_store(parameters());
    const TicContour tic = compute_tic(d, d.exit_Mach(), std::nullopt);
    for (auto _ : state) benchmark::DoNotOptimize(stl_binary(tic.wall.x, tic.wall.y, default_chord_tolerance_mm));
}
BENCHMARK(BM_stl_default_tic)->Unit(benchmark::kMillisecond);
}  // namespace

BENCHMARK_MAIN();
