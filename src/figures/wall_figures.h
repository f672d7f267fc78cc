#pragma once
// The flow along the wall and across the exit plane of a contour run, as four small plots:
// the wall Mach number and the wall static pressure against x, and the Mach number and the flow
// angle against the radius on the exit plane. The data come as plain sequences (see
// io/flow_profiles.h for how they are taken from a run's record); a result without such data
// gets a plot that says why, not an empty one.

#include <string>

#include "core/record.h"

namespace vantorel {

class Axes;

// The flow along the wall: Mach number and isentropic static pressure at each wall point.
struct WallDistributions {
    Sequence x, Mach, pressure;  // mm, -, Pa; the wall as designed, from the throat to the lip
    // A truncated ideal contour: the rest of the ideal wall, from the lip on (else empty).
    Sequence cut_off_x, cut_off_Mach, cut_off_pressure;
    std::string missing;  // why the result has no wall Mach number; empty when it has one
};

// The flow across the exit plane x = x_exit, by radius from the axis to the lip.
struct ExitProfile {
    double x_exit = 0.0;          // mm
    Sequence r, Mach, theta_deg;  // mm, -, degrees
    std::string missing;          // why the result has no exit-plane flow; empty when it has
};

// Each draws one plot into `ax` (title, axis labels with units, grid); with `missing` set, a
// note of the reason in place of the curves.
void draw_wall_Mach(Axes& ax, const WallDistributions& wall);
// In MPa when the largest pressure reaches 1 MPa, else in kPa.
void draw_wall_pressure(Axes& ax, const WallDistributions& wall);
void draw_exit_Mach(Axes& ax, const ExitProfile& exit);
void draw_exit_angle(Axes& ax, const ExitProfile& exit);

}  // namespace vantorel
