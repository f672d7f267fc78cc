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

#include "core/record.h"

namespace vantorel {

class Axes;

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

// The boundary-layer state at a wall point of Mach number M, from the store's chamber state
// and Sutherland constants.
struct WallFlowState {
    double rho;  // kg/m^3
    double T;    // K
    double V;    // m/s
    double nu;   // m^2/s
};

class WallFlow {
public:
    WallFlow();  // reads CC_P, CC_T, R_spec, gamma, mu_0, T_ref, S
    WallFlowState at(double Mach) const;

private:
    double T0_, R_, gamma_, rho0_, mu_0_, T_ref_, S_;
};

// Running length along a polyline, mm: s_0 = 0, s_{i+1} = s_i + |P_{i+1} - P_i|.
std::vector<double> running_length(std::span<const double> x, std::span<const double> y);

// The wall and net a correction works on when its caller passes them (inside a search).
struct ContourInput {
    std::span<const double> x, y, Ma;                     // characteristic net
    std::span<const double> x_wall, y_wall;               // mm
    std::span<const double> Mach_wall, theta_wall;        // -, degrees
};

// Displaced TIC wall: record with contour_x, contour_y. With `optimize` false the contour is
// built from the store (the input is ignored and may be absent); with `optimize` true the
// input is used.
Record run_BL_displace_TIC(Axes* ax, const std::optional<ContourInput>& input, bool no_plot, bool optimize);

// Displaced TOP wall: record with contour_x, contour_y, theta_contour, Ma_contour,
// x_wall_ideal, y_wall_ideal and the three error flags of the flow field; only the three
// flags, all true, when the flow field the correction ran itself broke down.
Record run_BL_displace_TOP(Axes* ax, const std::optional<ContourInput>& input, bool no_plot, bool optimize);

// Flow-field figures of the corrected walls: the displaced wall drawn over the net.
using Span = std::span<const double>;
void BL_Plot_TIC(Axes* ax, Span x_displaced, Span y_displaced, Span x_wall, Span y_wall, Span x, Span y,
                 Span velocity, Span temperature, Span pressure, Span density);
void BL_Plot_TOP(Axes* ax, Span x_displaced, Span y_displaced, Span x_wall, Span y_wall, Span x, Span y,
                 Span velocity, Span temperature, Span pressure, Span density);

}  // namespace vantorel
