#pragma once
// The truncated ideal contour (TIC): the ideal wall cut by one truncation criterion.

#include <optional>

#include "core/design.h"
#include "moc/ideal_contour.h"

namespace vantorel {

struct TicContour {
    WallPoints wall;                    // the kept wall, from the throat to the lip
    std::optional<WallPoints> cut_off;  // the rest of the ideal wall, from the lip on; none when uncut
    NetPoints net;                      // the ideal contour's whole net (the net is never cut)
    InitialValueLine ivl;
    double theta_max = 0;
    double last_kernel_x = 0;
};

// Computes the ideal contour for Mach_exit, cuts its wall where the active criterion of the
// design's truncation is met exactly (the lip, interpolated on the wall segment that reaches
// it, ends the kept wall and starts the cut-off rest). `opt_truncation` (percent of the ideal
// length) overrides the design's criteria. Throws CalculationError when no criterion or more
// than one that cannot be combined is set, or when the criterion cannot be met.
TicContour compute_tic(const NozzleDesign& d, double Mach_exit, std::optional<double> opt_truncation);

}  // namespace vantorel
