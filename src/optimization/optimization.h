#pragma once
// The design search: grid searches with successive refinement for the contour of highest
// thrust coefficient, over exit Mach number and truncation (TIC) or exit Mach number and the
// parabola's two wall angles (TOP).
//
// Designs are evaluated ahead of the search order on several threads and then taken in
// exactly the order of the one-thread search: console lines, progress calls, figures,
// rejections and the optimum are those of the one-thread search, line by line.

#include <functional>
#include <optional>

#include "core/record.h"

namespace vantorel {

class Axes;

// Called twice per evaluated design; false asks the search to stop (no record is returned).
using ProgressCallback = std::function<bool()>;

// Runs the TIC search when the store's optimize_TIC is set, then the TOP search when
// optimize_TOP is set; returns the record of the last one, or nothing (neither set, or the
// last one cancelled).
std::optional<Record> main_opt(Axes* ax_geom = nullptr, Axes* ax_cf = nullptr, const ProgressCallback& callback = {});

std::optional<Record> run_optimize_TIC(Axes* ax, Axes* ax_cf, const ProgressCallback& callback);
std::optional<Record> run_optimize_TOP(Axes* ax, Axes* ax_cf, const ProgressCallback& callback);

// Threads that evaluate designs ahead: the environment's VANTOREL_THREADS, else all cores; at most
// 4 per core and 256 (more only crowd the pool).
// 1 evaluates each design when the search reaches it.
int optimization_threads();
void set_optimization_threads(int threads);  // 0 restores the default

}  // namespace vantorel
