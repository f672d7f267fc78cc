#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "moc/kernel.h"
#include "one_d_theory.h"

namespace vantorel {
namespace {

// The conical source flow: steady radial flow out of an apex at the origin. At the distance
// r from the apex the stream tubes have grown with r^2, so the Mach number is the supersonic
// root of A/A*(M) = (r / r*)^2; the flow angle is the polar angle atan2(y, x). The flow is
// isentropic, irrotational and axisymmetric, so it solves exactly the equations the unit
// processes discretise, and a net started from exact data on an arc about the apex must
// converge to it.
constexpr double kT0 = 3573.0, kR = 461.52, kGamma = 1.2;
constexpr double kRadToDeg = 180.0 / std::numbers::pi;

struct SourceFlow {
    double r0 = 100.0;            // mm, radius of the arc that carries the initial data
    double mach0 = 2.0;           // Mach number on that arc
    double arc_angle_deg = 15.0;  // the arc runs from the axis to this polar angle
    double r_star = r0 / std::sqrt(test::area_ratio(mach0, kGamma));

    double mach(double x, double y) const
    {
        const double r = std::hypot(x, y) / r_star;
        return test::supersonic_mach(r * r, kGamma);
    }
    double angle_deg(double x, double y) const { return std::atan2(y, x) * kRadToDeg; }

    // n points of the arc from its outer end toward the axis, the radii placed as for the
    // Sauer line (equal steps down to one step above the axis), each with its exact state.
    InitialValueLine arc_line(int n) const
    {
        InitialValueLine ivl;
        ivl.y = functions_MOC_GE_Sauer::distribute_y_on_IVL(n, r0 * std::sin(arc_angle_deg / kRadToDeg));
        for (const double y : ivl.y) {
            const double x = std::sqrt(r0 * r0 - y * y);
            ivl.x.push_back(x);
            ivl.theta.push_back(angle_deg(x, y));
            ivl.Ma.push_back(mach0);
        }
        return ivl;
    }
};

// Largest deviations of the net from the exact flow, each point against the exact state at
// its own position: over the whole inner region, and over the part whose domain of
// dependence does not reach the axis (point m < r of row r), where only the interior-point
// process acts.
struct NetErrors {
    double mach = 0.0, angle = 0.0;  // all points, axis points included
    double mach_axis_free = 0.0, angle_axis_free = 0.0;
};

NetErrors inner_region_errors(const SourceFlow& flow, int n)
{
    // Only the line count and the gas act in the inner region; the iteration control is the
    // store's default (up to 9 corrector passes).
    const KernelInput in{n, 0.0, 0.0, 0.0, UnitProcessContext{kT0, kR, kGamma, 10, 1e-5}};
    Net net;
    build_inner_region(flow.arc_line(n), in, net);

    NetErrors e;
    for (int r = 1; r <= n; ++r) {
        for (int m = 1; m <= 2 * r - 1; ++m) {
            const std::size_t i = static_cast<std::size_t>((r - 1) * (r - 1) + m);
            const double mach_error = std::abs(net.Ma[i] - flow.mach(net.x[i], net.y[i]));
            const double angle_error = std::abs(net.theta[i] - flow.angle_deg(net.x[i], net.y[i]));
            e.mach = std::max(e.mach, mach_error);
            e.angle = std::max(e.angle, angle_error);
            if (m < r) {
                e.mach_axis_free = std::max(e.mach_axis_free, mach_error);
                e.angle_axis_free = std::max(e.angle_axis_free, angle_error);
            }
        }
    }
    return e;
}

TEST(SourceFlow, InnerRegionConvergesAtSecondOrderToTheExactFlow)
{
    // The unit processes are a modified-Euler predictor-corrector: second order, so each
    // doubling of the initial points should divide the largest error by 4. The bound 3.5
    // leaves room for the higher-order terms on these coarse nets. Measured factors for
    // 10 -> 20 -> 40 -> 80 points: Mach over all points 3.60, 3.55, 3.55 and flow angle
    // 4.28, 4.19, 4.10 (both set by the points next to the axis, whose error grows like
    // h^2 ln(1/h) because the source term a^2 v / y is formed from v and y averaged
    // separately); away from the axis Mach 3.99, 4.00, 4.00 and angle 3.58, 3.79, 3.89.
    const SourceFlow flow;
    const int points[] = {10, 20, 40, 80};
    NetErrors previous = inner_region_errors(flow, points[0]);
    for (int k = 1; k < 4; ++k) {
        const NetErrors now = inner_region_errors(flow, points[k]);
        const struct {
            const char* what;
            double before, after;
        } series[] = {
            {"Mach number", previous.mach, now.mach},
            {"flow angle", previous.angle, now.angle},
            {"Mach number away from the axis", previous.mach_axis_free, now.mach_axis_free},
            {"flow angle away from the axis", previous.angle_axis_free, now.angle_axis_free},
        };
        for (const auto& s : series)
            EXPECT_GE(s.before / s.after, 3.5) << s.what << ", " << points[k - 1] << " -> " << points[k]
                                               << " points: " << s.before << " -> " << s.after;
        previous = now;
    }
}

}  // namespace
}  // namespace vantorel
