#pragma once
// The 1-D ideal nozzle: the reference an evaluated wall is measured against. Uniform, axial,
// isentropic flow, choked at the throat, leaves through the wall's own exit area. No nozzle of
// that expansion ratio gives more thrust.
//
// Units: lengths in mm, areas in m^2, pressures in Pa, velocities in m/s, mass flow in kg/s,
// forces in N, specific impulse in s.

#include "core/isentropic.h"

namespace vantorel {

struct OneDReference {
    double Mach_exit = 0;    // the supersonic Mach number of the area ratio
    double p_exit = 0;       // Pa
    double v_exit = 0;       // m/s
    double exit_area = 0;    // epsilon A_t, m^2
    double throat_area = 0;  // m^2
    double massflow = 0;     // the choked flow rho* a* A_t, kg/s
    // At the ambient pressure: F = mdot v_e + (p_e - p_amb) A_e, C_F = F / (p0 A_t),
    // I_sp = F / (mdot g0).
    double thrust = 0, Cf = 0, Isp = 0;
    // The same in vacuum (p_amb = 0).
    double thrust_vac = 0, Cf_vac = 0, Isp_vac = 0;
};

// The 1-D ideal nozzle of expansion ratio `epsilon` (exit over throat area) with the throat
// radius `rad_throat` (mm), at the ambient pressure `p_amb` (Pa), its specific impulse with the
// standard gravity `g0`. Throws CalculationError when epsilon is not a finite number of 1 or
// more (no supersonic nozzle has it).
struct OneDNozzle {
    IdealGas gas;
    double epsilon = 0;     // exit over throat area
    double rad_throat = 0;  // mm
    double p_amb = 0;       // Pa
    double g0 = 0;          // m/s^2
};
OneDReference one_d_reference(const OneDNozzle& nozzle);

}  // namespace vantorel
