#pragma once
// Isolines of a quantity known at the scattered points of a characteristic net.
//
// The net has no cell structure to contour on, so the field is first carried onto a regular
// grid: each grid node takes the value of the plane fitted, by distance-weighted least
// squares, through the nearest net points around it (exact for a linear field, smooth where
// the net is). Nodes above the wall or farther from the net than its local spacing stay
// empty. Marching squares then traces each level through the grid cells whose four corners
// have values.

#include <span>
#include <vector>

namespace vantorel {

struct IsolineLevel {
    double level = 0.0;
    // Segments as pairs of points: x[2k], y[2k] to x[2k+1], y[2k+1].
    std::vector<double> x, y;
};

struct IsolineField {
    std::span<const double> x{}, y{}, value{};  // the net points (equal lengths; NaN entries are skipped)
    // The wall height at x: grid nodes above it are outside the flow. Empty: no wall limit.
    std::span<const double> wall_x{}, wall_y{};
};

// `levels` values inside the range of the field, "nice" numbers (1, 2, 2.5 or 5 times a power
// of ten apart), or, with `logarithmic`, such numbers of each decade (for a positive field
// spanning decades). At most about `count` of them.
std::vector<double> isoline_levels(double vmin, double vmax, int count, bool logarithmic);

// The segments of each level, on a grid of about `grid_nodes` nodes laid over the points'
// extent at equal spacing in x and y. Throws std::invalid_argument when the sequences differ
// in length.
std::vector<IsolineLevel> trace_isolines(const IsolineField& field, std::span<const double> levels,
                                         int grid_nodes = 40000);

}  // namespace vantorel
