#pragma once
// Closed-form isentropic relations of a calorically perfect gas and the formulas from
// which thrust, thrust coefficient and specific impulse are assembled. One point at a
// time; no argument checks: values outside the physical range give inf or NaN.
//
// Units: lengths in mm (converted to m inside the area relations), areas in m^2,
// pressures in Pa, temperatures in K, densities in kg/m^3, velocities in m/s, mass flow
// in kg/s, forces in N, specific impulse in s.

#include <span>
#include <string>
#include <vector>

namespace vantorel {

// The divergence loss of an exit flow: a ring whose flow leaves at the angle theta to the axis
// gives the axial momentum thrust mdot V cos(theta) instead of mdot V, so the loss is the
// axial-momentum deficit over the exit plane. It is a property of the flow alone and does
// not depend on the ambient pressure.
struct DivergenceLoss {
    double force = 0.0;           // F_div = sum mdot V (1 - cos theta), N
    double ideal_momentum = 0.0;  // sum mdot V: the momentum thrust of the same flow turned axial, N
    // F_div over the ideal momentum thrust, percent. For a conical source flow of half-angle
    // alpha it is (1 - cos alpha) / 2 * 100.
    double percent() const { return force / ideal_momentum * 100.0; }
};

class Cf_TIC_functions {
public:
    // rho = p / (R T)
    static double get_ideal_gas_density(double pressure, double gas_constant, double temperature);
    // p = p0 / (1 + (g-1)/2 M^2)^(g/(g-1))      (note: gamma before p0)
    static double get_Pressure_isentropic(double Ma, double gamma, double CC_P);
    // T = T0 / (1 + (g-1)/2 M^2)
    static double get_Temperature_isentropic(double Ma, double CC_T, double gamma);
    // rho = rho0 / (1 + (g-1)/2 M^2)^(1/(g-1))
    static double get_Density_isentropic(double Ma, double CC_Density, double gamma);
    // V = sqrt(g R T0 / (sin^2 mu + (g-1)/2)), mu the Mach angle in radians
    static double get_Velocity_isentropic(double gamma, double R_spec, double CC_T, double mu);
    // A = pi (0.001 r)^2, r in mm
    static double get_Area_circle(double rad);
    // A = pi ((0.001 r_big)^2 - (0.001 r_small)^2); negative when r_small > r_big
    static double get_Area_circ_ring(double rad_big, double rad_small);
    // (y_end / r_throat)^2
    static double get_expansion_ratio(double last_y_wall, double rad_throat);
    // F = mdot V + (p - p_amb) A; an area of 0 gives the momentum term alone
    static double get_Thrust(double V_exit, double P_exit, double Area_exit, double massflow, double Env_P);
    // C_F = F / (p0 A_throat)
    static double get_Thrust_coefficient(double Thrust, double Area_throat, double CC_P);
    // I_sp = F / (mdot g_0)
    static double get_Isp(double Thrust, double massflow, double g_0);
    // mdot = rho V A
    static double get_massflow_density(double density, double velocity, double Area);
    // The supersonic Mach number whose 1-D isentropic area ratio A/A* is `epsilon` (>= 1).
    static double get_supersonic_Mach(double epsilon, double gamma);
    // Thrust coefficient of the 1-D ideal nozzle of expansion ratio epsilon: uniform, axial,
    // isentropic flow choked at the throat,
    //   C_F = sqrt(2 g^2/(g-1) (2/(g+1))^((g+1)/(g-1)) (1 - (p_e/p0)^((g-1)/g))) + (p_e - p_amb)/p0 eps.
    // No nozzle of that expansion ratio exceeds it.
    static double get_ideal_thrust_coefficient(double gamma, double epsilon, double CC_P, double Env_P);
    // Why a thrust coefficient cannot be a result: more than 0.1 % above the 1-D ideal one of
    // its expansion ratio (a fault of the evaluation). Empty when it can.
    static std::string beyond_ideal_thrust(double Cf, double gamma, double epsilon, double CC_P, double Env_P);
    // Divergence loss of the rings of an exit plane, each given by its mass flow (kg/s), its
    // total speed (m/s, not its axial component) and its flow angle (degrees); the three
    // sequences have one entry per ring.
    static DivergenceLoss get_divergence_loss(std::span<const double> massflow, std::span<const double> velocity,
                                              std::span<const double> theta_deg);
};

}  // namespace vantorel
