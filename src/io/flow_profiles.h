#pragma once
// The flow along the wall and across the exit plane of a contour run, taken from the run's
// record for the wall and exit-plane plots (figures/wall_figures.h).

#include "core/isentropic.h"
#include "core/record.h"
#include "figures/wall_figures.h"

namespace vantorel {

// The wall's Mach number at each wall point that has a supersonic state (the record's
// Ma_contour or Mach_wall, as wall_table_of finds them) and its static pressure p = p0 (1 + (gamma-1)/2
// M^2)^(-gamma/(gamma-1)) of `gas`; for a TIC also the cut-off rest of the ideal wall. A result without a wall Mach
// number (a parabola without its flow field, a displaced wall, a flow that broke down) says
// why in `missing`.
WallDistributions wall_distributions_of(const Record& run, const IdealGas& gas);

// The flow across the plane of the wall's last point, from the axis to the lip.
// - A TOP flow field: its own exit-plane crossings (exit_y, exit_Ma, exit_theta).
// - The ideal contour and the TIC: their characteristic net (x, y, Ma, theta, stored line by
//   line as the kernel and the turning region build it; x_IVL gives n_lines). Every
//   right-running characteristic of the net that crosses the plane inside the nozzle gives a
//   point, interpolated linearly in x between its two net points around the plane. Behind the
//   last characteristic the flow is uniform: there the state of each point of the last
//   characteristic travels along its straight right-running characteristic to the plane.
//   The axis point comes from the net's axis points around the plane (the kernel's end beyond
//   them), the lip point from the wall's last point.
// A result without such a flow says why in `missing`.
ExitProfile exit_profile_of(const Record& run);

}  // namespace vantorel
