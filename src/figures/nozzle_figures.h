#pragma once
// The figures of the calculations, built from their results: the flow fields of the ideal
// contour, the TIC, the TOP and the displaced walls, the TOP and general-contour construction
// figures, and the figures of a performance evaluation and of a search. A null `ax` draws into
// a new figure of the registry (the evaluation figures draw nothing then).

#include <optional>
#include <span>
#include <vector>

#include "boundary_layer/boundary_layer.h"
#include "contours/tic.h"
#include "contours/top.h"
#include "contours/top_flow.h"
#include "figures/flow_field.h"
#include "figures/plot_options.h"
#include "moc/ideal_contour.h"
#include "performance/cf_main.h"

namespace vantorel {

class Axes;

// Static temperature (K), pressure (Pa) and density (kg/m^3) at every point of a net from
// its Mach number, for the flow-field figures. Only the quantities the figure colours by are
// computed; the others stay empty (a fine net has hundreds of thousands of points).
struct NetStateQuantities {
    std::vector<double> temperature, pressure, density;
};
NetStateQuantities isentropic_net_state(std::span<const double> Ma, const IdealGas& gas, const PlotOptions& options);

void draw_ideal_contour(Axes* ax, const IdealContour& c, const IdealGas& gas, const PlotOptions& options);
void draw_tic(Axes* ax, const TicContour& c, const IdealGas& gas, const PlotOptions& options);
// The parabola with its construction points; nothing without plot_contour.
void draw_top_contour(Axes* ax, const TopContour& c, const PlotOptions& options);
void draw_top_flow(Axes* ax, const TopFlow& f, const IdealGas& gas, const PlotOptions& options);
// The general contour: the wall with every net point.
void draw_general_flow(Axes* ax, const GeneralFlowResult& g, const PlotOptions& options);

// A displaced wall over the net of the wall it corrects, whose points are filtered against the
// undisplaced wall. The net: positions, Mach numbers and speeds.
struct CorrectedWallFigure {
    FlowFieldMember member;  // BoundaryLayerTIC or BoundaryLayerTOP
    std::span<const double> displaced_x, displaced_y, wall_x, wall_y;
    std::span<const double> x, y, Ma, V;
};
void draw_corrected_wall(Axes* ax, const CorrectedWallFigure& f, const IdealGas& gas, const PlotOptions& options);

// The figure of one performance evaluation (nothing for the failure form or without `ax`).
void draw_evaluation(Axes* ax, const PerformanceEvaluation& ev, const PlotOptions& options);
// The search's figures after each design: the design's contour (kept from the last drawable
// design when this one failed) and the history up to and including it.
void draw_search_step(Axes* ax_geom, Axes* ax_cf, const PerformanceEvaluation& ev,
                      std::span<const std::optional<double>> Cf_history, const PlotOptions& options);

}  // namespace vantorel
