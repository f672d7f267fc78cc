/*
 * Draws a performance evaluation or a search step into existing axes: the wall with the net points
 * below a reference wall and the points near the exit, or the history of thrust coefficients. Both
 * plot functions clear the axes and rebuild the whole figure on each call, and do nothing for null
 * axes. The contour plot checks its input before clearing, so an exception from those checks
 * leaves the earlier figure in place.
 */
#include "figures/performance_figures.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "figures/figure.h"
#include "figures/net_filter.h"

namespace vantorel {

namespace {

constexpr std::string_view kFigureName = "performance figure";

// add_points and the index labels read y by the length of x, so this check has to precede them.
void require_pair(std::span<const double> x, std::span<const double> y, const char* what)
{
    if (x.size() != y.size())
        throw std::invalid_argument(std::string(kFigureName) + ": " + what + " x and y differ in length");
}

std::vector<double> copy(std::span<const double> values) { return {values.begin(), values.end()}; }

// The points of a series other than the placeholders at the origin.
void add_points(Axes& ax, std::span<const double> x, std::span<const double> y, Color color, std::string label)
{
    Scatter points{.x = {},
                   .y = {},
                   .color = color,
                   .colors = {},
                   .marker_area = 3.0,
                   .z = 1.0,
                   .label = std::move(label),
                   .values = {},
                   .value_name = {}};
    for (std::size_t i = 0; i < x.size(); ++i) {
        if (is_origin_placeholder(x[i], y[i])) continue;
        points.x.push_back(x[i]);
        points.y.push_back(y[i]);
    }
    ax.scatter(std::move(points));
}

void add_index_labels(Axes& ax, std::span<const double> x, std::span<const double> y)
{
    for (std::size_t i = 0; i < x.size(); ++i)
        ax.text(Text{.x = x[i],
                     .y = y[i],
                     .text = std::to_string(i),
                     .font_size = 8.0,
                     .color = kBlack,
                     .z = 3.0,
                     .clip = true,
                     .declutter = true});  // where it fits: a net has thousands of points
}

bool is_search(PerformanceFigure kind)
{
    return kind == PerformanceFigure::TICSearch || kind == PerformanceFigure::TOPSearch;
}

Nozzle nozzle_of(PerformanceFigure kind)
{
    return kind == PerformanceFigure::TOP || kind == PerformanceFigure::TOPSearch ? Nozzle::TOP : Nozzle::TIC;
}

}  // namespace

std::string performance_figure_title(PerformanceFigure kind)
{
    return figure_title(nozzle_of(kind), is_search(kind) ? "search" : "performance");
}

void plot_performance_contour(Axes* ax, const PerformanceContourData& d, PerformanceFigure kind,
                              const PlotOptions& options)
{
    if (ax == nullptr) return;

    require_pair(d.x_wall, d.y_wall, "the wall's");
    require_pair(d.x, d.y, "the net's");
    require_pair(d.truncation_point_x, d.truncation_point_y, "the exit-plane points'");
    require_pair(d.marked_point_x, d.marked_point_y, "the marked points'");
    require_pair(d.x_wall_old, d.y_wall_old, "the reference wall's");
    if (d.x_wall.empty()) throw std::invalid_argument(std::string(kFigureName) + ": the wall is empty");
    // Only the single TOP figure filters against the wall it draws; TOPSearch and both TIC kinds
    // use the wall in x_wall_old.
    const bool top = kind == PerformanceFigure::TOP;
    const WallProfile reference(top ? d.x_wall : d.x_wall_old, top ? d.y_wall : d.y_wall_old, kFigureName);

    ax->clear();
    remove_attached_colorbar(*ax);
    if (!is_search(kind)) set_default_line_marker_size(2.0);

    // The net inside the reference wall, cut at the end of the drawn wall.
    const double x_end = d.x_wall.back();
    std::vector<double> net_x;
    std::vector<double> net_y;
    for (std::size_t i = 0; i < d.x.size(); ++i) {
        const double x = d.x[i];
        const double y = d.y[i];
        // The negated comparison drops points with NaN as well. Taking the magnitude of x cuts
        // both sides: with the wall ending at 100, points at 120 and -120 are left out.
        if (!(y <= reference(x)) || std::abs(x) > x_end) continue;
        net_x.push_back(x);
        net_y.push_back(y);
    }

    ax->set_equal_aspect(true);

    if (options.show_points) {
        add_points(*ax, net_x, net_y, kRed, kNetPointsLabel);
        add_points(*ax, d.marked_point_x, d.marked_point_y, kGreen, kBesideExitLabel);
        add_points(*ax, d.truncation_point_x, d.truncation_point_y, kBlue, kExitPlaneLabel);
    }

    Line wall;
    wall.x = copy(d.x_wall);
    wall.y = copy(d.y_wall);
    wall.color = kBlack;
    wall.style = LineStyle::Solid;
    wall.label = kWallLabel;
    ax->plot(std::move(wall));

    // The labels use d.x rather than net_x, because positions in the filtered list would not be
    // the indices of the net.
    if (options.show_point_index) {
        add_index_labels(*ax, d.x_wall, d.y_wall);
        add_index_labels(*ax, d.x, d.y);  // every net point, filtered or not
    }

    // The radius axis from the axis of symmetry to just above the highest wall or exit point.
    double y_top = 0.0;
    // Net points have no say in the range. Non-finite values are skipped, since a single infinity
    // would become the limit; a highest point of 40 gives an upper limit of 42.
    for (std::span<const double> ys : {d.y_wall, d.marked_point_y, d.truncation_point_y})
        for (double y : ys)
            if (std::isfinite(y)) y_top = std::max(y_top, y);
    // With no positive y the limits are left as they are.
    if (y_top > 0.0) ax->set_ylim(0.0, 1.05 * y_top);

    ax->set_xlabel("x [mm]");
    ax->set_ylabel("y [mm]");
    ax->set_title(performance_figure_title(kind));
    ax->set_grid(true);

    if (is_search(kind)) ax->draw_idle();
}

void update_Cf(Axes* ax, Nozzle nozzle, std::span<const std::optional<double>> Cf_history)
{
    if (ax == nullptr) return;

    ax->clear();
    // An empty history leaves cleared axes without title or labels.
    if (Cf_history.empty()) return;

    // One line per run of designs with a value; a design without one leaves a gap.
    Line run;
    // Plots the current run and starts a new one. It does nothing on an empty run, so a leading
    // gap or several in a row add no line. The history 1.5, none, 1.6, 1.7 gives a lone marker at
    // 1 and a line from 3 to 4.
    auto finish_run = [&] {
        if (run.x.empty()) return;
        run.color = kBlack;
        run.style = LineStyle::Solid;
        run.markers = true;  // a run of a single design is a marker alone
        run.marker_size = 3.0;
        ax->plot(std::move(run));
        // run was moved from, so it needs a fresh value before points are added again.
        run = Line{};
    };
    for (std::size_t i = 0; i < Cf_history.size(); ++i) {
        if (!Cf_history[i]) {
            finish_run();
            continue;
        }
        // Designs are numbered from 1 on the axis.
        run.x.push_back(static_cast<double>(i + 1));
        run.y.push_back(*Cf_history[i]);
    }
    // The last run has no gap after it to end it.
    finish_run();

    ax->set_title(figure_title(nozzle, "search history"));
    ax->set_xlabel("Design (search order)");
    ax->set_ylabel("Thrust Coefficient Cf [-]");
    ax->set_grid(true);
    ax->draw_idle();
}

}  // namespace vantorel
