#pragma once
// The results table of a run: what an engineer reads first about a nozzle (expansion ratio,
// length against the 15° cone, exit radius, wall angles, thrust coefficient and specific
// impulse at ambient pressure and in vacuum, thrust, losses, c*, and how far the numbers may
// still move with the resolution).

#include <vector>

#include "core/record.h"
#include "io/result_table.h"

namespace vantorel {

// The table of a run's record, for the design and method the store holds (call it right after
// the run, with the store as the run read it). A performance record gives its own figures; a
// TIC or TOP contour is evaluated once more, without drawing, for them (with the friction loss
// when the boundary layer is included); the ideal contour's exit flow is uniform and parallel at
// the design Mach number, so its figures are the 1-D ones. Figures that cannot be had (a TOP
// flow that breaks down) are rows without a value. When a propellant filled the store's gas
// keys, a last row gives its O/F and names the pair and the gamma model.
std::vector<ResultRow> result_rows_of_run(const Record& run_record);

}  // namespace vantorel
