#pragma once
// Performance of a truncated ideal contour (TIC) or a thrust-optimised parabola (TOP): the
// flow state on the exit plane rebuilt from the characteristic net, integrated over rings
// into thrust, pressure term and divergence force, with the laminar friction loss when asked.

#include <optional>
#include <span>

#include "core/record.h"

namespace vantorel {

class Axes;

// What one evaluation computed, and what its figure shows.
struct PerformanceEvaluation {
    Record record;               // the performance record (normal or failure form)
    bool drawable = false;       // false for the failure form: nothing to draw
    bool top = false;
    Sequence wall_x, wall_y;     // the evaluated wall, mm
    Sequence drawn_x, drawn_y;   // the wall drawn: displaced by the boundary layer when included
    Sequence net_x, net_y;       // the characteristic net
    Sequence on_plane_x, on_plane_y, marked_x, marked_y;  // exit-plane points and their net pairs
};

class Cf {
public:
    using History = std::span<const double>;

    // The evaluations without drawing (their console lines are printed as the run_ forms
    // print them): a search evaluates designs ahead on several threads and draws them in order.
    static PerformanceEvaluation evaluate_TIC(std::optional<double> Mach, std::optional<double> truncation,
                                              bool no_print, bool Blasius_boundary_layer, bool optimize);
    static PerformanceEvaluation evaluate_TOP(bool no_print, std::optional<double> Mach,
                                              std::optional<double> theta_max_deg, std::optional<double> theta_exit_deg,
                                              bool Blasius_boundary_layer, bool optimize);
    // The figure of an evaluation: with `optimize` the search's contour update and history,
    // otherwise the single-evaluation figure. Nothing without `ax_geom`.
    static void draw_evaluation(const PerformanceEvaluation& ev, Axes* ax_geom, Axes* ax_cf, History Cf_history,
                                History count_history, bool optimize);

    // With `optimize` true the design is `Mach` and `truncation`, else the store's. Prints
    // the 28-line summary block when `no_print` is true. An exit plane that no net pair
    // crosses below the wall (just before the lip) takes the uniform flow below the last
    // characteristic and the wall end's state above it.
    static Record run_Cf_TIC(Axes* ax_geom, Axes* ax_cf, History Cf_history, History count_history,
                             std::optional<double> Mach, std::optional<double> truncation, bool no_plot,
                             bool no_print, bool Blasius_boundary_layer, bool optimize);

    // With `optimize` true the design is `Mach` and the two wall angles, else the store's.
    // Returns the failure form (Error_no_exit_point and Error_too_high_mach, both true) when
    // the flow field breaks down or no net point crosses the exit plane below the wall end.
    static Record run_Cf_TOP(Axes* ax_geom, Axes* ax_cf, History Cf_history, History count_history, bool no_plot,
                             bool no_print, std::optional<double> Mach, std::optional<double> theta_max_deg,
                             std::optional<double> theta_exit_deg, bool Blasius_boundary_layer, bool optimize);
};

}  // namespace vantorel
