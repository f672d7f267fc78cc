#pragma once
// The truncated ideal contour (TIC): the ideal wall cut by one truncation criterion.

#include <optional>

#include "core/record.h"

namespace vantorel {

class Axes;

// Computes the ideal contour for `opt_Mach` (or the store's exit Mach number), cuts its
// wall at the first point that meets the active criterion (that point starts the cut-off
// rest) and returns the TIC contour record; the net is never cut. `opt_truncation` (percent
// of the ideal length) overrides the five criterion keys of the store.
Record run_TIC(Axes* ax, std::optional<double> opt_Mach, std::optional<double> opt_truncation, bool no_plot);

}  // namespace vantorel
