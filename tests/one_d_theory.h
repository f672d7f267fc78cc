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

}  // namespace vantorel::test
