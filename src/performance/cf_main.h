#pragma once
// Performance of a truncated ideal contour (TIC) or a thrust-optimised parabola (TOP): the
// flow state on the exit plane taken from the characteristic net, integrated over the radius
// into thrust, pressure term and divergence force, with the laminar friction loss when asked.

#include <optional>
#include <string>

#include "core/design.h"
#include "core/record.h"
#include "performance/reference.h"

namespace vantorel {

// The figures of merit of one evaluated design.
struct Performance {
    Sequence x_wall, y_wall;                         // the evaluated wall, mm
    double Cf = 0, Isp = 0, Thrust = 0;              // -, s, N
    double ExpansionRatio = 0, net_ER = 0;           // exit over throat area, of the wall and of the displaced wall
    double net_Thrust = 0, net_Cf = 0, net_Isp = 0;  // less the friction force
    double F_div = 0, F_b = 0, F_pressure = 0, F_pressure_percent = 0;  // N, N, N, %
    double nozzle_length = 0;                                           // mm
    double massflow = 0;                                                // the design mass flow, kg/s
    const char* method = "";                                            // "TIC" or "TOP"
    double Mach_exit = 0;                                               // the design exit Mach number reported
    double P_Env = 0, Exit_P_Summerfield = 0;                           // ambient and exit-wall pressure, Pa
    double divergence_loss_percent = 0;
    double massflow_mismatch_percent = 0;          // exit plane against throat
    double truncation = 0;                         // TIC: percent of the ideal length reported
    double theta_max_deg = 0, theta_exit_deg = 0;  // TOP: the angles the wall was built with
    int error_top_main = 0;                        // TOP: the wall's `Error` flag

    // The 1-D ideal nozzle of the wall's expansion ratio, choked at the throat. Its thrust less
    // F_massflow is the 1-D thrust at the design mass flow; what the exit plane gives below that
    // is the loss of the flow's shape (divergence and non-uniformity).
    OneDReference one_d;
    double F_massflow = 0;  // (mdot_1D - mdot) v_e,1D: the 1-D thrust the design mass flow lacks, N
    // In vacuum the ambient pressure no longer pushes on the exit area: F_vac = F + p_amb A_e.
    double exit_area = 0;                            // of the wall, m^2
    double Thrust_vac = 0, Cf_vac = 0, Isp_vac = 0;  // N, -, s
    double net_Cf_vac = 0, net_Isp_vac = 0;          // of the net thrust
    double c_star = 0;                               // p0 A_t over the throat's mass flow, m/s
};

// What one evaluation computed, and what its figure shows.
struct PerformanceEvaluation {
    Performance result;
    std::string failure;  // TOP: why the design has no valid result (the failure form); empty when it has
    bool top = false;
    Sequence drawn_x, drawn_y;  // the wall drawn: displaced by the boundary layer when included
    Sequence net_x, net_y;      // the characteristic net
    Sequence on_plane_x, on_plane_y, marked_x, marked_y;  // exit-plane points and their net pairs

    bool failed() const { return !failure.empty(); }
    bool drawable() const { return !failed(); }
};

// A design point of a search; without one, an evaluation takes the design's own values.
struct TicPoint {
    double Mach, truncation;  // -, percent of the ideal length
};
struct TopPoint {
    double Mach, theta_max_deg, theta_exit_deg;
};

// The TIC of the design (or of `point`) evaluated; with `friction` the laminar friction loss
// on the wall displaced by the boundary layer. An exit plane that no net pair crosses below
// the wall (just before the lip) takes the uniform flow below the last characteristic and the
// wall end's state above it. Throws CalculationError when the design cannot be built or its
// thrust coefficient lies above that of the 1-D ideal nozzle.
PerformanceEvaluation evaluate_TIC(const NozzleDesign& d, std::optional<TicPoint> point, bool friction);

// The TOP of the design (or of `point`) evaluated. Returns the failure form when the flow
// field breaks down, the exit plane's mass flow misses the throat's or the thrust lies above
// the 1-D ideal one; a wall that folds back is a failure too for a design point of a search,
// and a CalculationError for the design's own values (bad input).
PerformanceEvaluation evaluate_TOP(const NozzleDesign& d, std::optional<TopPoint> point, bool friction);

}  // namespace vantorel
