#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "core/isentropic.h"
#include "performance/exit_plane.h"
#include "test_support.h"

namespace vantorel {
namespace {

using test::close;

// A uniform disc of radius R at Mach M and flow angle theta, sampled at n radii from the axis.
struct Disc {
    double R = 800.0, M = 3.0, theta = 0.0;
    int n = 41;
    std::vector<double> y, Ma, t;
    Disc(double angle = 0.0) : theta(angle)
    {
        for (int k = 0; k < n; ++k) y.push_back(R * k / (n - 1)), Ma.push_back(M), t.push_back(theta);
    }
};

ExitGas gas(double throat_massflow, double design_massflow)
{
    return {IdealGas{1.2, 461.52, 3573.0, 2.06e7}, 101325.0, 261.0, throat_massflow, design_massflow};
}

TEST(ExitPlane, AUniformDiscGivesTheOneDimensionalThrustAndItsAngleTheDivergenceLoss)
{
    const ExitGas g = gas(1.0, 1.0);
    const double A = area::circle(800.0);
    for (double angle : {0.0, 10.0, 30.0}) {
        const Disc d(angle);
        const ExitPlane e = integrate_exit_plane({d.y, d.Ma, d.t}, g);
        const double c = std::cos(angle * std::numbers::pi / 180.0);
        const double rho = g.gas.density(d.M), V = g.gas.velocity(d.M), p = g.gas.pressure(d.M);
        // 2 pi y f is linear in y for a uniform state: the trapezoidal rule is exact.
        EXPECT_TRUE(close(e.massflow, rho * V * c * A, 1e-12)) << angle;
        EXPECT_TRUE(close(e.momentum, rho * V * c * A * V * c, 1e-12)) << angle;
        EXPECT_TRUE(close(e.F_pressure, (p - 101325.0) * A, 1e-12)) << angle;
        EXPECT_TRUE(close(e.divergence.percent(), (1 - c) * 100.0, 1e-12, 1e-12)) << angle;
        EXPECT_EQ(e.p_exit, p);
    }
}

TEST(ExitPlane, MassMismatchWithTheThroatRefusesAndAGivenMassFlowScalesTheMomentum)
{
    const Disc d;
    const double m = integrate_exit_plane({d.y, d.Ma, d.t}, gas(1.0, 1.0)).massflow;

    // Within 2 % of the throat's flow the plane describes the design; the momentum thrust is
    // that of the design mass flow, the pressure term stays.
    const ExitThrust ok = exit_thrust({d.y, d.Ma, d.t}, gas(m * 1.01, 2 * m * 1.01), false);
    EXPECT_TRUE(ok.failure.empty());
    EXPECT_TRUE(close(ok.mismatch, (1 / 1.01 - 1) * 100, 1e-12));
    const ExitPlane plain = integrate_exit_plane({d.y, d.Ma, d.t}, gas(m, m));
    EXPECT_TRUE(close(ok.plane.momentum, 2 * plain.momentum, 1e-12));
    EXPECT_EQ(ok.plane.F_pressure, plain.F_pressure);

    // Beyond it the evaluation says why; referred to the throat, the plane's own flow is scaled.
    const ExitThrust bad = exit_thrust({d.y, d.Ma, d.t}, gas(m * 1.05, m * 1.05), false);
    EXPECT_NE(bad.failure.find("differs from the flow through the throat"), std::string::npos);
    const ExitThrust referred = exit_thrust({d.y, d.Ma, d.t}, gas(m * 1.05, m * 1.05), true);
    EXPECT_TRUE(close(referred.plane.massflow, m * 1.05, 1e-12));
}

}  // namespace
}  // namespace vantorel
