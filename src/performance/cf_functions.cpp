/*
 * Assembles thrust, its coefficient and specific impulse from single flow states, leaving the gas
 * relations and areas to the isentropic and area helpers. The longest path starts at an expansion
 * ratio: get_supersonic_Mach inverts the area relation, get_ideal_thrust_coefficient turns that
 * Mach number into an exit pressure and a coefficient, and beyond_ideal_thrust holds an evaluated
 * coefficient against it. Nothing is kept between calls.
 */
#include "performance/cf_functions.h"

#include "core/format.h"

#include <cmath>
#include <numbers>
#include <stdexcept>

#include "core/isentropic.h"

namespace vantorel {

// The isentropic relations and areas under the names the thrust formulas use.
double Cf_TIC_functions::get_ideal_gas_density(double pressure, double gas_constant, double temperature)
{
    return isentropic::ideal_gas_density(pressure, gas_constant, temperature);
}

double Cf_TIC_functions::get_Pressure_isentropic(double Ma, double gamma, double CC_P)
{
    return isentropic::pressure(Ma, gamma, CC_P);
}

double Cf_TIC_functions::get_Temperature_isentropic(double Ma, double CC_T, double gamma)
{
    return isentropic::temperature(Ma, CC_T, gamma);
}

double Cf_TIC_functions::get_Density_isentropic(double Ma, double CC_Density, double gamma)
{
    return isentropic::density(Ma, CC_Density, gamma);
}

double Cf_TIC_functions::get_Velocity_isentropic(double gamma, double R_spec, double CC_T, double mu)
{
    return isentropic::velocity_from_mach_angle(gamma, R_spec, CC_T, mu);
}

double Cf_TIC_functions::get_Area_circle(double rad) { return area::circle(rad); }

double Cf_TIC_functions::get_Area_circ_ring(double rad_big, double rad_small) { return area::ring(rad_big, rad_small); }

double Cf_TIC_functions::get_expansion_ratio(double last_y_wall, double rad_throat)
{
    const double r = last_y_wall / rad_throat;
    return r * r;
}

double Cf_TIC_functions::get_Thrust(double V_exit, double P_exit, double Area_exit, double massflow, double Env_P)
{
    // The pressure term turns negative when the exit pressure is below ambient.
    return massflow * V_exit + (P_exit - Env_P) * Area_exit;
}

double Cf_TIC_functions::get_Thrust_coefficient(double Thrust, double Area_throat, double CC_P)
{
    return Thrust / (CC_P * Area_throat);
}

double Cf_TIC_functions::get_Isp(double Thrust, double massflow, double g_0) { return Thrust / (massflow * g_0); }

double Cf_TIC_functions::get_massflow_density(double density, double velocity, double Area)
{
    return density * velocity * Area;
}

// Brackets the root by doubling the upper bound, then bisects. For epsilon = 4 and gamma = 1.4 the
// ratio at 2 is about 1.69, so the bound moves to 4 and the root, near 2.94, lies between 1 and 4.
// The doubling ends at 1024 at the latest; an epsilon below 1 converges to 1.
double Cf_TIC_functions::get_supersonic_Mach(double epsilon, double gamma)
{
    auto area_ratio = [gamma](double M) {
        return std::pow(2.0 / (gamma + 1.0) * (1.0 + 0.5 * (gamma - 1.0) * M * M),
                        0.5 * (gamma + 1.0) / (gamma - 1.0)) /
               M;
    };
    // A/A* rises monotonically with M above 1: bisection to rounding.
    double lo = 1.0, hi = 2.0;
    while (area_ratio(hi) < epsilon && hi < 1e3) hi *= 2.0;
    // The width test is relative to hi, since a fixed one could fall below the rounding of large
    // Mach numbers; the count is a backstop.
    for (int i = 0; i < 200 && hi - lo > 1e-14 * hi; ++i) {
        const double mid = 0.5 * (lo + hi);
        (area_ratio(mid) < epsilon ? lo : hi) = mid;
    }
    return 0.5 * (lo + hi);
}

double Cf_TIC_functions::get_ideal_thrust_coefficient(double gamma, double epsilon, double CC_P, double Env_P)
{
    const double g = gamma;
    const double p_e = get_Pressure_isentropic(get_supersonic_Mach(epsilon, g), g, CC_P);
    const double momentum = std::sqrt(2.0 * g * g / (g - 1.0) * std::pow(2.0 / (g + 1.0), (g + 1.0) / (g - 1.0)) *
                                      (1.0 - std::pow(p_e / CC_P, (g - 1.0) / g)));
    // Ambient pressure enters only here, weighted by epsilon, so a large expansion ratio at high
    // ambient pressure can make the result negative.
    return momentum + (p_e - Env_P) / CC_P * epsilon;
}

std::string Cf_TIC_functions::beyond_ideal_thrust(double Cf, double gamma, double epsilon, double CC_P, double Env_P)
{
    const double ideal = get_ideal_thrust_coefficient(gamma, epsilon, CC_P, Env_P);
    // With an ideal of 1.5 the margin is 0.0015: 1.501 passes, 1.502 is reported. The absolute
    // value keeps the margin positive for a negative ideal, and a NaN fails the comparison and so
    // yields a message.
    if (Cf - ideal <= 1e-3 * std::abs(ideal)) return {};
    return "The thrust coefficient " + format_real(Cf) + " lies " +
           format_real((Cf - ideal) / std::abs(ideal) * 100.0) +
           " % above that of the 1-D ideal nozzle of the same expansion ratio " + format_real(epsilon) + " (" +
           format_real(ideal) + "), which no nozzle can exceed: the evaluation does not describe this design";
}

DivergenceLoss Cf_TIC_functions::get_divergence_loss(std::span<const double> massflow, std::span<const double> velocity,
                                                     std::span<const double> theta_deg)
{
    // The loop below is bounded by massflow alone, so shorter sequences would be read past their
    // end.
    if (velocity.size() != massflow.size() || theta_deg.size() != massflow.size())
        throw std::invalid_argument("get_divergence_loss: the ring sequences differ in length");
    // Without rings both sums stay 0 and percent() gives NaN.
    DivergenceLoss loss;
    for (std::size_t i = 0; i < massflow.size(); ++i) {
        const double momentum = massflow[i] * velocity[i];
        // 1 - cos(theta) = 2 sin^2(theta / 2), without the cancellation at small angles.
        const double s = std::sin(0.5 * theta_deg[i] * std::numbers::pi / 180.0);
        // A ring with 1000 N of momentum leaving at 10 degrees loses about 15.2 N.
        loss.force += momentum * 2.0 * s * s;
        loss.ideal_momentum += momentum;
    }
    return loss;
}

}  // namespace vantorel
