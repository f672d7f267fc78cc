#pragma once
// Performance of a truncated ideal contour (TIC) or a thrust-optimised parabola (TOP): the
// flow state on the exit plane rebuilt from the characteristic net, integrated over rings
// into thrust, pressure term and divergence force, with the laminar friction loss when asked.

#include <optional>
#include <span>

#include "core/record.h"

namespace vantorel {

class Axes;

class Cf {
public:
    using History = std::span<const double>;

    // With `optimize` true the design is `Mach` and `truncation`, else the store's. Prints
    // the 28-line summary block when `no_print` is true. Throws CalculationError when the
    // kernel ends upstream of the exit plane and no net pair crosses it (no core flow).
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
