#pragma once
// One nozzle design as the calculations see it: a plain value, read from the parameter store
// once (io/design_from_store) and handed down. A calculation's signature shows everything its
// result depends on; a running search works on its own copy, whatever the window writes.
//
// Units: lengths in mm, pressures in Pa, temperatures in K, angles in degrees. The defaults
// live in the parameter table only; a value built here by hand starts from zeros.

#include <optional>

#include "core/isentropic.h"

namespace vantorel {

// The throat: its radius and the radius of the circular arc that starts the divergent wall.
struct Throat {
    double radius{};      // rad_throat
    double arc_radius{};  // rad_arc
};

// The characteristic net: how many characteristics start on the Sauer line, where that line
// lies and how fast the flow crosses it, and how the unit processes iterate.
struct MocGrid {
    int n_lines{};
    double delta{};      // 0 for planar, 1 for axisymmetric flow in the Sauer relation
    double Mach_IVL{};   // Mach number on the initial value line
    int loop_numb{};     // at most loop_numb - 1 corrector passes follow the predictor
    double tolerance{};  // relative change that ends the passes (Error_tolerance)
};

// The truncation criteria of a TIC: a criterion is set when it is non-zero.
struct Truncation {
    double max_length{};          // mm
    double max_length_percent{};  // percent of the ideal contour's length
    double ER{};                  // exit over throat area
    double max_width{};           // exit radius, mm
    double exit_angle{};          // wall angle at the lip, degrees
};

// The parabola of a TOP: its wall angles (none: from the angle table at the expansion ratio)
// and its expansion ratio (0: the 1-D area ratio of the exit Mach number).
struct ParabolaAngles {
    std::optional<double> theta_max_deg;
    std::optional<double> theta_exit_deg;
    double epsilon{};
};

// Sutherland's law for the viscosity of the gas at the wall.
struct Sutherland {
    double mu_0{};   // Pa s at T_ref
    double S{};      // K
    double T_ref{};  // K

    // Dynamic viscosity at the static temperature T, Pa s.
    double viscosity(double T) const;
};

struct NozzleDesign {
    IdealGas gas;
    double ambient_pressure{};  // Env_P
    double massflow{};          // kg/s; 0: the flow through the throat
    double g0{};                // m/s^2, for the specific impulse
    Throat throat;
    MocGrid grid;
    double Mach_exit{};  // 0: from the expansion of the chamber to ambient pressure
    Truncation truncation;
    ParabolaAngles parabola;
    Sutherland viscosity;

    // The design exit Mach number: Mach_exit when it is non-zero, else the isentropic
    // expansion from the chamber to the ambient pressure. Throws CalculationError when that
    // expansion has no supersonic solution.
    double exit_Mach() const;
    // The flow through the throat the net carries: uniform and axial at Mach_IVL.
    double throat_massflow() const;
    // The design mass flow: massflow, or the throat's when it is 0.
    double design_massflow() const { return massflow != 0.0 ? massflow : throat_massflow(); }
};

}  // namespace vantorel
