#include "figures/flow_field.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <stdexcept>
#include <utility>

#include "figures/figure.h"
#include "figures/net_filter.h"

namespace vantorel {

namespace {

std::vector<double> select(std::span<const double> values, const std::vector<bool>& mask)
{
    std::vector<double> out;
    for (std::size_t i = 0; i < values.size(); ++i)
        if (mask[i]) out.push_back(values[i]);
    return out;
}

struct Quantity {
    const char* flag;  // names the quantity in an error
    bool shown;
    bool value_labels;
    std::span<const double> values;
    const char* colorbar_label;
    int decimals;
};

std::string fixed(double value, int decimals)
{
    if (std::isnan(value)) return "nan";
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
    return buffer;
}

// Point labels of the flow-field figure: at the point, left-bottom anchored, above points
// and wall, clipped so that labels of points outside the limits do not spill over.
void label_points(Axes& ax, const std::vector<double>& x, const std::vector<double>& y,
                  const std::vector<std::string>& texts)
{
    for (std::size_t i = 0; i < x.size(); ++i)
        ax.text(
            Text{.x = x[i], .y = y[i], .text = texts[i], .font_size = 7.0, .color = kBlack, .z = 5.0, .clip = true});
}

std::pair<double, double> finite_min_max(std::span<const double> values)
{
    double lo = std::numeric_limits<double>::infinity();
    double hi = -std::numeric_limits<double>::infinity();
    for (double v : values) {
        if (std::isnan(v)) continue;
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    return {lo, hi};
}

}  // namespace

std::string_view flow_field_title(FlowFieldMember member)
{
    switch (member) {
    case FlowFieldMember::Ideal: return "Ideal Nozzle Contour";
    case FlowFieldMember::TIC: return "TIC Nozzle Contour";
    case FlowFieldMember::TOPFlow: return "TOP Nozzle Contour";
    case FlowFieldMember::BoundaryLayerTIC: return "TIC Nozzle Contour incl. Boundary Layer";
    case FlowFieldMember::BoundaryLayerTOP: return "TOP Nozzle Contour incl. Boundary Layer";
    }
    return "";
}

std::vector<bool> flow_field_point_mask(const FlowFieldData& d, FlowFieldMember member)
{
    const std::size_t n = d.x.size();
    std::vector<bool> mask(n, true);
    for (std::size_t i = 0; i < n; ++i)
        if (is_origin_placeholder(d.x[i], d.y[i])) mask[i] = false;
    if (member == FlowFieldMember::BoundaryLayerTOP) return mask;

    const bool own_filter_wall = !d.filter_wall_x.empty();
    const auto wall_x = own_filter_wall ? d.filter_wall_x : d.wall_x;
    const auto wall_y = own_filter_wall ? d.filter_wall_y : d.wall_y;
    const WallProfile wall(wall_x, wall_y, "flow-field figure");
    for (std::size_t i = 0; i < n; ++i)
        if (!(d.y[i] <= wall(d.x[i]))) mask[i] = false;  // NaN coordinates fail too

    if (member == FlowFieldMember::TIC || member == FlowFieldMember::BoundaryLayerTIC) {
        // The truncated wall ends at its last point: points of the net beyond it are cut off.
        const double x_end = wall_x.back();
        for (std::size_t i = 0; i < n; ++i)
            if (std::abs(d.x[i]) > x_end) mask[i] = false;
    }

    if (member == FlowFieldMember::TOPFlow) {
        // The flow in a parabolic wall leaves stray points of runaway velocity past the exit;
        // they are dropped against the last valid velocity. Points without a velocity stay.
        const auto last = std::find_if(d.velocity.rbegin(), d.velocity.rend(), [](double v) { return !std::isnan(v); });
        if (last != d.velocity.rend()) {
            const double limit = 1.4 * *last;
            for (std::size_t i = 0; i < n; ++i)
                if (std::abs(d.velocity[i]) > limit) mask[i] = false;
        }
    }
    return mask;
}

void plot_flow_field(Axes* ax, const FlowFieldData& d, FlowFieldMember member, const PlotOptions& options)
{
    const std::size_t n = d.x.size();
    // Temperature, pressure and density may be empty when the figure does not show them.
    auto fits = [n](std::span<const double> s) { return s.empty() || s.size() == n; };
    if (d.y.size() != n || d.velocity.size() != n || !fits(d.temperature) || !fits(d.pressure) || !fits(d.density))
        throw std::invalid_argument("flow-field figure: the net sequences differ in length");
    if (d.wall_x.size() != d.wall_y.size() || d.wall_x.empty())
        throw std::invalid_argument("flow-field figure: the wall is empty or its x and y differ in length");
    if (d.filter_wall_x.size() != d.filter_wall_y.size())
        throw std::invalid_argument("flow-field figure: the filter wall's x and y differ in length");

    set_default_line_marker_size(2.0);
    if (ax == nullptr) {
        const bool default_size = member == FlowFieldMember::BoundaryLayerTOP;
        auto figure = default_size ? new_figure() : new_figure(12.0, 5.0);
        ax = figure->add_axes();
    } else {
        ax->clear();
    }
    remove_attached_colorbar(*ax);
    ax->set_equal_aspect(true);

    const auto mask = flow_field_point_mask(d, member);
    const auto x = select(d.x, mask);
    const auto y = select(d.y, mask);

    const PlotOptions& p = options;
    const bool show_points = p.show_points;
    const bool show_index = p.show_point_index;
    const Quantity quantities[] = {
        {"show_velocity", p.show_velocity, p.show_point_velocity, d.velocity, "Velocity [m/s]", 1},
        {"show_temp", p.show_temp, p.show_point_temp, d.temperature, "Temperature [K]", 1},
        {"show_pressure", p.show_pressure, p.show_point_pressure, d.pressure, "Pressure [Pa]", 3},
        {"show_density", p.show_density, p.show_point_density, d.density, "Density [kg/m^3]", 5},
    };
    const bool any_quantity =
        std::any_of(std::begin(quantities), std::end(quantities), [&](const Quantity& q) { return q.shown; });

    if (show_points && !any_quantity) {
        ax->scatter(Scatter{.x = x,
                            .y = y,
                            .color = kRed,
                            .colors = {},
                            .marker_area = 3.0,
                            .z = 1.0,
                            .label = "Calculated inner Points",
                            .values = {},
                            .value_name = {}});
        if (show_index) {
            std::vector<std::string> texts;
            for (std::size_t i = 0; i < x.size(); ++i) texts.push_back(std::to_string(i));
            label_points(*ax, x, y, texts);
        }
    }

    for (const Quantity& q : quantities) {
        if (!show_points || !q.shown) continue;
        if (q.values.size() != n)
            throw std::invalid_argument(std::string("flow-field figure: no values for ") + q.flag);
        const auto values = select(q.values, mask);

        // The scale runs from the smallest to the largest positive value. (Where points are
        // coloured at all, the largest filtered value is the largest positive one; NaN, which
        // has no colour, takes no part in either bound.)
        double vmin = std::numeric_limits<double>::infinity();
        double vmax = -std::numeric_limits<double>::infinity();
        for (double v : values) {
            if (!(v > 0.0)) continue;
            vmin = std::min(vmin, v);
            vmax = std::max(vmax, v);
        }
        if (vmax > 0.0) {
            const Normalize norm{vmin, vmax};
            Scatter dots{.x = {},
                         .y = {},
                         .color = kBlack,
                         .colors = {},
                         .marker_area = 10.0,
                         .z = 3.0,
                         .label = q.colorbar_label,
                         .values = {},
                         .value_name = {}};
            for (std::size_t i = 0; i < values.size(); ++i) {
                if (std::isnan(values[i])) continue;  // no colour for a missing value
                dots.x.push_back(x[i]);
                dots.y.push_back(y[i]);
                dots.colors.push_back(map_color(ColorMap::Turbo, norm, values[i]));
            }
            ax->scatter(std::move(dots));
            Axes* bar = ax->figure().append_colorbar(
                *ax, ColorBar{.label = q.colorbar_label, .map = ColorMap::Turbo, .vmin = vmin, .vmax = vmax});
            ax->set_attached_cbar(bar);
        }

        const bool show_value = q.value_labels;
        if (show_index || show_value) {
            std::vector<std::string> texts;
            for (std::size_t i = 0; i < values.size(); ++i) {
                const std::string value = fixed(values[i], q.decimals);
                if (show_index && show_value)
                    texts.push_back(std::to_string(i) + " | " + value);
                else if (show_index)
                    texts.push_back(std::to_string(i));
                else
                    texts.push_back(value);
            }
            label_points(*ax, x, y, texts);
        }
    }

    if (p.plot_contour) {
        Line wall;
        wall.x.assign(d.wall_x.begin(), d.wall_x.end());
        wall.y.assign(d.wall_y.begin(), d.wall_y.end());
        wall.color = kBlack;
        wall.width = 2.0;
        wall.z = 4.0;  // above the coloured points, below the labels
        ax->plot(std::move(wall));
    }

    // Limits from the drawn wall, drawn or not; the y axis starts just below the axis of
    // symmetry so that the points on it stay visible.
    const auto [xmin, xmax] = finite_min_max(d.wall_x);
    const auto [ymin_unused, ymax] = finite_min_max(d.wall_y);
    (void)ymin_unused;
    const double dx = xmax - xmin;
    ax->set_xlim(xmin - 0.035 * dx, xmax + 0.05 * dx);
    ax->set_ylim(-0.5, 1.5 * ymax);

    ax->set_xlabel("x [mm]");
    ax->set_ylabel("y [mm]");
    ax->set_title(std::string(flow_field_title(member)));
    ax->set_grid(true);
}

void plot_contour_figure(Axes* ax, std::span<const double> wall_x, std::span<const double> wall_y,
                         std::span<const double> points_x, std::span<const double> points_y, std::string_view title,
                         const PlotOptions& options)
{
    if (wall_x.size() != wall_y.size() || points_x.size() != points_y.size())
        throw std::invalid_argument("contour figure: x and y differ in length");

    set_default_line_marker_size(2.0);
    if (ax == nullptr) ax = new_figure()->add_axes();
    ax->set_equal_aspect(true);

    if (options.show_points) {
        ax->scatter(Scatter{.x = {points_x.begin(), points_x.end()},
                            .y = {points_y.begin(), points_y.end()},
                            .color = kRed,
                            .colors = {},
                            .marker_area = 3.0,
                            .z = 1.0,
                            .label = "Calculated inner Points",
                            .values = {},
                            .value_name = {}});
    }
    Line wall;
    wall.x.assign(wall_x.begin(), wall_x.end());
    wall.y.assign(wall_y.begin(), wall_y.end());
    wall.color = kBlack;
    ax->plot(std::move(wall));
    if (options.show_point_index) {
        for (std::size_t i = 0; i < wall_x.size(); ++i) {
            Text label;
            label.x = wall_x[i];
            label.y = wall_y[i];
            label.text = std::to_string(i);
            label.font_size = 8.0;
            ax->text(std::move(label));
        }
    }
    ax->set_xlabel("x [mm]");
    ax->set_ylabel("y [mm]");
    ax->set_title(std::string(title));
    ax->set_grid(true);
}

}  // namespace vantorel
