/*
 * Draws the designs of a parameter study as a coloured map over two varied keys, or as a curve
 * when the study varies a single key. draw_landscape checks its input, asks sweep_optimum for the
 * best design that passes both verdicts, and keeps the rows that share that design's values on the
 * keys not plotted. It hands this slice to draw_map or draw_curve, which mark the same optimum
 * through mark_optimum. Axis labels and title words come from one name table, with the parameter
 * labels as fallback. The checks run before the axes are cleared, so a rejected study leaves an
 * existing drawing as it was.
 */
#include "sweep/landscape_figure.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <stdexcept>
#include <utility>
#include <vector>

#include "core/format.h"
#include "figures/figure.h"
#include "figures/isolines.h"
#include "figures/net_filter.h"
#include "io/parameter_table.h"

namespace vantorel {

namespace {

// Serves two purposes: it leaves a map cell without a value, and it ends a segment in an isoline's
// point list so that the next one is not joined to it.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// How figures name the result columns and the keys commonly studied. `label` is for an axis or
// a colour bar (empty: the window's label of the store key); `name` is for a title.
struct ColumnName {
    std::string_view column, label, name;
};
// An entry may leave `label` empty, but `name` must be filled in, because title_name returns it
// without a fallback.
constexpr ColumnName kColumnNames[] = {
    {"Cf", "Thrust coefficient Cf [-]", "Cf"},
    {"Isp_s", "Specific impulse [s]", "Isp"},
    {"Cf_vac", "Vacuum thrust coefficient [-]", "vacuum Cf"},
    {"Isp_vac_s", "Vacuum specific impulse [s]", "vacuum Isp"},
    {"expansion_ratio", "Expansion ratio [-]", "expansion ratio"},
    {"length_mm", "Length [mm]", "length"},
    {"exit_radius_mm", "Exit radius [mm]", "exit radius"},
    {"exit_wall_angle_deg", "Exit wall angle [°]", "exit wall angle"},
    {"divergence_loss_percent", "Divergence loss [%]", "divergence loss"},
    {"friction_loss_percent", "Friction loss [%]", "friction loss"},
    {"summerfield_ok", "Summerfield criterion met [1 yes, 0 no]", "Summerfield verdict"},
    {"envelope_ok", "Within the envelope [1 yes, 0 no]", "envelope verdict"},
    {"Mach_exit", "", "exit Mach number"},
    {"max_length_percent", "", "truncation"},
    {"CC_P", "", "chamber pressure"},
    {"propellant_OF", "", "O/F"},
    {"theta_max_deg", "", "initial wall angle"},
    {"theta_exit_deg", "", "exit wall angle"},
};

// Returns a pointer into the constant table, so it stays valid for the whole run; null means the
// column is not listed and the caller must find another name.
const ColumnName* find_name(std::string_view column)
{
    for (const ColumnName& n : kColumnNames)
        if (n.column == column) return &n;
    return nullptr;
}

// The short name of a column for a title: the table's, or the axis label without its unit.
std::string title_name(std::string_view column)
{
    if (const ColumnName* n = find_name(column)) return std::string(n->name);
    std::string label = landscape_axis_label(column);
    // Cuts the unit only when the label ends in a bracket: "Wall length [mm]" becomes "Wall
    // length", while a label with a bracket in its middle stays whole.
    if (const auto unit = label.rfind(" ["); unit != std::string::npos && label.back() == ']') label.resize(unit);
    // Lowers the first letter so the name reads on inside a title, "Wall length" giving "wall
    // length". A label equal to the key itself is left alone, since changing its case would
    // misspell the key.
    if (!label.empty() && label.front() >= 'A' && label.front() <= 'Z' && label != column)
        label.front() = static_cast<char>(label.front() - 'A' + 'a');
    return label;
}


// Turns a key into its position in axis_keys, which is also the index of its value in each row's
// `varied`. An unknown key throws, with `role` telling the caller which of the two axes was wrong.
std::size_t axis_index(const SweepTable& table, const std::string& key, const char* role)
{
    const auto found = std::find(table.axis_keys.begin(), table.axis_keys.end(), key);
    if (found == table.axis_keys.end())
        throw std::invalid_argument(std::string("landscape: the ") + role + " key " + key +
                                    " is not a varied key of the study");
    return static_cast<std::size_t>(found - table.axis_keys.begin());
}

// Accepts a varied key as well as a result column, so a study can also be coloured by one of its
// own inputs.
void require_column(const SweepTable& table, const std::string& column)
{
    const auto columns = sweep_result_columns();
    const bool known = std::find(columns.begin(), columns.end(), column) != columns.end() ||
                       std::find(table.axis_keys.begin(), table.axis_keys.end(), column) != table.axis_keys.end();
    if (!known) throw std::invalid_argument("landscape: " + column + " is neither a result column nor a varied key");
}

// Takes the vector by value, so the caller's order is untouched. Values merge only when exactly
// equal; two that differ in the last digit give two separate rows or columns of cells.
std::vector<double> distinct_sorted(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    values.erase(std::unique(values.begin(), values.end()), values.end());
    return values;
}

// A position measured in cells (0 at the first centre, 1 at the second, ...) as a value:
// isolines are traced in cell units, where the grid is square whatever the keys' units.
double at_cell_position(const std::vector<double>& centres, double position)
{
    // A single centre has no neighbour to interpolate towards, and size() - 2 below would wrap
    // around.
    if (centres.size() == 1) return centres.front();
    const auto last = static_cast<double>(centres.size() - 1);
    const double t = std::clamp(position, 0.0, last);
    // The cap keeps i + 1 inside the vector at the far end. With centres 10, 20, 40, position 1.5
    // gives i = 1 and 20 + 0.5 × 20 = 30; position 2 also gives i = 1, with a fraction of 1, and
    // so 40.
    const auto i = std::min(static_cast<std::size_t>(t), centres.size() - 2);
    return centres[i] + (t - static_cast<double>(i)) * (centres[i + 1] - centres[i]);
}

// `measure` must be one of the four names optimum_measure returns, because the last branch below
// labels whatever is left as vacuum Isp. The position is passed in separately: on a map it is the
// two keys' values, on a curve the key and the plotted column, which need not be the measure.
void mark_optimum(Axes& ax, const SweepTable& table, const SweepRow& best, std::string_view measure, double x, double y)
{
    // A black disc with a white centre reads on every colour of the map. The legend carries
    // the value; the label beside the marker shows where it fits inside the axes.
    const double value = sweep_value(table, best, measure);
    const std::string cf = measure == "Cf"       ? "Cf " + format_fixed(value, 4)
                           : measure == "Cf_vac" ? "Cf vac " + format_fixed(value, 4)
                           : measure == "Isp_s"  ? "Isp " + format_fixed(value, 1) + " s"
                                                 : "Isp vac " + format_fixed(value, 1) + " s";
    ax.scatter(Scatter{.x = {x},
                       .y = {y},
                       .color = kBlack,
                       .marker_area = 90.0,
                       .z = 6.0,
                       .label = std::string(kOptimumLabel) + ": " + cf});
    ax.scatter(Scatter{.x = {x}, .y = {y}, .color = Color{255, 255, 255}, .marker_area = 20.0, .z = 6.1});
    ax.text(Text{.x = x,
                 .y = y,
                 .text = "  " + cf,
                 .font_size = 9.0,
                 .color = kBlack,
                 .z = 6.2,
                 .clip = true,
                 .declutter = true});
}

// Isolines of the nozzle length over the grid of cells, each level labelled once in mm; the
// levels are spread over lo..hi.
void draw_length_isolines(Axes& ax, const std::vector<double>& xs, const std::vector<double>& ys,
                          const std::vector<double>& length, double lo, double hi)
{
    // Cells without a finite length are left out instead of being passed on as NaN; `ci` and `cj`
    // hold the cell indices of those that remain.
    std::vector<double> ci, cj, value;
    for (std::size_t j = 0; j < ys.size(); ++j)
        for (std::size_t i = 0; i < xs.size(); ++i)
            if (const double v = length[j * xs.size() + i]; std::isfinite(v))
                ci.push_back(static_cast<double>(i)), cj.push_back(static_cast<double>(j)), value.push_back(v);
    // Fewer than three points enclose no area to contour. This return also keeps the reversed
    // infinite limits of a span without any finite length away from isoline_levels.
    if (value.size() < 3) return;
    const auto levels = isoline_levels(lo, hi, 6, false);
    bool named = false;
    for (const IsolineLevel& level : trace_isolines({.x = ci, .y = cj, .value = value}, levels)) {
        if (level.x.empty()) continue;
        Line line{.color = Color{40, 40, 40}, .width = 0.8, .z = 4.0, .style = LineStyle::Dashed};
        // A level's points come in pairs, each pair being one separate segment, hence the step of
        // two. The NaN after each pair breaks the line there.
        for (std::size_t k = 0; k + 1 < level.x.size(); k += 2) {
            line.x.insert(line.x.end(), {at_cell_position(xs, level.x[k]), at_cell_position(xs, level.x[k + 1]), kNaN});
            line.y.insert(line.y.end(), {at_cell_position(ys, level.y[k]), at_cell_position(ys, level.y[k + 1]), kNaN});
        }
        // Only the first level drawn gets the legend label, so the legend shows one entry for the
        // whole set of isolines.
        if (!named) line.label = kLengthIsolinesLabel, named = true;
        // The label at the level's middle segment.
        const std::size_t mid = (level.x.size() / 2) / 2 * 2;
        ax.text(Text{.x = at_cell_position(xs, level.x[mid]),
                     .y = at_cell_position(ys, level.y[mid]),
                     .text = format_general(level.level) + " mm",
                     .font_size = 8.0,
                     .color = Color{20, 20, 20},
                     .z = 5.0,
                     .clip = true,
                     .declutter = true});
        ax.plot(std::move(line));
    }
}

// The column coloured over the cells of the two keys, the hatched cells, the optimum and the
// length isolines.
void draw_map(Axes& ax, const SweepTable& table, const std::vector<const SweepRow*>& rows, std::size_t ix,
              std::size_t iy, const LandscapeOptions& options, const SweepRow* best)
{
    std::vector<double> x_values, y_values;
    for (const SweepRow* row : rows) x_values.push_back(row->varied[ix]), y_values.push_back(row->varied[iy]);
    const std::vector<double> xs = distinct_sorted(x_values), ys = distinct_sorted(y_values);
    // The lookup finds an exact match because xs and ys were built from these same rows; a row
    // from outside the slice could land on a wrong cell or past the end.
    const auto cell_of = [&](const SweepRow& row) {
        const auto i = static_cast<std::size_t>(std::lower_bound(xs.begin(), xs.end(), row.varied[ix]) - xs.begin());
        const auto j = static_cast<std::size_t>(std::lower_bound(ys.begin(), ys.end(), row.varied[iy]) - ys.begin());
        return std::pair{i, j};
    };
    // Cell i reaches from edge i to edge i + 1, so there is one more edge than there are centres.
    const std::vector<double> x_edges = cell_edges(xs), y_edges = cell_edges(ys);
    const auto cell_polygon = [&](std::size_t i, std::size_t j) {
        return Polygon{.x = {x_edges[i], x_edges[i + 1], x_edges[i + 1], x_edges[i]},
                       .y = {y_edges[j], y_edges[j], y_edges[j + 1], y_edges[j + 1]}};
    };

    // Cells without a design (a cancelled run) stay blank, as do the failed designs' cells.
    CellMap map{.x = xs, .y = ys, .values = std::vector<double>(xs.size() * ys.size(), kNaN)};
    // Uses the same layout as map.values, with x running fastest: with 4 x values, cell i = 1, j =
    // 2 is element 2 × 4 + 1 = 9. draw_length_isolines and span_of index it the same way.
    std::vector<double> length(map.values.size(), kNaN);
    Region failed{.hatch = Hatch::Cross, .color = Color{90, 90, 90}, .z = 0.6, .label = kFailedDesignsLabel};
    Region separated{.hatch = Hatch::Diagonal, .color = Color{200, 0, 0}, .z = 0.7, .label = kSeparationLabel};
    Region outside{.hatch = Hatch::BackDiagonal, .color = kBlack, .z = 0.8, .label = kOutsideEnvelopeLabel};
    Scatter designs{
        .color = Color{30, 30, 30}, .marker_area = 4.0, .z = 3.0, .value_name = landscape_axis_label(options.column)};
    for (const SweepRow* row : rows) {
        const auto [i, j] = cell_of(*row);
        // A failed design gets only its hatch: the early continue leaves its value and length NaN
        // and adds no point to read out.
        if (row->failed()) {
            failed.polygons.push_back(cell_polygon(i, j));
            continue;
        }
        const double v = sweep_value(table, *row, options.column);
        // If two rows share a cell, the later one's value stays.
        map.values[j * xs.size() + i] = v;
        length[j * xs.size() + i] = row->length_mm;
        if (!row->summerfield_ok) separated.polygons.push_back(cell_polygon(i, j));
        if (!row->envelope_ok) outside.polygons.push_back(cell_polygon(i, j));
        // The designs as points that carry the value: the canvas reads it out under the cursor.
        designs.x.push_back(xs[i]), designs.y.push_back(ys[j]), designs.values.push_back(v);
    }

    // The colours span the designs that pass both verdicts: a strongly over-expanded design
    // (Cf far below the rest) would otherwise flatten the landscape where the choice lies.
    // Cells beyond the span take the end colours; they are hatched anyway. Where no design
    // passes, the colours span them all.
    // The length isolines are spread over the passing designs' lengths in the same way.
    const auto span_of = [&](const std::vector<double>& values) {
        std::pair range{std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()};
        // The second pass runs only if the first found no finite value, since `range` is then
        // still reversed. With passing values 1.5 and 1.6 and a breaching 0.9, the first pass ends
        // with 1.5 to 1.6 and 0.9 is never looked at.
        for (bool passing_only : {true, false}) {
            for (const SweepRow* row : rows) {
                if (row->failed() || (passing_only && !(row->summerfield_ok && row->envelope_ok))) continue;
                const auto [i, j] = cell_of(*row);
                if (const double v = values[j * xs.size() + i]; std::isfinite(v))
                    range.first = std::min(range.first, v), range.second = std::max(range.second, v);
            }
            if (range.first <= range.second) break;
        }
        return range;
    };
    // Both spans must be taken before map is moved into the axes below, as span_of reads
    // map.values.
    const auto [vmin, vmax] = span_of(map.values);
    const auto [length_lo, length_hi] = span_of(length);
    // False only when no design in the slice has a finite value. The limits are then infinite, so
    // they are neither set on the map nor given to a colour bar.
    const bool coloured = vmin <= vmax;
    if (coloured) map.vmin = vmin, map.vmax = vmax;
    ax.cell_map(std::move(map));
    for (Region* region : {&failed, &separated, &outside})
        if (!region->polygons.empty()) ax.region(std::move(*region));
    if (!designs.x.empty()) ax.scatter(std::move(designs));
    if (options.length_isolines) draw_length_isolines(ax, xs, ys, length, length_lo, length_hi);
    if (best) mark_optimum(ax, table, *best, optimum_measure(options.column), best->varied[ix], best->varied[iy]);
    if (coloured) {
        Axes* bar = ax.figure().append_colorbar(
            ax, ColorBar{.label = landscape_axis_label(options.column), .vmin = vmin, .vmax = vmax});
        // Records the bar on the axes so that remove_attached_colorbar can take it away when the
        // same axes are drawn again.
        ax.set_attached_cbar(bar);
    }
    // Limits lie on the outer cell edges, not on the outer centres, which would cut the border
    // cells in half.
    ax.set_xlim(x_edges.front(), x_edges.back());
    ax.set_ylim(y_edges.front(), y_edges.back());
    ax.set_ylabel(landscape_axis_label(table.axis_keys[iy]));
}

// The column over one key: a line through the designs with a result, the verdicts' breaches
// marked, the optimum labelled.
void draw_curve(Axes& ax, const SweepTable& table, const std::vector<const SweepRow*>& rows, std::size_t ix,
                const LandscapeOptions& options, const SweepRow* best)
{
    std::vector<const SweepRow*> shown;
    // Designs without a finite result are dropped, so the line joins the neighbours on either side
    // directly instead of showing a gap.
    for (const SweepRow* row : rows)
        if (!row->failed() && std::isfinite(sweep_value(table, *row, options.column))) shown.push_back(row);
    // The line connects points in the order given, so rows must be sorted by the key; rows with
    // equal keys keep their table order.
    std::stable_sort(shown.begin(), shown.end(),
                     [ix](const SweepRow* a, const SweepRow* b) { return a->varied[ix] < b->varied[ix]; });
    Line line{.color = kBlue, .markers = true, .marker_size = 4.0};
    // The separation mark is larger and lies below the envelope mark, so a design that breaches
    // both shows a red rim around a black centre.
    Scatter separated{.color = Color{200, 0, 0}, .marker_area = 60.0, .z = 2.5, .label = kSeparationLabel};
    Scatter outside{.color = kBlack, .marker_area = 30.0, .z = 2.6, .label = kOutsideEnvelopeLabel};
    for (const SweepRow* row : shown) {
        const double x = row->varied[ix], y = sweep_value(table, *row, options.column);
        line.x.push_back(x), line.y.push_back(y);
        if (!row->summerfield_ok) separated.x.push_back(x), separated.y.push_back(y);
        if (!row->envelope_ok) outside.x.push_back(x), outside.y.push_back(y);
    }
    ax.plot(std::move(line));
    for (Scatter* marks : {&separated, &outside})
        if (!marks->x.empty()) ax.scatter(std::move(*marks));
    if (best)
        mark_optimum(ax, table, *best, optimum_measure(options.column), best->varied[ix],
                     sweep_value(table, *best, options.column));
    ax.set_ylabel(landscape_axis_label(options.column));
    ax.set_grid(true);
}

}  // namespace

// Returns the passing design with the largest finite measure, or null if there is none. The
// comparison is strict, so the first row wins a tie, and the first candidate is taken whatever its
// sign. The pointer refers into table.rows and holds only as long as those rows are not changed.
const SweepRow* sweep_optimum(const SweepTable& table, std::string_view measure)
{
    const SweepRow* best = nullptr;
    double best_value = 0.0;
    for (const SweepRow& row : table.rows) {
        if (row.failed() || !row.summerfield_ok || !row.envelope_ok) continue;
        const double value = sweep_value(table, row, measure);
        if (std::isfinite(value) && (!best || value > best_value)) best = &row, best_value = value;
    }
    return best;
}

// Chooses what "best" means for a plotted column: a thrust coefficient or specific impulse is
// judged by itself, anything else, such as length_mm, by Cf. It returns the matching literal and
// not the argument, so the result outlives the caller's string.
std::string_view optimum_measure(std::string_view column)
{
    for (std::string_view merit : {"Cf", "Isp_s", "Cf_vac", "Isp_vac_s"})
        if (column == merit) return merit;
    return "Cf";
}

// Falls back to the parameter label in two cases: the column is not in the table, or its entry has
// an empty label, as for CC_P.
std::string landscape_axis_label(std::string_view column)
{
    if (const ColumnName* n = find_name(column); n && !n->label.empty()) return std::string(n->label);
    return std::string(parameter_label(column));
}

void draw_landscape(Axes* ax_given, const SweepTable& table, const LandscapeOptions& options)
{
    if (table.axis_keys.empty()) throw std::invalid_argument("landscape: the study varies no key");
    if (table.rows.empty()) throw std::invalid_argument("landscape: the study has no design");
    require_column(table, options.column);
    // A study of two or more keys is drawn as a map even if no y key was chosen; a curve needs a
    // single varied key and an empty y_key.
    const bool map = !options.y_key.empty() || table.axis_keys.size() >= 2;
    const std::size_t ix = axis_index(table, options.x_key.empty() ? table.axis_keys[0] : options.x_key, "x");
    const std::size_t iy =
        map ? axis_index(table, options.y_key.empty() ? table.axis_keys[ix == 1 ? 0 : 1] : options.y_key, "y") : ix;
    if (map && ix == iy) throw std::invalid_argument("landscape: x and y are the same key " + table.axis_keys[ix]);
    // The code below indexes `varied` by key position, so each row must have a value for every
    // key.
    for (const SweepRow& row : table.rows)
        if (row.varied.size() != table.axis_keys.size())
            throw std::invalid_argument("landscape: a row has " + std::to_string(row.varied.size()) +
                                        " varied values for " + std::to_string(table.axis_keys.size()) + " keys");

    // The other keys are held at the optimum's values: the slice through the best design.
    const SweepRow* best = sweep_optimum(table, optimum_measure(options.column));
    // Without a passing design the first row fixes the slice instead, and the title says so.
    const SweepRow& reference = best ? *best : table.rows.front();
    std::vector<const SweepRow*> rows;
    std::string held;
    for (const SweepRow& row : table.rows) {
        bool in_slice = true;
        // Compares exactly, so a value that differs only by rounding falls outside the slice. The
        // reference row matches itself, which keeps the optimum among the rows drawn.
        for (std::size_t k = 0; k < table.axis_keys.size(); ++k)
            if (k != ix && k != iy && row.varied[k] != reference.varied[k]) in_slice = false;
        if (in_slice) rows.push_back(&row);
    }
    for (std::size_t k = 0; k < table.axis_keys.size(); ++k)
        if (k != ix && k != iy)
            held +=
                (held.empty() ? "" : ", ") + title_name(table.axis_keys[k]) + " " + format_general(reference.varied[k]);

    DrawTarget target(ax_given, kDefaultFigureWidth, kDefaultFigureHeight);
    Axes& ax = *target.ax;
    ax.clear();
    // Done for the curve as well, which has no colour bar of its own and would otherwise keep the
    // one from an earlier map.
    remove_attached_colorbar(ax);
    if (map)
        draw_map(ax, table, rows, ix, iy, options, best);
    else
        draw_curve(ax, table, rows, ix, options, best);
    ax.set_xlabel(landscape_axis_label(table.axis_keys[ix]));
    // A map of Cf over CC_P and propellant_OF, with max_length_percent held at 80, reads "Trade
    // study: Cf over chamber pressure and O/F (truncation 80, held at the optimum)".
    std::string title = "Trade study: " + title_name(options.column) + " over " + title_name(table.axis_keys[ix]);
    if (map) title += " and " + title_name(table.axis_keys[iy]);
    if (!held.empty()) title += " (" + held + (best ? ", held at the optimum)" : ", held at the first design)");
    ax.set_title(std::move(title));
    target.show();
}

}  // namespace vantorel
