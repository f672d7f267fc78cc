#pragma once
// The figures of the performance evaluations: the evaluated contour with the net points
// inside it and the points on the nozzle exit plane, and, during an optimization, the history
// of thrust coefficients.
//
// Both only draw into axes the caller owns; a null `ax` draws nothing and changes nothing
// (not even the default marker size). What is drawn follows the plot options `show_points` and
// `show_point_index`.

#include <span>
#include <string_view>

#include "figures/plot_options.h"

namespace vantorel {

class Axes;

// Which contour figure is drawn:
//  - OptimizationUpdate: the figure redrawn after every design of an optimization; it asks for
//    a repaint when done.
//  - TIC, TOP: the figure of a single evaluation; the caller repaints. Both set the
//    process-wide default marker size to 2, which stays in force for later figures.
enum class PerformanceFigure { OptimizationUpdate, TIC, TOP };

// Coordinates in mm. Each x sequence has the length of its y sequence.
struct PerformanceContourData {
    std::span<const double> x_wall;  // the drawn wall (displaced by the boundary
    std::span<const double> y_wall;  // layer when that was included)
    std::span<const double> x;       // the characteristic net
    std::span<const double> y;
    std::span<const double> truncation_point_x;  // points on the exit plane
    std::span<const double> truncation_point_y;
    std::span<const double> marked_point_x;  // net points on both sides of the exit plane
    std::span<const double> marked_point_y;
    std::span<const double> x_wall_old;  // the undisplaced wall: the net is filtered
    std::span<const double> y_wall_old;  // against it (not read by the TOP figure)
};

std::string_view performance_figure_title(PerformanceFigure kind);

// Clears `ax` (and removes a colour bar left by a flow-field figure), then draws the net
// points inside the nozzle (red), the marked points (green) and the exit-plane points (blue)
// when `show_points` is on, the wall as a black line, and the indices of the wall points and
// of every net point when `show_point_index` is on.
//
// A net point is drawn when it lies on or below the reference wall (continued linearly beyond
// its ends), is not the placeholder at the origin, and |x| does not exceed the drawn wall's
// last x. The reference wall is `x_wall_old`/`y_wall_old`, except for the TOP figure, which
// uses the drawn wall.
//
// Throws std::invalid_argument when an x and its y sequence differ in length, the drawn wall
// is empty, or the reference wall has fewer than two points of different x.
void plot_performance_contour(Axes* ax, const PerformanceContourData& d, PerformanceFigure kind,
                              const PlotOptions& options);

// The thrust-coefficient history of an optimization: `count` (horizontal) against
// `Cf_history` (vertical), both starting with a placeholder entry that is not drawn. With at
// most one entry the axes are only cleared. Throws std::invalid_argument when the two differ
// in length.
void update_Cf(Axes* ax, std::span<const double> Cf_history, std::span<const double> count);

}  // namespace vantorel
