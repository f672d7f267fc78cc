#pragma once
// 1-D isentropic nozzle relations of a calorically perfect gas, written out independently of
// the production code: the reference the physics tests compare the characteristic net with.

#include <cmath>
#include <numbers>

namespace vantorel::test {

// A/A* at Mach number M.
inline double area_ratio(double M, double g)
{
    return std::pow(2 / (g + 1) * (1 + (g - 1) / 2 * M * M), (g + 1) / (2 * (g - 1))) / M;
}

// The supersonic Mach number of area ratio `area` (A/A* rises with M above 1), by bisection.
inline double supersonic_mach(double area, double g)
{
    double lo = 1.0, hi = 50.0;
    for (int i = 0; i < 200; ++i) (area_ratio(0.5 * (lo + hi), g) < area ? lo : hi) = 0.5 * (lo + hi);
    return 0.5 * (lo + hi);
}

// Choked mass flow rho* a* pi r_t^2 (kg/s) of the default chamber (20.6 MPa, 3573 K,
// R 461.52 J/(kg K)) and throat (261 mm).
inline double choked_massflow(double g)
{
    const double T0 = 3573.0, R = 461.52, rho0 = 20600000.0 / (R * T0);
    return rho0 * std::pow(2 / (g + 1), 1 / (g - 1)) * std::sqrt(2 * g * R * T0 / (g + 1)) * std::numbers::pi * 0.261 *
           0.261;
}

// Thrust coefficient of the 1-D ideal nozzle of area ratio `area` (choked throat, uniform
// axial isentropic exit flow) at the ambient over chamber pressure pa_p0 (Sutton & Biblarz):
//   C_F = sqrt(2 g^2/(g-1) (2/(g+1))^((g+1)/(g-1)) (1 - (p_e/p0)^((g-1)/g))) + (p_e/p0 - pa/p0) eps.
inline double ideal_thrust_coefficient(double area, double g, double pa_p0)
{
    const double M = supersonic_mach(area, g);
    const double pe_p0 = std::pow(1 + (g - 1) / 2 * M * M, -g / (g - 1));
    return std::sqrt(2 * g * g / (g - 1) * std::pow(2 / (g + 1), (g + 1) / (g - 1)) *
                     (1 - std::pow(pe_p0, (g - 1) / g))) +
           (pe_p0 - pa_p0) * area;
}

// Characteristic velocity of the gas, c* = sqrt(R T0 / g) / (2/(g+1))^((g+1)/(2(g-1))), m/s.
inline double characteristic_velocity(double g, double R, double T0)
{
    return std::sqrt(R * T0 / g) / std::pow(2 / (g + 1), (g + 1) / (2 * (g - 1)));
}

}  // namespace vantorel::test
