/*
 * Gathers the curves of a nozzle contour into one data record and passes it to the shared plotting
 * routine, so that the three contour figures differ only in the PerformanceFigure kind they
 * request.
 */
#include "figures/performance_figures.h"
#include "performance/cf_functions.h"

namespace vantorel {

namespace {
// The ten spans share one type, so a swapped pair still compiles and merely draws the wrong curve;
// keep the x, y order in step with the callers below.
void contour(Axes* ax, PerformanceFigure kind, std::span<const double> xw, std::span<const double> yw,
             std::span<const double> x, std::span<const double> y, std::span<const double> tx,
             std::span<const double> ty, std::span<const double> mx, std::span<const double> my,
             std::span<const double> xo, std::span<const double> yo)
{
    PerformanceContourData d;
    d.x_wall = xw, d.y_wall = yw, d.x = x, d.y = y;
    d.truncation_point_x = tx, d.truncation_point_y = ty, d.marked_point_x = mx, d.marked_point_y = my;
    d.x_wall_old = xo, d.y_wall_old = yo;
    plot_performance_contour(ax, d, kind);
}
}  // namespace

void Cf_TIC_functions::update_plot(Axes* ax, Span xw, Span yw, Span x, Span y, Span tx, Span ty, Span mx, Span my,
                                   Span xo, Span yo)
{
    contour(ax, PerformanceFigure::OptimizationUpdate, xw, yw, x, y, tx, ty, mx, my, xo, yo);
}

void Cf_TIC_functions::plot_TIC_Cf(Axes* ax, Span xw, Span yw, Span x, Span y, Span tx, Span ty, Span mx, Span my,
                                   Span xo, Span yo)
{
    contour(ax, PerformanceFigure::TIC, xw, yw, x, y, tx, ty, mx, my, xo, yo);
}

void Cf_TIC_functions::plot_TOP_Cf(Axes* ax, Span xw, Span yw, Span x, Span y, Span tx, Span ty, Span mx, Span my,
                                   Span xo, Span yo)
{
    contour(ax, PerformanceFigure::TOP, xw, yw, x, y, tx, ty, mx, my, xo, yo);
}

// The namespace qualifier is needed: an unqualified update_Cf would find this member first and
// call itself without end.
void Cf_TIC_functions::update_Cf(Axes* ax, Span Cf_history, Span count) { vantorel::update_Cf(ax, Cf_history, count); }

}  // namespace vantorel
