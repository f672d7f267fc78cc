#pragma once
// Closed-form isentropic relations of a calorically perfect gas, and the gas itself at its
// chamber (stagnation) state. Everything else builds on these; they depend on nothing.
//
// One point at a time; no argument checks: values outside the physical range give inf or NaN.
// Units: pressures in Pa, temperatures in K, densities in kg/m^3, velocities in m/s, angles in
// radians.

#include <cmath>

namespace vantorel::isentropic {

// 1 + (g-1)/2 M^2: the ratio of stagnation to static temperature.
inline double stagnation_ratio(double Ma, double gamma) { return 1.0 + (gamma - 1.0) / 2.0 * Ma * Ma; }

// rho = p / (R T)
inline double ideal_gas_density(double pressure, double gas_constant, double temperature)
{
    return pressure / (gas_constant * temperature);
}
// p = p0 / (1 + (g-1)/2 M^2)^(g/(g-1))
inline double pressure(double Ma, double gamma, double p0)
{
    return p0 / std::pow(stagnation_ratio(Ma, gamma), gamma / (gamma - 1.0));
}
// T = T0 / (1 + (g-1)/2 M^2)
inline double temperature(double Ma, double T0, double gamma) { return T0 / stagnation_ratio(Ma, gamma); }
// rho = rho0 / (1 + (g-1)/2 M^2)^(1/(g-1))
inline double density(double Ma, double rho0, double gamma)
{
    return rho0 / std::pow(stagnation_ratio(Ma, gamma), 1.0 / (gamma - 1.0));
}
// V = sqrt(g R T0 / (sin^2 mu + (g-1)/2)), mu the Mach angle
inline double velocity_from_mach_angle(double gamma, double R, double T0, double mu)
{
    const double s = std::sin(mu);
    return std::sqrt(gamma * R * T0 / (s * s + (gamma - 1.0) / 2.0));
}

}  // namespace vantorel::isentropic

namespace vantorel {

// A calorically perfect gas at its chamber state: the state every isentropic point of the
// nozzle flow is related to.
struct IdealGas {
    double gamma{};  // ratio of specific heats
    double R{};      // specific gas constant, J/(kg K)
    double T0{};     // chamber total temperature, K
    double p0{};     // chamber total pressure, Pa

    double rho0() const { return isentropic::ideal_gas_density(p0, R, T0); }
    double a0_sq() const { return gamma * R * T0; }  // stagnation speed of sound squared
    double pressure(double M) const { return isentropic::pressure(M, gamma, p0); }
    double temperature(double M) const { return isentropic::temperature(M, T0, gamma); }
    double density(double M) const { return isentropic::density(M, rho0(), gamma); }
    double velocity(double M) const { return isentropic::velocity_from_mach_angle(gamma, R, T0, std::asin(1.0 / M)); }
    // Density from the speed of sound of a velocity state: rho / rho0 = (a^2 / a0^2)^(1/(gamma - 1)).
    double density_from_sound_speed(double a) const { return rho0() * std::pow(a * a / a0_sq(), 1.0 / (gamma - 1.0)); }
};

}  // namespace vantorel

namespace vantorel::area {

// Area (m^2) of the circle of radius r (mm): pi (0.001 r)^2.
inline double circle(double r_mm)
{
    const double r = 0.001 * r_mm;
    return 3.141592653589793 * r * r;
}
// Area (m^2) of the ring between the radii big and small (mm); negative when small > big.
inline double ring(double big_mm, double small_mm)
{
    const double big = 0.001 * big_mm;
    const double small = 0.001 * small_mm;
    return 3.141592653589793 * (big * big - small * small);
}

}  // namespace vantorel::area
