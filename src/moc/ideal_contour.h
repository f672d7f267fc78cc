#pragma once
// The ideal contour: the full-length wall that turns the flow expanded at the throat into a
// uniform axial jet at the design exit Mach number.

#include <optional>

#include "core/record.h"

namespace vantorel {

class Axes;

// Builds the kernel, the turning region up to the last characteristic and the wall by mass
// balance, and returns the ideal-contour record. `Mach` overrides the design exit Mach
// number (else the store's Mach_exit, or the pressure expansion when that is 0). With
// `no_plot` false it prints the four mass-flow lines and draws the flow-field figure into
// `ax` (or into a figure of its own when `ax` is null).
Record run_MoC(Axes* ax, std::optional<double> Mach, bool no_plot);

}  // namespace vantorel
