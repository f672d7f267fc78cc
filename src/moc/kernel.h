#pragma once
// The kernel of the characteristic net: the region between the Sauer initial value line,
// the throat arc and the axis, built row by row until the axis reaches the design exit
// Mach number.
//
// Layout (n = n_lines, N = n^2), positions from 1:
//   inner region  rows r = 1..n of 2r - 1 points at (r-1)^2 + 1 .. r^2; each row is a
//                 right-running characteristic ending on the axis at r^2;
//   middle region rows p = 1, 2, ... of 2n points at N + 2n(p-1) + m, m = 1..2n; (p, 1)
//                 lies on the throat arc, (p, 2n) on the axis.

#include <vector>

#include "moc/net.h"

namespace vantorel {

struct InitialValueLine {
    std::vector<double> x, y, theta, Ma;  // n points from the wall (y = rad_throat) toward the axis
};

// The Sauer line of the design's net and throat.
InitialValueLine make_initial_value_line(const NozzleDesign& d);

struct KernelInput {
    int n_lines;
    double rad_throat, rad_arc;  // mm
    double Mach_exit;            // design exit Mach number: the kernel ends when the axis reaches it
    UnitProcessContext gas;
};

struct Kernel {
    Net net;  // placeholder, inner and middle region
    int n_lines = 0;
    int middle_rows = 0;
    double theta_max = 0.0;  // flow angle at the last arc wall point, degrees

    std::size_t inner_points() const { return static_cast<std::size_t>(n_lines) * n_lines; }
    // Position of middle-row point (p, m), both from 1.
    std::size_t middle(int p, int m) const
    {
        return inner_points() + static_cast<std::size_t>(2 * n_lines) * static_cast<std::size_t>(p - 1) +
               static_cast<std::size_t>(m);
    }
};

// Interior and axis points of a net line whose first (wall) point is at position b: points
// b+1 .. b+2n-2 from the previous point and the neighbour 2n-1 positions back (the point next
// to the axis with the one-after-axis process), then the axis point b+2n-1 with y and flow
// angle exactly 0. The net must hold position b+2n-1.
void continue_line(Net& net, std::size_t b, int n_lines, const UnitProcessContext& gas);

// The design's Sauer line and the inner region built from it: the common start of the flow
// fields inside a given wall. Room is reserved for `extra_points` more.
Net inner_kernel_net(const NozzleDesign& d, std::size_t extra_points);

// Inner region only (positions 0..N), from the initial value line.
void build_inner_region(const InitialValueLine& ivl, const KernelInput& in, Net& net);

// Inner and middle region. The last middle row is the right-running characteristic that
// reaches the axis exactly at the design exit Mach number (to 1e-10): it starts on the throat
// arc between the arc points of the regular rows around it. Throws CalculationError("Please increase resolution
// (n_lines) in parameters") when a left-running characteristic no longer reaches the throat arc, and a CalculationError
// saying why when the axis Mach number becomes undefined or cannot reach the exit Mach number.
Kernel build_kernel(const InitialValueLine& ivl, const KernelInput& in);

// Replaces middle row p, the first whose axis Mach number is not below the design exit Mach
// number, by the row that reaches it exactly.
void end_at_exit_mach(Kernel& k, const InitialValueLine& ivl, const KernelInput& in, int p);

}  // namespace vantorel
