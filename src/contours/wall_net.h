#pragma once
// The characteristic net inside a wall that is given in advance (the TOP wall, any polyline):
// right-running rows from the wall to the axis, marched downstream from the kernel until the
// exit plane. Every row has 2n points (wall point, 2n - 2 interior points, axis point); the
// neighbour of a point is the previous row's point one place further toward the axis.
//
// The net is the flow inside the nozzle only: a row that reaches the exit plane is cut there.
// Every net point downstream of the plane depends only on points further downstream (both
// characteristics run downstream in supersonic flow), so nothing inside depends on a cut point.

#include <functional>
#include <string>
#include <vector>

#include "moc/net.h"

namespace vantorel {

// The flow state where the net crosses the exit plane.
struct ExitSample {
    double y, Ma, theta;  // mm, -, degrees
};

struct WallNetInput {
    int n_lines = 0;
    double x_exit = 0;  // exit plane, mm
    // Where the C+ characteristic of a donor meets the wall (NaN when it misses), also on the
    // wall's continuation past the exit.
    std::function<NetPoint(const KnownPoint& donor)> wall_point;
    // Wall radius at x (mm), for the check that the net stays inside.
    std::function<double(double x)> wall_radius;
    double exit_wall_angle = 0;  // degrees: the flow angle at the lip
    UnitProcessContext gas{};
};

struct WallNet {
    Net net;                       // from the placeholder on: every point defined and inside the nozzle
    std::vector<NetPoint> wall;    // the rows' wall points, then the lip state at the exit plane
    std::vector<ExitSample> exit;  // crossings of the net with the exit plane, from the axis to the lip
    std::string failure;           // why the design has no valid flow field; empty when the net is whole
};

// Marches rows after the kernel (the inner region in `kernel`, positions 0..n^2) to the exit
// plane and checks the result: every point inside x <= x_exit, 0 <= y <= wall, defined (so
// below the limit speed), and no two characteristics of one family crossing (a fold of the
// net, where the real flow has a shock). A design that fails a check gets `failure`.
WallNet march_to_exit_plane(Net kernel, const WallNetInput& in);

}  // namespace vantorel

namespace vantorel {

// Wall Mach numbers and flow angles at the points of a wall polyline, linear in x between the
// net's wall points; from the throat (x = 0, the initial value line's Mach number, axial) to the
// first wall point. Entry 0, the throat point, holds the placeholder 0.
struct WallValues {
    std::vector<double> Mach, theta;
};
WallValues wall_values_at(const std::vector<NetPoint>& wall, const std::vector<double>& polyline_x, double mach_ivl);

}  // namespace vantorel
