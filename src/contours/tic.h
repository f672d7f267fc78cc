#pragma once
// The truncated ideal contour (TIC): the ideal wall cut by one truncation criterion.

#include <optional>
#include <span>

#include "core/record.h"

namespace vantorel {

class Axes;

// Computes the ideal contour for `opt_Mach` (or the store's exit Mach number), cuts its
// wall where the active criterion is met exactly (the lip, interpolated on the wall segment
// that reaches it, ends the kept wall and starts the cut-off rest) and returns the TIC
// contour record; the net is never cut. The expansion ratio refers to the throat radius. `opt_truncation` (percent
// of the ideal length) overrides the five criterion keys of the store.
Record run_TIC(Axes* ax, std::optional<double> opt_Mach, std::optional<double> opt_truncation, bool no_plot);

class plot_TIC {
public:
    // The flow-field figure "TIC Nozzle Contour": the kept wall over the net; points beyond
    // the end of the kept wall are not shown.
    using Span = std::span<const double>;
    static void plot_TIC_GE_Sauer(Axes* ax, Span wall_x, Span wall_y, Span x, Span y, Span velocity,
                                  Span temperature, Span pressure, Span density);
};

}  // namespace vantorel
