/*
 * Turns a nozzle wall and the points of a characteristic net into scatters, lines and texts on an
 * Axes. The flow-field path checks the lengths, prepares the axes, builds one mask of kept points
 * and passes coordinates and quantities through it, so that they stay index-aligned for dots,
 * labels and isolines alike. Stacking is set by explicit z values rather than by the order of the
 * calls. The contour path adds to the axes as it finds them and uses no mask. Both paths set the
 * process-wide marker size, and neither calls draw() or draw_idle().
 */
#include "figures/flow_field.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <stdexcept>
#include <utility>

#include "core/format.h"
#include "figures/figure.h"
#include "figures/isolines.h"
#include "figures/net_filter.h"
#include "figures/titles.h"

namespace vantorel {

namespace {

// Keeps the order of the values, so sequences filtered by the same mask still match index by
// index. The mask needs at least as many entries as there are values; empty values give an empty
// result.
std::vector<double> select(std::span<const double> values, const std::vector<bool>& mask)
{
    std::vector<double> out;
    for (std::size_t i = 0; i < values.size(); ++i)
        if (mask[i]) out.push_back(values[i]);
    return out;
}

// A flow quantity the points can be coloured by, in the units the figure shows it in.
struct Quantity {
    // Quotes the plot option that asked for the quantity, so the exception in shown_values tells
    // the caller which option lacks its data.
    const char* flag;  // names the quantity in an error
    bool shown;
    bool value_labels;
    // A view into the caller's FlowFieldData, one entry per net point before any filtering;
    // shown_values makes the filtered and scaled copy.
    std::span<const double> values;  // SI units
    std::string name;                // with its unit, for the colour bar and the read-out
    double scale = 1.0;              // shown value = SI value * scale
    // Colours and isoline levels follow log10, so values of zero or below get no dot and take no
    // part in the range.
    bool logarithmic = false;
};

// Pressures read best in MPa in the chamber and in kPa near the exit of a large expansion.
std::pair<std::string, double> pressure_unit(std::span<const double> pascal)
{
    // Starting at zero lets NaN and negative pressures lose every comparison, and an empty span
    // ends up in kPa. The caller passes the whole net, so points the mask drops also count towards
    // the unit.
    double highest = 0.0;
    for (double p : pascal)
        if (p > highest) highest = p;
    // A highest pressure of 7e6 Pa is shown as 7 MPa, while one of 8e5 Pa is shown as 800 kPa.
    // Name and factor are returned together so that they cannot disagree.
    if (highest >= 1e6) return {"Pressure [MPa]", 1e-6};
    return {"Pressure [kPa]", 1e-3};
}

// Four significant digits: 2.345, 3456, 0.1234.
std::string value_text(double value) { return format_general(value, 4); }

// Point labels of the flow-field figure: at the point, left-bottom anchored, above points and
// wall, shown only where they fit without overlap inside the axes.
void label_points(Axes& ax, const std::vector<double>& x, const std::vector<double>& y,
                  const std::vector<std::string>& texts)
{
    // Needs one text per point. The order of the calls matters: with declutter on, a label shown
    // earlier keeps its place and a later one that would overlap it is hidden.
    for (std::size_t i = 0; i < x.size(); ++i)
        ax.text(Text{.x = x[i],
                     .y = y[i],
                     .text = texts[i],
                     .font_size = 7.0,
                     .color = kBlack,
                     .z = 5.0,
                     .clip = true,
                     .declutter = true});
}

// Isolines of `values` at the kept net points, one line per level (segments apart by NaN), the
// first non-empty one named in the legend, each level labelled once where a label fits.
void draw_isolines(Axes& ax, const std::vector<double>& x, const std::vector<double>& y,
                   const std::vector<double>& values, std::span<const double> wall_x, std::span<const double> wall_y,
                   const std::string& name, bool logarithmic)
{
    // The bounds start inverted, so the first usable value sets both. With no usable value they
    // reach isoline_levels as +infinity and -infinity.
    double vmin = std::numeric_limits<double>::infinity(), vmax = -vmin;
    for (double v : values)
        if (std::isfinite(v) && (!logarithmic || v > 0.0)) vmin = std::min(vmin, v), vmax = std::max(vmax, v);
    const auto levels = isoline_levels(vmin, vmax, 10, logarithmic);
    const auto traced = trace_isolines({.x = x, .y = y, .value = values, .wall_x = wall_x, .wall_y = wall_y}, levels);
    bool named = false;
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    for (const IsolineLevel& level : traced) {
        // A level without segments must be skipped here: it has no median segment to label, and it
        // would use up the single legend name on an empty line.
        if (level.x.empty()) continue;
        Line line;
        line.color = Color{60, 60, 60};
        line.width = 0.8;
        line.z = 4.5;
        // Entries k and k + 1 are the two ends of one segment, hence the step of two. Two segments
        // become the six vertices a, b, NaN, c, d, NaN, so a whole level fits in one Line without
        // joining b to c.
        for (std::size_t k = 0; k + 1 < level.x.size(); k += 2) {
            line.x.insert(line.x.end(), {level.x[k], level.x[k + 1], kNaN});
            line.y.insert(line.y.end(), {level.y[k], level.y[k + 1], kNaN});
        }
        // Later levels keep an empty label, so the legend gets one entry for the whole family of
        // isolines.
        if (!named) line.label = "Isolines: " + name, named = true;
        // The level's value at its segment of median x, where a label has the best chance.
        std::vector<std::pair<double, std::size_t>> by_x;
        for (std::size_t k = 0; k + 1 < level.x.size(); k += 2) by_x.emplace_back(level.x[k], k);
        // A partial sort is enough, as only the middle element is read. With five segments it is
        // the third smallest starting x, with four the third as well (index 4 / 2 = 2).
        std::nth_element(by_x.begin(), by_x.begin() + static_cast<std::ptrdiff_t>(by_x.size() / 2), by_x.end());
        // The pair carries k, the index of the segment's first end in level.x, so the label is
        // anchored at that end and not half-way along the segment.
        const std::size_t mid = by_x[by_x.size() / 2].second;
        ax.text(Text{.x = level.x[mid],
                     .y = level.y[mid],
                     .text = value_text(level.level),
                     .font_size = 7.0,
                     .color = Color{40, 40, 40},
                     .z = 5.5,
                     .clip = true,
                     .declutter = true});
        ax.plot(std::move(line));
    }
}

// Skips NaN only; an infinity would become a bound. Empty or all-NaN input returns +infinity and
// -infinity, which plot_contour_figure recognises by testing that the upper bound is positive.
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

std::string flow_field_title(FlowFieldMember member)
{
    switch (member) {
    case FlowFieldMember::Ideal: return figure_title(Nozzle::Ideal, "flow field");
    case FlowFieldMember::TIC: return figure_title(Nozzle::TIC, "flow field");
    case FlowFieldMember::TOPFlow: return figure_title(Nozzle::TOP, "flow field");
    case FlowFieldMember::BoundaryLayerTIC: return figure_title(Nozzle::TIC, "flow field with boundary layer");
    case FlowFieldMember::BoundaryLayerTOP: return figure_title(Nozzle::TOP, "flow field with boundary layer");
    }
    // Reached only for a value outside the enumerators, since each of them returns above.
    return "";
}

std::vector<bool> flow_field_point_mask(const FlowFieldData& d, FlowFieldMember member)
{
    const std::size_t n = d.x.size();
    std::vector<bool> mask(n, true);
    for (std::size_t i = 0; i < n; ++i)
        if (is_origin_placeholder(d.x[i], d.y[i])) mask[i] = false;
    // This member keeps all points except the origin placeholders: neither the wall nor the
    // velocity filter applies, and no wall profile is built.
    if (member == FlowFieldMember::BoundaryLayerTOP) return mask;

    const bool own_filter_wall = !d.filter_wall_x.empty();
    // x and y switch together on the one test, so the profile never pairs the x of one wall with
    // the y of the other.
    const auto wall_x = own_filter_wall ? d.filter_wall_x : d.wall_x;
    const auto wall_y = own_filter_wall ? d.filter_wall_y : d.wall_y;
    const WallProfile wall(wall_x, wall_y, "flow-field figure");
    // A point exactly on the wall is kept. The test is written as a negated <= because any
    // comparison with NaN is false, which then drops the point; a plain > would keep it.
    for (std::size_t i = 0; i < n; ++i)
        if (!(d.y[i] <= wall(d.x[i]))) mask[i] = false;  // NaN coordinates fail too

    if (member == FlowFieldMember::TIC || member == FlowFieldMember::BoundaryLayerTIC) {
        // The truncated wall ends at its last point: points of the net beyond it are cut off.
        const double x_end = wall_x.back();
        // The absolute value makes the cut two-sided: with the wall ending at 180, points at 181
        // and at -181 are both dropped. The end is that of the filter wall when one is given.
        for (std::size_t i = 0; i < n; ++i)
            if (std::abs(d.x[i]) > x_end) mask[i] = false;
    }

    if (member == FlowFieldMember::TOPFlow) {
        // The flow in a parabolic wall leaves stray points of runaway velocity past the exit;
        // they are dropped against the last valid velocity. Points without a velocity stay.
        const auto last = std::find_if(d.velocity.rbegin(), d.velocity.rend(), [](double v) { return !std::isnan(v); });
        // The search runs backwards over the whole net, including points already masked out. With
        // velocities ending in 2500, NaN the reference is 2500 and the limit 3500 m/s. If all are
        // NaN, nothing is dropped here.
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
    // Checked before the axes are touched, so input rejected here leaves an existing figure as it
    // was. Velocity may not be empty even when it is not shown, because the TOPFlow mask reads it.
    if (d.y.size() != n || d.velocity.size() != n || !fits(d.temperature) || !fits(d.pressure) || !fits(d.density))
        throw std::invalid_argument("flow-field figure: the net sequences differ in length");
    if (d.wall_x.size() != d.wall_y.size() || d.wall_x.empty())
        throw std::invalid_argument("flow-field figure: the wall is empty or its x and y differ in length");
    if (d.filter_wall_x.size() != d.filter_wall_y.size())
        throw std::invalid_argument("flow-field figure: the filter wall's x and y differ in length");

    // Comes before any Line or Scatter is built, as their default sizes are read at construction.
    // The setting outlives this call: later default scatters get an area of 2 * 2 = 4 pt².
    set_default_line_marker_size(2.0);
    if (ax == nullptr) {
        const bool default_size = member == FlowFieldMember::BoundaryLayerTOP;
        auto figure = default_size ? new_figure() : new_figure(12.0, 5.0);
        ax = figure->add_axes();
    } else {
        ax->clear();
    }
    // Possible after clear() because that keeps the reference to the bar. Without this step a
    // redraw would append a second colour bar beside the old one.
    remove_attached_colorbar(*ax);
    ax->set_equal_aspect(true);

    const auto mask = flow_field_point_mask(d, member);
    const auto x = select(d.x, mask);
    const auto y = select(d.y, mask);

    const PlotOptions& p = options;
    const bool show_points = p.show_points;
    const bool show_index = p.show_point_index;
    const auto [pressure_name, pressure_scale] = pressure_unit(d.pressure);
    // The order carries meaning: the first quantity switched on wins when several are, and the
    // Mach number must stay at index 0 as the fallback for the isolines.
    const Quantity quantities[] = {
        {"show_mach", p.show_mach, p.show_point_mach, d.Ma, "Mach number"},
        {"show_velocity", p.show_velocity, p.show_point_velocity, d.velocity, "Velocity [m/s]"},
        {"show_temp", p.show_temp, p.show_point_temp, d.temperature, "Temperature [K]"},
        {"show_pressure", p.show_pressure, p.show_point_pressure, d.pressure, pressure_name, pressure_scale, true},
        {"show_density", p.show_density, p.show_point_density, d.density, "Density [kg/m³]"},
    };
    const Quantity* shown = nullptr;
    for (const Quantity& q : quantities)
        if (q.shown && !shown) shown = &q;

    // Plain red dots appear only when no quantity is switched on; otherwise the coloured dots
    // below take their place.
    if (show_points && !shown) {
        ax->scatter(Scatter{.x = x,
                            .y = y,
                            .color = kRed,
                            .colors = {},
                            .marker_area = 3.0,
                            .z = 1.0,
                            .label = "Net points",
                            .values = {},
                            .value_name = {}});
        if (show_index) {
            std::vector<std::string> texts;
            // The index counts the kept points, not the net: if net point 0 is masked out, the
            // label 0 stands at net point 1.
            for (std::size_t i = 0; i < x.size(); ++i) texts.push_back(std::to_string(i));
            label_points(*ax, x, y, texts);
        }
    }

    // A quantity's values at the kept points, in the units shown.
    const auto shown_values = [&](const Quantity& q) {
        // A quantity that may be empty while unused becomes required once it is coloured or
        // traced. With show_pressure on and no pressures for a non-empty net, the error names
        // show_pressure.
        if (q.values.size() != n)
            throw std::invalid_argument(std::string("flow-field figure: no values for ") + q.flag);
        std::vector<double> values = select(q.values, mask);
        for (double& v : values) v *= q.scale;
        return values;
    };

    if (shown && show_points) {
        const Quantity& q = *shown;
        const std::vector<double> values = shown_values(q);

        // The scale runs from the smallest to the largest positive value (NaN, which has no
        // colour, takes no part in either bound); on a log scale the colour follows log10.
        double vmin = std::numeric_limits<double>::infinity();
        double vmax = -std::numeric_limits<double>::infinity();
        for (double v : values) {
            if (!(v > 0.0)) continue;
            vmin = std::min(vmin, v);
            vmax = std::max(vmax, v);
        }
        // With no positive value vmax is still -infinity, so neither dots nor a colour bar are
        // added; this also keeps log10 away from the infinite start values. Labels are still
        // handled below.
        if (vmax > 0.0) {
            // The norm works in log10 while the colour bar further down takes the plain bounds
            // plus log_scale. Pressures from 0.1 to 10 MPa give a norm from -1 to 1, with 1 MPa at
            // its middle.
            const Normalize norm =
                q.logarithmic ? Normalize{std::log10(vmin), std::log10(vmax)} : Normalize{vmin, vmax};
            Scatter dots{.x = {},
                         .y = {},
                         .color = kBlack,
                         .colors = {},
                         .marker_area = 10.0,
                         .z = 3.0,
                         .label = {},  // the colour bar names the quantity
                         .values = {},
                         .value_name = q.name};
            for (std::size_t i = 0; i < values.size(); ++i) {
                // NaN is always left out, zero and negative values only on a log scale. A
                // temperature of 0 thus keeps its dot though it did not count towards vmin.
                if (!(values[i] > 0.0) && (q.logarithmic || std::isnan(values[i]))) continue;  // no colour
                dots.x.push_back(x[i]);
                dots.y.push_back(y[i]);
                dots.values.push_back(values[i]);
                dots.colors.push_back(
                    map_color(ColorMap::Turbo, norm, q.logarithmic ? std::log10(values[i]) : values[i]));
            }
            ax->scatter(std::move(dots));
            Axes* bar = ax->figure().append_colorbar(
                *ax,
                ColorBar{
                    .label = q.name, .map = ColorMap::Turbo, .vmin = vmin, .vmax = vmax, .log_scale = q.logarithmic});
            // Stored so that the next drawing into these axes can find this bar and remove it.
            ax->set_attached_cbar(bar);
        }

        if (show_index || q.value_labels) {
            std::vector<std::string> texts;
            // Runs over all kept points, not over the dots, so i matches x and y even where a
            // point was left without a dot. With both options on, a label reads like "12 | 2.345".
            for (std::size_t i = 0; i < values.size(); ++i) {
                const std::string value = value_text(values[i]);
                if (show_index && q.value_labels)
                    texts.push_back(std::to_string(i) + " | " + value);
                else if (show_index)
                    texts.push_back(std::to_string(i));
                else
                    texts.push_back(value);
            }
            label_points(*ax, x, y, texts);
        }
    }

    if (p.show_isolines) {
        // Of the colouring quantity, or of the Mach number over plain points.
        const Quantity& q = shown ? *shown : quantities[0];
        const std::vector<double> values = shown_values(q);
        const bool own_filter_wall = !d.filter_wall_x.empty();
        // Passes the filter wall when there is one, as the point mask does, so the tracing is
        // bounded by the inviscid wall and not by the displaced one that is drawn.
        draw_isolines(*ax, x, y, values, own_filter_wall ? d.filter_wall_x : d.wall_x,
                      own_filter_wall ? d.filter_wall_y : d.wall_y, q.name, q.logarithmic);
    }

    if (p.plot_contour) {
        const bool displaced =
            member == FlowFieldMember::BoundaryLayerTIC || member == FlowFieldMember::BoundaryLayerTOP;
        // For the boundary-layer members the filter wall is the contour before displacement, so it
        // is drawn dashed for comparison; without one, only the displaced wall appears.
        if (displaced && !d.filter_wall_x.empty()) {
            Line inviscid;
            inviscid.x.assign(d.filter_wall_x.begin(), d.filter_wall_x.end());
            inviscid.y.assign(d.filter_wall_y.begin(), d.filter_wall_y.end());
            inviscid.color = Color{110, 110, 110};
            inviscid.width = 1.0;
            inviscid.style = LineStyle::Dashed;
            inviscid.z = 4.0;
            inviscid.label = "Inviscid wall";
            ax->plot(std::move(inviscid));
        }
        Line wall;
        wall.x.assign(d.wall_x.begin(), d.wall_x.end());
        wall.y.assign(d.wall_y.begin(), d.wall_y.end());
        wall.color = kBlack;
        wall.width = 2.0;
        wall.z = 4.0;  // above the coloured points, below the labels
        wall.label = displaced ? "Displaced wall" : "Wall";
        ax->plot(std::move(wall));
    }

    // Limits from the drawn wall, drawn or not; the radius axis starts at the axis of symmetry.
    const auto [xmin, xmax] = finite_min_max(d.wall_x);
    const auto [ymin_unused, ymax] = finite_min_max(d.wall_y);
    (void)ymin_unused;
    const double dx = xmax - xmin;
    // Margins are fractions of the wall's length: a wall from -20 to 180 mm gives limits of -27
    // and 190. The limits come from the wall alone, so points outside it do not widen the view.
    ax->set_xlim(xmin - 0.035 * dx, xmax + 0.05 * dx);
    ax->set_ylim(0.0, 1.1 * ymax);

    ax->set_xlabel("x [mm]");
    ax->set_ylabel("y [mm]");
    ax->set_title(flow_field_title(member));
    ax->set_grid(true);
}

void plot_contour_figure(Axes* ax, std::span<const double> wall_x, std::span<const double> wall_y,
                         std::span<const double> points_x, std::span<const double> points_y, std::string_view title,
                         std::string_view points_label, const PlotOptions& options)
{
    // Only the pairing of x and y is checked; an empty wall or an empty set of points is accepted.
    if (wall_x.size() != wall_y.size() || points_x.size() != points_y.size())
        throw std::invalid_argument("contour figure: x and y differ in length");

    set_default_line_marker_size(2.0);
    // The temporary pointer to the figure ends with this statement; the axes stay valid because
    // the registry holds the figure too.
    if (ax == nullptr) ax = new_figure()->add_axes();
    ax->set_equal_aspect(true);

    if (options.show_points) {
        ax->scatter(Scatter{.x = {points_x.begin(), points_x.end()},
                            .y = {points_y.begin(), points_y.end()},
                            .color = kRed,
                            .colors = {},
                            .marker_area = 3.0,
                            .z = 1.0,
                            .label = std::string(points_label),
                            .values = {},
                            .value_name = {}});
    }
    Line wall;
    wall.x.assign(wall_x.begin(), wall_x.end());
    wall.y.assign(wall_y.begin(), wall_y.end());
    wall.color = kBlack;
    wall.label = "Wall";
    const auto [ymin_unused, ymax] = finite_min_max(wall_y);
    (void)ymin_unused;
    ax->plot(std::move(wall));
    // An empty wall, or one without a positive radius, leaves the y limits as they were instead of
    // setting an inverted or infinite range.
    if (ymax > 0.0) ax->set_ylim(0.0, 1.1 * ymax);
    if (options.show_point_index) {
        // Numbers the vertices of the wall, not the construction points. These labels do not
        // declutter, so all of them are shown even where they overlap.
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
