#pragma once
// The characteristic flow field inside a given wall: the TOP wall with its throat arc and
// parabola, and any wall given as a polyline of straight segments.

#include <optional>
#include <string>

#include "contours/top.h"
#include "core/design.h"
#include "core/record.h"
#include "moc/ideal_contour.h"

namespace vantorel {

struct TopFlow {
    Sequence wall_x, wall_y;                       // the TOP wall, mm
    Sequence wall_Mach, wall_theta;                // the flow at its points
    NetPoints net;                                 // every point defined and inside the nozzle, to the exit plane
    double theta_max_deg = 0, theta_exit_deg = 0;  // the angles the wall was built with
    Sequence exit_y, exit_Ma, exit_theta;          // the exit-plane crossings, from the axis to the lip
    int error_top_main = 0;                        // the wall's `Error` flag
    std::string failure;                           // why the design has no valid flow field; empty when it has one

    bool failed() const { return !failure.empty(); }
};

// Net inside the TOP wall: Sauer line and kernel, then rows whose wall point lies where the
// C+ characteristic meets the wall (the throat arc up to its end, then the parabola), to the
// exit plane. Absent arguments come from the design, the angles from the angle table when the
// design has none. Throws CalculationError when the wall folds back on itself (bad input).
TopFlow compute_top_flow(const NozzleDesign& d, const TopOverrides& given);

// Net inside the TOP wall taken as a polyline, to the exit plane: every wall point on the
// segment that the incoming characteristic meets. Throws CalculationError saying why when the
// design has no valid flow, or when a wall angle is missing.
GeneralFlowResult compute_general_flow(const NozzleDesign& d, const TopOverrides& given);

}  // namespace vantorel
