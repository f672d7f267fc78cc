#include "performance/exit_plane.h"

#include <cmath>
#include <numbers>
#include <vector>

#include "core/format.h"

namespace vantorel {

namespace {
using C = Cf_TIC_functions;
constexpr double kDeg = std::numbers::pi / 180.0;
}  // namespace

// The exit plane from the axis (y = 0) to the lip, given by the flow state at increasing radii:
// mass flow, momentum and pressure thrust and divergence loss by the trapezoidal rule over the
// radius (of integrands 2 pi y f(y), second order in the spacing). Nothing is rescaled.
ExitPlane integrate_exit_plane(const ExitSamples& samples, const ExitGas& gas)
{
    const std::span<const double> y = samples.y, Ma = samples.Ma, theta = samples.theta;
    const std::size_t n = y.size();
    std::vector<double> mdot(n), V(n);
    ExitPlane e;
    for (std::size_t k = 0; k < n; ++k) {
        // Trapezoidal weight of node k: 2 pi y_k (y_(k+1) - y_(k-1)) / 2, in m^2.
        const double lo = k > 0 ? y[k - 1] : y[k], hi = k + 1 < n ? y[k + 1] : y[k];
        const double w = std::numbers::pi * y[k] * (hi - lo) * 1e-6;
        const double cos_t = std::cos(theta[k] * kDeg);
        V[k] = gas.gas.velocity(Ma[k]);
        const double p = gas.gas.pressure(Ma[k]);
        mdot[k] = gas.gas.density(Ma[k]) * V[k] * cos_t * w;
        e.massflow += mdot[k];
        e.momentum += mdot[k] * V[k] * cos_t;
        e.F_pressure += (p - gas.p_amb) * w;
    }
    e.thrust = e.momentum + e.F_pressure;
    e.divergence = C::get_divergence_loss(mdot, V, theta);
    e.p_exit = n > 0 ? gas.gas.pressure(Ma[n - 1]) : 0.0;
    return e;
}

namespace {
// Above this mismatch between the mass flow through the exit plane and through the throat, in
// percent, an evaluation does not describe its design.
constexpr double kMassMismatchPercent = 2.0;
}  // namespace

// The net carries the flow through the throat (rho V pi r_t^2 on the initial value line); what
// leaves through the exit plane must be the same, and a larger mismatch means the net does not
// describe the flow. A mass flow given by the user scales the momentum thrust (the pressure term
// and the throat area in C_F stay). With `refer_to_throat` the momentum is first referred to the
// throat's mass flow (the mismatch is then only recorded); otherwise nothing else is rescaled.
ExitThrust exit_thrust(const ExitSamples& samples, const ExitGas& gas, bool refer_to_throat)
{
    ExitThrust t;
    const ExitPlane e = integrate_exit_plane(samples, gas);
    const double throat = gas.throat_massflow;
    t.mismatch = (e.massflow - throat) / throat * 100.0;
    if (!(std::abs(t.mismatch) <= kMassMismatchPercent))
        t.failure = "The mass flow through the exit plane (" + format_real(e.massflow) +
                    " kg/s) differs from the flow through the throat (" + format_real(throat) + " kg/s) by " +
                    format_real(t.mismatch) +
                    " %: the characteristic net does not describe the flow in this wall (its compression waves run "
                    "together into a shock, or the net is too coarse); a wall that turns back less, or a finer "
                    "net (n_lines), can help";
    const double scale = gas.design_massflow / (refer_to_throat ? e.massflow : throat);
    t.plane = e;
    t.plane.momentum = scale * e.momentum;
    t.plane.thrust = t.plane.momentum + e.F_pressure;
    t.plane.massflow = scale * e.massflow;
    t.plane.divergence.force *= scale;
    t.plane.divergence.ideal_momentum *= scale;
    return t;
}

// No nozzle of expansion ratio (Y / r_t)^2 gives more thrust than the 1-D ideal one: a thrust
// coefficient more than 0.1 % above it is a fault of the evaluation, not a result. The test
// takes the thrust of the nozzle's own flow (a mass flow the user gives scales the momentum
// part; that is the user's choice, not the nozzle's). Returns why, or nothing.
std::string beyond_ideal(const ExitPlane& e, double Y, const ExitGas& gas)
{
    const double momentum = (e.thrust - e.F_pressure) * gas.throat_massflow / gas.design_massflow;
    const double Cf = C::get_Thrust_coefficient(momentum + e.F_pressure, gas.throat_area(), gas.gas.p0);
    return C::beyond_ideal_thrust(Cf, gas.gas.gamma, C::get_expansion_ratio(Y, gas.rad_throat), gas.gas.p0, gas.p_amb);
}

}  // namespace vantorel
