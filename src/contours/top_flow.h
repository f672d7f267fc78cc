#pragma once
// The characteristic flow field inside a given wall: the TOP wall with its throat arc and
// parabola, and any wall given as a polyline of straight segments.

#include <optional>

#include "core/record.h"

namespace vantorel {

class Axes;

// Net inside the TOP wall: Sauer line and kernel, then rows whose wall point lies where the
// C+ characteristic meets the wall (the throat arc up to its end, then the parabola), to the
// exit plane. Absent angles come from the store, and from the angle table when the store holds
// no value. Returns the TOP flow record: the wall, the wall values at its points, the net (every
// point defined and inside the nozzle), the angles used and the exit-plane crossings
// (`exit_y`, `exit_Ma`, `exit_theta`, from the axis to the lip). When the design has no valid
// flow it returns the failure form: the three flags, all true, and `failure_reason`. Throws
// CalculationError when the wall folds back on itself (bad input).
Record run_TOP_flow(Axes* ax, bool no_plot, bool no_print, std::optional<double> Mach_exit,
                    std::optional<double> theta_max_deg, std::optional<double> theta_exit_deg);

// Net inside the TOP wall taken as a polyline, to the exit plane: every wall point on the
// segment that the incoming characteristic meets. Returns the nine sequences of the general
// flow (wall values at the polyline points); throws CalculationError saying why when the design
// has no valid flow.
GeneralFlowResult run_Gen_Con_flow(Axes* ax, bool no_plot, bool no_print, std::optional<double> Mach_exit,
                                   std::optional<double> theta_max_deg, std::optional<double> theta_exit_deg);

}  // namespace vantorel
