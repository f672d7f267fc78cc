#pragma once
// Laminar boundary layer on the nozzle wall: the displacement-thickness correction of TIC
// and TOP walls, and the relations it shares with the friction loss.
//
// The local flow at a wall point is the isentropic state of its Mach number; the boundary
// layer is that of a flat plate (Blasius) whose running length is measured along the wall
// from the throat; the viscosity follows Sutherland's law.

#include <optional>
#include <span>
#include <vector>

#include "core/design.h"
#include "core/record.h"

namespace vantorel {

class Boundary_Layer_displacement_functions {
public:
    // Isentropic velocity (m/s) at Mach number M: sqrt(g R T0 / (sin^2 mu + (g-1)/2)), mu = asin(1/M).
    static double get_Velocity_Mach(double Mach, double CC_T, double R_spec, double gamma);
    // Kinematic viscosity (m^2/s): Sutherland's dynamic viscosity divided by the density.
    static double get_kin_viscos(double mu_0, double T_ref, double S, double T, double rho);
    // Reynolds number with the running length x in mm.
    static double get_Reynolds_numb(double U_inf, double x, double kin_viscos);
    // Laminar displacement thickness 1.72 x / sqrt(Re), in the unit of x.
    static double get_delta_star(double x, double Re);
};

// The boundary-layer state at a wall point of Mach number M, from the chamber state and
// Sutherland's law.
struct WallFlowState {
    double rho;  // kg/m^3
    double T;    // K
    double V;    // m/s
    double nu;   // m^2/s
};

class WallFlow {
public:
    WallFlow(const IdealGas& gas, const Sutherland& viscosity);
    WallFlowState at(double Mach) const;

private:
    IdealGas gas_;
    Sutherland viscosity_;
};

// Running length along a polyline, mm: s_0 = 0, s_{i+1} = s_i + |P_{i+1} - P_i|.
std::vector<double> running_length(std::span<const double> x, std::span<const double> y);

// A wall displaced outward by the laminar displacement thickness, mm.
struct DisplacedWall {
    Sequence x, y;
};

// The wall (x, y, with the Mach number and flow angle at each point) displaced by the design's
// boundary layer: every point but the throat point moves outward along the wall normal.
using Span = std::span<const double>;
DisplacedWall displace_wall(const NozzleDesign& d, Span x, Span y, Span Mach, Span theta);

}  // namespace vantorel
