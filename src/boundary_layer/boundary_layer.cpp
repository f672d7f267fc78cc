/*
 * Moves a wall outward by its laminar displacement thickness. For each point after the first,
 * displace_wall() takes the gas state from WallFlow and the length run so far from
 * running_length(), and combines them into a Reynolds number and then a thickness. Wall lengths
 * stay in mm, while the gas state is in SI units.
 */
#include "boundary_layer/boundary_layer.h"

#include <cmath>
#include <numbers>


namespace vantorel {

namespace {
constexpr double kDeg = std::numbers::pi / 180.0;
using BLF = Boundary_Layer_displacement_functions;
}  // namespace

double BLF::get_Velocity_Mach(double Mach, double CC_T, double R_spec, double gamma)
{
    return isentropic::velocity_from_mach_angle(gamma, R_spec, CC_T, std::asin(1.0 / Mach));
}

double BLF::get_kin_viscos(double mu_0, double T_ref, double S, double T, double rho)
{
    return Sutherland{mu_0, S, T_ref}.viscosity(T) / rho;
}

// The 0.001 turns x from mm into metres, to match the velocity and viscosity.
double BLF::get_Reynolds_numb(double U_inf, double x, double kin_viscos) { return U_inf * 0.001 * x / kin_viscos; }

// At x = 100 mm and Re = 1e6 this gives 0.172 mm.
double BLF::get_delta_star(double x, double Re) { return 1.72 * x / std::sqrt(Re); }

WallFlow::WallFlow(const IdealGas& gas, const Sutherland& viscosity) : gas_(gas), viscosity_(viscosity) {}

WallFlowState WallFlow::at(double M) const
{
    const double gamma = gas_.gamma;
    const double ratio = isentropic::stagnation_ratio(M, gamma);  // T0 / T
    WallFlowState s;
    // For gamma 1.4 at Mach 2 the ratio is 1.8, so the density falls to 0.23 of its chamber value.
    s.rho = gas_.rho0() * std::pow(ratio, -1.0 / (gamma - 1.0));
    s.T = gas_.T0 / ratio;
    s.V = BLF::get_Velocity_Mach(M, gas_.T0, gas_.R, gamma);
    s.nu = viscosity_.viscosity(s.T) / s.rho;
    return s;
}

std::vector<double> running_length(std::span<const double> x, std::span<const double> y)
{
    std::vector<double> s;
    s.reserve(x.size());
    if (x.empty()) return s;
    s.push_back(0.0);
    for (std::size_t i = 1; i < x.size(); ++i)
        s.push_back(s.back() +
                    std::sqrt((x[i] - x[i - 1]) * (x[i] - x[i - 1]) + (y[i] - y[i - 1]) * (y[i] - y[i - 1])));
    return s;
}

DisplacedWall displace_wall(const NozzleDesign& d, Span x, Span y, Span Mach, Span theta)
{
    // Every wall point but the throat point moves outward along the wall normal by the local
    // displacement thickness.
    const WallFlow flow(d.gas, d.viscosity);
    const std::vector<double> s = running_length(x, y);
    DisplacedWall w;
    w.x.assign(x.begin(), x.end());
    w.y.assign(y.begin(), y.end());
    // Starts at 1 because a zero running length makes the thickness 0/0. y, Mach and theta need at
    // least as many values as x.
    for (std::size_t i = 1; i < x.size(); ++i) {
        const WallFlowState st = flow.at(Mach[i]);
        const double Re = BLF::get_Reynolds_numb(st.V, s[i], st.nu);
        const double delta = BLF::get_delta_star(s[i], Re);
        // theta is in degrees. At 30 degrees a thickness of 0.2 mm moves the point 0.1 mm back in
        // x and 0.173 mm outward.
        w.x[i] = x[i] - delta * std::sin(theta[i] * kDeg);
        w.y[i] = y[i] + delta * std::cos(theta[i] * kDeg);
    }
    return w;
}

}  // namespace vantorel
