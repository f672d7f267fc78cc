#include "figures/performance_figures.h"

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

void require_pair(std::span<const double> x, std::span<const double> y, const char* what)
{
    if (x.size() != y.size())
        throw std::invalid_argument(std::string(kFigureName) + ": " + what + " x and y differ in length");
}

std::vector<double> copy(std::span<const double> values) { return {values.begin(), values.end()}; }

void add_points(Axes& ax, std::span<const double> x, std::span<const double> y, Color color, std::string label)
{
    ax.scatter(Scatter{.x = copy(x),
                       .y = copy(y),
                       .color = color,
                       .colors = {},
                       .marker_area = 3.0,
                       .z = 1.0,
                       .label = std::move(label),
                       .values = {},
                       .value_name = {}});
}

void add_index_labels(Axes& ax, std::span<const double> x, std::span<const double> y)
{
    for (std::size_t i = 0; i < x.size(); ++i)
        ax.text(Text{.x = x[i], .y = y[i], .text = std::to_string(i), .font_size = 8.0, .color = kBlack});
}

}  // namespace

std::string_view performance_figure_title(PerformanceFigure kind)
{
    switch (kind) {
    case PerformanceFigure::OptimizationUpdate: return "Truncated Ideal Contour Optimization";
    case PerformanceFigure::TIC:
    case PerformanceFigure::TOP: return "Truncated Ideal Contour performance";
    }
    return "";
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
    const bool top = kind == PerformanceFigure::TOP;
    const WallProfile reference(top ? d.x_wall : d.x_wall_old, top ? d.y_wall : d.y_wall_old, kFigureName);

    ax->clear();
    remove_attached_colorbar(*ax);
    if (kind != PerformanceFigure::OptimizationUpdate) set_default_line_marker_size(2.0);

    // The net inside the reference wall, without the origin placeholder and cut at the end
    // of the drawn wall.
    const double x_end = d.x_wall.back();
    std::vector<double> net_x;
    std::vector<double> net_y;
    for (std::size_t i = 0; i < d.x.size(); ++i) {
        const double x = d.x[i];
        const double y = d.y[i];
        if (!(y <= reference(x)) || is_origin_placeholder(x, y) || std::abs(x) > x_end) continue;
        net_x.push_back(x);
        net_y.push_back(y);
    }

    ax->set_equal_aspect(true);

    if (options.show_points) {
        add_points(*ax, net_x, net_y, kRed, "Calculated inner Points");
        add_points(*ax, d.marked_point_x, d.marked_point_y, kGreen, "Existing characteristic points near nozzle exit");
        add_points(*ax, d.truncation_point_x, d.truncation_point_y, kBlue, "Interpolated points on nozzle exit plane");
    }

    Line wall;
    wall.x = copy(d.x_wall);
    wall.y = copy(d.y_wall);
    wall.color = kBlack;
    wall.style = LineStyle::Solid;
    ax->plot(std::move(wall));

    if (options.show_point_index) {
        add_index_labels(*ax, d.x_wall, d.y_wall);
        add_index_labels(*ax, d.x, d.y);  // every net point, filtered or not
    }

    ax->set_xlabel("x [mm]");
    ax->set_ylabel("y [mm]");
    ax->set_title(std::string(performance_figure_title(kind)));
    ax->set_grid(true);

    if (kind == PerformanceFigure::OptimizationUpdate) ax->draw_idle();
}

void update_Cf(Axes* ax, std::span<const double> Cf_history, std::span<const double> count)
{
    if (ax == nullptr) return;
    if (Cf_history.size() != count.size())
        throw std::invalid_argument("thrust-coefficient history: Cf_history and count differ in length");

    ax->clear();
    if (Cf_history.size() <= 1) return;  // only the placeholder: nothing evaluated yet

    Line history;
    history.x = copy(count.subspan(1));
    history.y = copy(Cf_history.subspan(1));
    history.color = kBlack;
    history.style = LineStyle::Solid;
    ax->plot(std::move(history));

    ax->set_xlabel("Index");
    ax->set_ylabel("Thrust Coefficient Cf [-]");
    ax->set_grid(true);
    ax->draw_idle();
}

}  // namespace vantorel
