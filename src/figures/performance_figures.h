#pragma once
// The figures of the performance evaluations: the evaluated contour with the net points
// inside it and the points on the nozzle exit plane, and, during an optimization, the history
// of thrust coefficients.
//
// Both only draw into axes the caller owns; a null `ax` draws nothing and changes nothing
// (not even the default marker size). What is drawn follows the plot options `show_points` and
// `show_point_index`.

#include <optional>
#include <span>
#include <string>

#include "figures/plot_options.h"
#include "figures/titles.h"

namespace vantorel {

class Axes;

// Which contour figure is drawn:
//  - TICSearch, TOPSearch: the figure redrawn after every design of a search; it asks for a
//    repaint when done.
//  - TIC, TOP: the figure of a single evaluation; the caller repaints. Both set the
//    process-wide default marker size to 2, which stays in force for later figures.
enum class PerformanceFigure { TICSearch, TOPSearch, TIC, TOP };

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

// "Truncated ideal contour (TIC) performance", "Thrust-optimised parabola (TOP) search", ...
std::string performance_figure_title(PerformanceFigure kind);

// The legend entries of the contour figure's series.
inline constexpr const char* kWallLabel = "Wall";
inline constexpr const char* kNetPointsLabel = "Net points";
inline constexpr const char* kBesideExitLabel = "Points beside the exit plane";
inline constexpr const char* kExitPlaneLabel = "Exit-plane points";

// Clears `ax` (and removes a colour bar left by a flow-field figure), then draws the net
// points inside the nozzle (red), the net points on both sides of the exit plane (green) and
// the exit-plane points (blue) when `show_points` is on, the wall as a black line, and the
// indices of the wall points and of every net point when `show_point_index` is on. Every
// series carries its legend label; the placeholder entries at the origin are never drawn.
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

// The thrust-coefficient history of a search of `nozzle`: one entry per design in search
// order, drawn over the design's number (from 1) as a black line with a marker at each design;
// a design without a value (it failed or was excluded) leaves a gap. With no entry the axes
// are only cleared.
void update_Cf(Axes* ax, Nozzle nozzle, std::span<const std::optional<double>> Cf_history);

}  // namespace vantorel
