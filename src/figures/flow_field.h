#pragma once
// The flow-field figure: the nozzle wall over the points of the characteristic net, as plain
// red dots or coloured by one flow quantity with a colour bar (the pressure on a logarithmic
// scale), optionally with isolines of it and value labels (shown where they fit). One
// function serves every calculation that produces a net; `FlowFieldMember` selects the
// title, the extra point filter and the upper bound of the colour scale.
//
// And the contour figure: a wall polyline with its construction points, no flow quantities.
//
// What is drawn follows the plot options (the wall, the points, their indices, the colouring
// quantity and its value labels).

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "figures/plot_options.h"

namespace vantorel {

class Axes;

enum class FlowFieldMember { Ideal, TIC, TOPFlow, BoundaryLayerTIC, BoundaryLayerTOP };

// Inputs in mm and SI units. The net sequences (x, y and the quantities) have one entry per net
// point; a quantity the figure does not show may be empty.
struct FlowFieldData {
    std::span<const double> wall_x;  // the drawn wall; also sets the limits
    std::span<const double> wall_y;
    std::span<const double> filter_wall_x;  // the wall of the point filter; empty: the drawn wall
    std::span<const double> filter_wall_y;
    std::span<const double> x;
    std::span<const double> y;
    std::span<const double> velocity;     // m/s
    std::span<const double> temperature;  // K
    std::span<const double> pressure;     // Pa
    std::span<const double> density;      // kg/m^3
    std::span<const double> Ma{};         // Mach number
};

std::string flow_field_title(FlowFieldMember member);

// Which net points the figure shows: a mask over the net, true for a kept point.
std::vector<bool> flow_field_point_mask(const FlowFieldData& d, FlowFieldMember member);

// Draws the figure into `ax` (cleared first, and its old colour bar removed), or, when `ax`
// is null, into a new registered figure of 12 x 5 inches (the default size for
// BoundaryLayerTOP). Throws std::invalid_argument when the sequences differ in length or the
// wall is unusable.
void plot_flow_field(Axes* ax, const FlowFieldData& d, FlowFieldMember member, const PlotOptions& options);

// The contour figure: draws into `ax` as it is (nothing cleared, no colour bar removed), or
// into a new registered figure of the default size when `ax` is null. `points` are the
// construction points drawn as red dots when `show_points` is on, named `points_label` in
// the legend. The radius axis starts at 0.
void plot_contour_figure(Axes* ax, std::span<const double> wall_x, std::span<const double> wall_y,
                         std::span<const double> points_x, std::span<const double> points_y, std::string_view title,
                         std::string_view points_label, const PlotOptions& options);

}  // namespace vantorel
