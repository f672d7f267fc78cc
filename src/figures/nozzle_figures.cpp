/*
 * Hands the results of the calculations to the general plotting functions, each with the wall, net
 * and figure kind or title that fits it. The flow fields first turn Mach numbers into static
 * states with isentropic_net_state and draw through a DrawTarget; the performance figures go
 * straight to plot_performance_contour and update_Cf on the axes given. Nothing is kept between
 * calls, so a search step passes its full history each time.
 */
#include "figures/nozzle_figures.h"

#include "figures/figure.h"
#include "figures/performance_figures.h"
#include "figures/titles.h"

namespace vantorel {

// A quantity whose option is off stays empty; the others match Ma in length and order. The
// isentropic functions do not share an argument order: pressure takes gamma before p0, while
// temperature and density take it last.
NetStateQuantities isentropic_net_state(std::span<const double> Ma, const IdealGas& gas, const PlotOptions& options)
{
    NetStateQuantities q;
    const double rho0 = gas.rho0();
    auto fill = [&Ma](std::vector<double>& out, auto of) {
        out.reserve(Ma.size());
        for (const double M : Ma) out.push_back(of(M));
    };
    if (options.show_temp) fill(q.temperature, [&](double M) { return isentropic::temperature(M, gas.T0, gas.gamma); });
    if (options.show_pressure) fill(q.pressure, [&](double M) { return isentropic::pressure(M, gas.gamma, gas.p0); });
    if (options.show_density) fill(q.density, [&](double M) { return isentropic::density(M, rho0, gas.gamma); });
    return q;
}

namespace {

// A flow-field figure of a wall over a net, in a figure of 12 x 5 inches of its own when no
// axes were given.
void draw_flow_field(Axes* ax, FlowFieldMember member, const WallPoints& wall, const NetPoints& net,
                     const IdealGas& gas, const PlotOptions& options)
{
    // ax can be null, so the plot goes to target.ax; show comes last, once the drawing is done.
    DrawTarget target(ax, 12.0, 5.0);
    const NetStateQuantities q = isentropic_net_state(net.Ma, gas, options);
    FlowFieldData d;
    d.wall_x = wall.x, d.wall_y = wall.y, d.x = net.x, d.y = net.y;
    d.velocity = net.V, d.temperature = q.temperature, d.pressure = q.pressure, d.density = q.density;
    d.Ma = net.Ma;
    plot_flow_field(target.ax, d, member, options);
    target.show();
}

// The point series are spans rather than copies, so ev must outlive the returned data.
PerformanceContourData contour_data(const PerformanceEvaluation& ev)
{
    PerformanceContourData d;
    d.x_wall = ev.drawn_x, d.y_wall = ev.drawn_y, d.x = ev.net_x, d.y = ev.net_y;
    d.truncation_point_x = ev.on_plane_x, d.truncation_point_y = ev.on_plane_y;
    d.marked_point_x = ev.marked_x, d.marked_point_y = ev.marked_y;
    d.x_wall_old = ev.result.x_wall, d.y_wall_old = ev.result.y_wall;
    return d;
}

}  // namespace

void draw_ideal_contour(Axes* ax, const IdealContour& c, const IdealGas& gas, const PlotOptions& options)
{
    draw_flow_field(ax, FlowFieldMember::Ideal, c.wall, c.net, gas, options);
}

void draw_tic(Axes* ax, const TicContour& c, const IdealGas& gas, const PlotOptions& options)
{
    // The kept wall over the whole net; points beyond the end of the kept wall are not shown.
    draw_flow_field(ax, FlowFieldMember::TIC, c.wall, c.net, gas, options);
}

void draw_top_contour(Axes* ax, const TopContour& c, const PlotOptions& options)
{
    // Returns before plotting, so a null ax opens no figure here when the option is off.
    if (!options.plot_contour) return;
    plot_contour_figure(ax, c.x, c.y, c.legs_x, c.legs_y, figure_title(Nozzle::TOP), "End tangents of the parabola",
                        options);
}

void draw_top_flow(Axes* ax, const TopFlow& f, const IdealGas& gas, const PlotOptions& options)
{
    // draw_flow_field reads only the wall's coordinates, so the other two members stay empty.
    draw_flow_field(ax, FlowFieldMember::TOPFlow, {f.wall_x, f.wall_y, {}, {}}, f.net, gas, options);
}

void draw_general_flow(Axes* ax, const GeneralFlowResult& g, const PlotOptions& options)
{
    plot_contour_figure(ax, g.wall_x, g.wall_y, g.x, g.y, "General contour flow field", "Net points", options);
}

void draw_corrected_wall(Axes* ax, const CorrectedWallFigure& f, const IdealGas& gas, const PlotOptions& options)
{
    // The TOP variant keeps the default figure size.
    DrawTarget target = f.member == FlowFieldMember::BoundaryLayerTOP
                            ? DrawTarget(ax, kDefaultFigureWidth, kDefaultFigureHeight)
                            : DrawTarget(ax, 12.0, 5.0);
    // The option guards only the plot: the target exists already and is shown either way.
    if (options.plot_contour) {
        const NetStateQuantities q = isentropic_net_state(f.Ma, gas, options);
        FlowFieldData d;
        d.wall_x = f.displaced_x, d.wall_y = f.displaced_y, d.filter_wall_x = f.wall_x, d.filter_wall_y = f.wall_y;
        d.x = f.x, d.y = f.y, d.velocity = f.V, d.temperature = q.temperature, d.pressure = q.pressure;
        d.density = q.density, d.Ma = f.Ma;
        plot_flow_field(target.ax, d, f.member, options);
    }
    target.show();
}

void draw_evaluation(Axes* ax, const PerformanceEvaluation& ev, const PlotOptions& options)
{
    if (!ev.drawable() || !ax) return;
    PerformanceContourData d = contour_data(ev);
    // Both coordinates of a series lose entry 0 together, since plot_performance_contour throws on
    // unequal lengths. Each series must have at least one entry here.
    if (ev.top) {
        // The single-evaluation figure of a parabola leaves out the origin entries.
        d.truncation_point_x = d.truncation_point_x.subspan(1), d.truncation_point_y = d.truncation_point_y.subspan(1);
        d.marked_point_x = d.marked_point_x.subspan(1), d.marked_point_y = d.marked_point_y.subspan(1);
        plot_performance_contour(ax, d, PerformanceFigure::TOP, options);
    } else {
        plot_performance_contour(ax, d, PerformanceFigure::TIC, options);
    }
}

void draw_search_step(Axes* ax_geom, Axes* ax_cf, const PerformanceEvaluation& ev,
                      std::span<const std::optional<double>> Cf_history, const PlotOptions& options)
{
    // Without ax_geom the history is not drawn either, whereas ax_cf may be null on its own
    // because update_Cf then returns at once.
    if (!ax_geom) return;
    // A failed design has no contour to show: the figure keeps the last one that had.
    if (ev.drawable())
        plot_performance_contour(ax_geom, contour_data(ev),
                                 ev.top ? PerformanceFigure::TOPSearch : PerformanceFigure::TICSearch, options);
    // Runs for a failed design too, which shows as a gap if its entry has no value.
    update_Cf(ax_cf, ev.top ? Nozzle::TOP : Nozzle::TIC, Cf_history);
}

}  // namespace vantorel
