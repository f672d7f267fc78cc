#include "performance/cf_functions.h"

#include "core/format.h"

#include <cmath>
#include <numbers>
#include <stdexcept>

#include "core/parameters.h"

namespace vantorel {

namespace {
// 1 + (g-1)/2 M^2: the ratio of stagnation to static temperature.
inline double stagnation_ratio(double Ma, double gamma) { return 1.0 + (gamma - 1.0) / 2.0 * Ma * Ma; }
}  // namespace

double Cf_TIC_functions::get_ideal_gas_density(double pressure, double gas_constant, double temperature)
{
    return pressure / (gas_constant * temperature);
}

double Cf_TIC_functions::get_Pressure_isentropic(double Ma, double gamma, double CC_P)
{
    return CC_P / std::pow(stagnation_ratio(Ma, gamma), gamma / (gamma - 1.0));
}

double Cf_TIC_functions::get_Temperature_isentropic(double Ma, double CC_T, double gamma)
{
    return CC_T / stagnation_ratio(Ma, gamma);
}

double Cf_TIC_functions::get_Density_isentropic(double Ma, double CC_Density, double gamma)
{
    return CC_Density / std::pow(stagnation_ratio(Ma, gamma), 1.0 / (gamma - 1.0));
}

double Cf_TIC_functions::get_Velocity_isentropic(double gamma, double R_spec, double CC_T, double mu)
{
    const double s = std::sin(mu);
    return std::sqrt(gamma * R_spec * CC_T / (s * s + (gamma - 1.0) / 2.0));
}

double Cf_TIC_functions::get_Area_circle(double rad)
{
    const double r = 0.001 * rad;
    return std::numbers::pi * r * r;
}

double Cf_TIC_functions::get_Area_circ_ring(double rad_big, double rad_small)
{
    const double big = 0.001 * rad_big;
    const double small = 0.001 * rad_small;
    return std::numbers::pi * (big * big - small * small);
}

double Cf_TIC_functions::get_expansion_ratio(double last_y_wall, double rad_throat)
{
    const double r = last_y_wall / rad_throat;
    return r * r;
}

double Cf_TIC_functions::get_Thrust(double V_exit, double P_exit, double Area_exit, double massflow, double Env_P)
{
    return massflow * V_exit + (P_exit - Env_P) * Area_exit;
}

double Cf_TIC_functions::get_Thrust_coefficient(double Thrust, double Area_throat, double CC_P)
{
    return Thrust / (CC_P * Area_throat);
}

double Cf_TIC_functions::get_Isp(double Thrust, double massflow)
{
    return Thrust / (massflow * parameters().get_real("g_0"));
}

double Cf_TIC_functions::get_massflow_density(double density, double velocity, double Area)
{
    return density * velocity * Area;
}

double Cf_TIC_functions::get_supersonic_Mach(double epsilon, double gamma)
{
    auto area_ratio = [gamma](double M) {
        return std::pow(2.0 / (gamma + 1.0) * (1.0 + 0.5 * (gamma - 1.0) * M * M), 0.5 * (gamma + 1.0) / (gamma - 1.0)) /
               M;
    };
    // A/A* rises monotonically with M above 1: bisection to rounding.
    double lo = 1.0, hi = 2.0;
    while (area_ratio(hi) < epsilon && hi < 1e3) hi *= 2.0;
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
    return momentum + (p_e - Env_P) / CC_P * epsilon;
}

std::string Cf_TIC_functions::beyond_ideal_thrust(double Cf, double gamma, double epsilon, double CC_P, double Env_P)
{
    const double ideal = get_ideal_thrust_coefficient(gamma, epsilon, CC_P, Env_P);
    if (Cf - ideal <= 1e-3 * std::abs(ideal)) return {};
    return "The thrust coefficient " + format_real(Cf) + " lies " + format_real((Cf - ideal) / std::abs(ideal) * 100.0) +
           " % above that of the 1-D ideal nozzle of the same expansion ratio " + format_real(epsilon) + " (" +
           format_real(ideal) + "), which no nozzle can exceed: the evaluation does not describe this design";
}

DivergenceLoss Cf_TIC_functions::get_divergence_loss(std::span<const double> massflow,
                                                     std::span<const double> velocity,
                                                     std::span<const double> theta_deg)
{
    if (velocity.size() != massflow.size() || theta_deg.size() != massflow.size())
        throw std::invalid_argument("get_divergence_loss: the ring sequences differ in length");
    DivergenceLoss loss;
    for (std::size_t i = 0; i < massflow.size(); ++i) {
        const double momentum = massflow[i] * velocity[i];
        // 1 - cos(theta) = 2 sin^2(theta / 2), without the cancellation at small angles.
        const double s = std::sin(0.5 * theta_deg[i] * std::numbers::pi / 180.0);
        loss.force += momentum * 2.0 * s * s;
        loss.ideal_momentum += momentum;
    }
    return loss;
}

NetStateQuantities isentropic_net_state(std::span<const double> Ma, double CC_T, double CC_P, double gamma,
                                        double R_spec)
{
    const Parameters& store = parameters();
    const double rho0 = Cf_TIC_functions::get_ideal_gas_density(CC_P, R_spec, CC_T);
    NetStateQuantities q;
    auto fill = [&Ma](std::vector<double>& out, auto of) {
        out.reserve(Ma.size());
        for (const double M : Ma) out.push_back(of(M));
    };
    if (store.get_bool("show_temp"))
        fill(q.temperature, [&](double M) { return Cf_TIC_functions::get_Temperature_isentropic(M, CC_T, gamma); });
    if (store.get_bool("show_pressure"))
        fill(q.pressure, [&](double M) { return Cf_TIC_functions::get_Pressure_isentropic(M, gamma, CC_P); });
    if (store.get_bool("show_density"))
        fill(q.density, [&](double M) { return Cf_TIC_functions::get_Density_isentropic(M, rho0, gamma); });
    return q;
}

}  // namespace vantorel
