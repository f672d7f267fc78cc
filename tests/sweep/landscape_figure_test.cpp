#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "figures/figure.h"
#include "sweep/landscape_figure.h"

namespace vantorel {
namespace {

// A 4 x 3 study over exit Mach number (x) and truncation (y), built by hand:
//   Cf = 1.5 + 0.05 i + 0.01 j, length = 100 (i + 1) + 50 j mm (linear in the cell indices);
//   design (i 1, j 2) failed; design (i 3, j 0) has the highest Cf of all but breaks the
//   Summerfield criterion, so the optimum is (i 3, j 2) with Cf 1.67.
const std::vector<double> kMach = {3.0, 3.5, 4.0, 4.5};
const std::vector<double> kTruncation = {60.0, 80.0, 100.0};

double cf_at(std::size_t i, std::size_t j) { return 1.5 + 0.05 * double(i) + 0.01 * double(j); }
double length_at(double mach, double truncation)
{
    return 100.0 * ((mach - 3.0) / 0.5 + 1.0) + 50.0 * (truncation - 60.0) / 20.0;
}

SweepRow row_at(std::size_t index, std::vector<double> varied)
{
    SweepRow row;
    row.index = index;
    row.varied = std::move(varied);
    row.summerfield_ok = true;
    row.envelope_ok = true;
    return row;
}

SweepTable small_study()
{
    SweepTable table{.comment = "test", .axis_keys = {"Mach_exit", "max_length_percent"}, .rows = {}};
    for (std::size_t i = 0; i < kMach.size(); ++i)
        for (std::size_t j = 0; j < kTruncation.size(); ++j) {
            SweepRow row = row_at(table.rows.size(), {kMach[i], kTruncation[j]});
            if (i == 1 && j == 2) {
                row.error = "Please increase resolution (n_lines) in parameters";
            } else {
                row.Cf = (i == 3 && j == 0) ? 1.9 : cf_at(i, j);
                row.length_mm = length_at(kMach[i], kTruncation[j]);
                row.summerfield_ok = !(i == 3 && j == 0);
            }
            table.rows.push_back(std::move(row));
        }
    return table;
}

AxesSnapshot drawn(const SweepTable& table, const LandscapeOptions& options = {})
{
    Figure figure;
    Axes* ax = figure.add_axes();
    draw_landscape(ax, table, options);
    return ax->snapshot();
}

const Region* region_named(const AxesSnapshot& a, const std::string& label)
{
    for (const Region& r : a.regions)
        if (r.label == label) return &r;
    return nullptr;
}

// The centres of a region's polygons.
std::vector<std::pair<double, double>> centres(const Region& r)
{
    std::vector<std::pair<double, double>> out;
    for (const Polygon& p : r.polygons) {
        const auto [x0, x1] = std::minmax_element(p.x.begin(), p.x.end());
        const auto [y0, y1] = std::minmax_element(p.y.begin(), p.y.end());
        out.emplace_back(0.5 * (*x0 + *x1), 0.5 * (*y0 + *y1));
    }
    return out;
}

// The scatter whose legend entry starts with `label`.
const Scatter* scatter_named(const AxesSnapshot& a, const std::string& label)
{
    for (const Scatter& s : a.scatters)
        if (s.label.starts_with(label)) return &s;
    return nullptr;
}

TEST(LandscapeFigure, MapHoldsTheColumnAtItsCells)
{
    const AxesSnapshot a = drawn(small_study());
    ASSERT_EQ(a.cell_maps.size(), 1u);
    const CellMap& map = a.cell_maps.front();
    EXPECT_EQ(map.x, kMach);
    EXPECT_EQ(map.y, kTruncation);
    ASSERT_EQ(map.values.size(), 12u);
    for (std::size_t i = 0; i < 4; ++i)
        for (std::size_t j = 0; j < 3; ++j) {
            const double v = map.values[j * 4 + i];
            if (i == 1 && j == 2)
                EXPECT_TRUE(std::isnan(v)) << "the failed design's cell is blank";
            else
                EXPECT_DOUBLE_EQ(v, (i == 3 && j == 0) ? 1.9 : cf_at(i, j)) << i << "," << j;
        }
    // The colours span the designs that pass (not the separated design's 1.9), and the bar
    // beside the axes says so.
    EXPECT_DOUBLE_EQ(map.vmin, 1.5);
    EXPECT_DOUBLE_EQ(map.vmax, 1.67);
    ASSERT_EQ(a.colorbars.size(), 1u);
    EXPECT_EQ(a.colorbars[0].label, "Thrust coefficient Cf [-]");
    EXPECT_DOUBLE_EQ(a.colorbars[0].vmin, 1.5);
    EXPECT_DOUBLE_EQ(a.colorbars[0].vmax, 1.67);

    EXPECT_EQ(a.title, "Trade study: Cf over exit Mach number and truncation");
    EXPECT_EQ(a.xlabel, "Exit Mach number [-]");
    EXPECT_EQ(a.ylabel, "Length [% of ideal contour]");  // as the window labels the key
    // The axes show the cells whole: from the first cell's outer edge to the last one's.
    ASSERT_TRUE(a.xlim && a.ylim);
    EXPECT_DOUBLE_EQ(a.xlim->lower, 2.75);
    EXPECT_DOUBLE_EQ(a.xlim->upper, 4.75);
    EXPECT_DOUBLE_EQ(a.ylim->lower, 50.0);
    EXPECT_DOUBLE_EQ(a.ylim->upper, 110.0);
}

TEST(LandscapeFigure, FailedAndSeparatedCellsAreHatchedApart)
{
    const AxesSnapshot a = drawn(small_study());
    const Region* failed = region_named(a, kFailedDesignsLabel);
    const Region* separated = region_named(a, kSeparationLabel);
    ASSERT_TRUE(failed && separated);
    EXPECT_EQ(centres(*failed), (std::vector<std::pair<double, double>>{{3.5, 100.0}}));
    EXPECT_EQ(centres(*separated), (std::vector<std::pair<double, double>>{{4.5, 60.0}}));
    EXPECT_NE(failed->hatch, separated->hatch);
    // No design is outside the envelope: no empty legend entry for it.
    EXPECT_EQ(region_named(a, kOutsideEnvelopeLabel), nullptr);
}

TEST(LandscapeFigure, OptimumIsTheBestDesignThatPasses)
{
    const AxesSnapshot a = drawn(small_study());
    const Scatter* optimum = scatter_named(a, kOptimumLabel);
    ASSERT_NE(optimum, nullptr);
    EXPECT_EQ(optimum->x, std::vector<double>{4.5});
    EXPECT_EQ(optimum->y, std::vector<double>{100.0});
    EXPECT_EQ(optimum->label, "Optimum: Cf 1.6700");
    EXPECT_TRUE(std::any_of(a.texts.begin(), a.texts.end(),
                            [](const Text& t) { return t.text.find("Cf 1.6700") != std::string::npos; }));
}

// Shown by a figure of merit, the landscape marks the best design by that figure (an O/F study
// seen by its vacuum Isp is run for the O/F of highest Isp, not of highest Cf); shown by any
// other column, by Cf. Over one key as over two.
TEST(LandscapeFigure, OptimumFollowsTheFigureOfMeritShown)
{
    SweepTable of{.comment = "test", .axis_keys = {"propellant_OF"}, .rows = {}};
    const std::vector<double> ratios = {2.0, 2.4, 2.8, 3.2};
    const std::vector<double> isp_vac = {320.0, 345.0, 340.0, 330.0};
    for (std::size_t i = 0; i < ratios.size(); ++i) {
        SweepRow row = row_at(i, {ratios[i]});
        row.Cf = 1.6 + 0.05 * double(i);  // rises with the O/F
        row.Isp_vac_s = isp_vac[i];
        row.length_mm = 1000.0;
        of.rows.push_back(std::move(row));
    }
    const struct {
        const char* column;
        double x;
        const char* label;
    } cases[] = {{"Isp_vac_s", 2.4, "Optimum: Isp vac 345.0 s"},
                 {"Cf", 3.2, "Optimum: Cf 1.7500"},
                 {"length_mm", 3.2, "Optimum: Cf 1.7500"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.column);
        const AxesSnapshot a = drawn(of, {.column = c.column});
        const Scatter* optimum = scatter_named(a, kOptimumLabel);
        ASSERT_NE(optimum, nullptr);
        EXPECT_EQ(optimum->x, std::vector<double>{c.x});
        EXPECT_EQ(optimum->label, c.label);
    }
    EXPECT_EQ(optimum_measure("Isp_s"), "Isp_s");
    EXPECT_EQ(optimum_measure("expansion_ratio"), "Cf");
    // Over two keys: the best vacuum Isp of the small study is another design than its best Cf.
    SweepTable two = small_study();
    for (SweepRow& row : two.rows) row.Isp_vac_s = row.failed() ? SweepRow::kNone : 300.0 + row.varied[1];
    two.rows[0].Isp_vac_s = 500.0;  // Mach 3.0, 60 %
    const AxesSnapshot a = drawn(two, {.column = "Isp_vac_s"});
    const Scatter* optimum = scatter_named(a, kOptimumLabel);
    ASSERT_NE(optimum, nullptr);
    EXPECT_EQ(optimum->x, std::vector<double>{3.0});
    EXPECT_EQ(optimum->y, std::vector<double>{60.0});
}

TEST(LandscapeFigure, LengthIsolinesFollowTheLengthAndAreLabelledInMm)
{
    const AxesSnapshot a = drawn(small_study());
    std::vector<std::string> labels;
    for (const Text& t : a.texts)
        if (t.text.ends_with(" mm")) labels.push_back(t.text);
    std::size_t isolines = 0;
    for (const Line& line : a.lines) {
        std::vector<double> along;
        for (std::size_t k = 0; k < line.x.size(); ++k)
            if (std::isfinite(line.x[k])) along.push_back(length_at(line.x[k], line.y[k]));
        ASSERT_FALSE(along.empty());
        // Every vertex of a level lies where the (linear) length has that level's value. The
        // isolines are traced on a fine grid refitted from the designs by local planes, which
        // near a node that coincides with a design fall back to a weighted mean: a line may
        // stray by about 1 % of a cell (50 mm here). A wrong cell-to-key mapping misses by
        // tens of mm.
        const double level = std::round(along.front() / 50.0) * 50.0;
        for (double v : along) EXPECT_NEAR(v, level, 1.0);
        char text[32];
        std::snprintf(text, sizeof text, "%.6g mm", level);
        EXPECT_NE(std::find(labels.begin(), labels.end(), text), labels.end()) << text;
        ++isolines;
    }
    // Lengths run from 100 to 500 mm: levels every 50 or 100 mm.
    EXPECT_GE(isolines, 3u);
    EXPECT_EQ(a.lines.front().label, kLengthIsolinesLabel);

    LandscapeOptions without;
    without.length_isolines = false;
    EXPECT_TRUE(drawn(small_study(), without).lines.empty());
}

TEST(LandscapeFigure, FurtherAxesAreHeldAtTheOptimum)
{
    // A third key, the chamber pressure, doubles the study: the designs at 10 MPa are all worse.
    SweepTable table = small_study();
    table.axis_keys.push_back("CC_P");
    std::vector<SweepRow> rows;
    for (double p : {1e7, 2e7})
        for (SweepRow row : table.rows) {
            row.varied.push_back(p);
            row.index = rows.size();
            if (p == 1e7 && !row.failed()) row.Cf -= 0.3;
            rows.push_back(row);
        }
    table.rows = rows;
    const AxesSnapshot a = drawn(table);
    EXPECT_EQ(a.title,
              "Trade study: Cf over exit Mach number and truncation (chamber pressure 2e+07, held at the "
              "optimum)");
    ASSERT_EQ(a.cell_maps.size(), 1u);
    EXPECT_DOUBLE_EQ(a.cell_maps[0].values[0], 1.5);  // the 20 MPa design, not the 10 MPa one
    // The keys can be chosen: over truncation and pressure, the exit Mach number is held.
    const AxesSnapshot b = drawn(table, {.column = "length_mm", .x_key = "CC_P", .y_key = "max_length_percent"});
    EXPECT_EQ(b.title,
              "Trade study: length over chamber pressure and truncation (exit Mach number 4.5, held at the "
              "optimum)");
    EXPECT_EQ(b.cell_maps[0].x, (std::vector<double>{1e7, 2e7}));
    EXPECT_EQ(b.colorbars.at(0).label, "Length [mm]");
}

TEST(LandscapeFigure, OneAxisGivesALineWithoutTheFailedDesigns)
{
    SweepTable table{.comment = "", .axis_keys = {"Mach_exit"}, .rows = {}};
    const std::vector<double> cf = {1.60, 1.64, 0.0, 1.70, 1.66};
    for (std::size_t i = 0; i < cf.size(); ++i) {
        SweepRow row = row_at(i, {3.0 + 0.5 * double(i)});
        if (i == 2)
            row.error = "no exit point";
        else
            row.Cf = cf[i], row.length_mm = 100.0 * double(i + 1);
        row.summerfield_ok = i != 3;  // the highest Cf separates
        table.rows.push_back(row);
    }
    const AxesSnapshot a = drawn(table);
    EXPECT_TRUE(a.cell_maps.empty());
    ASSERT_EQ(a.lines.size(), 1u);
    EXPECT_EQ(a.lines[0].x, (std::vector<double>{3.0, 3.5, 4.5, 5.0}));
    EXPECT_EQ(a.lines[0].y, (std::vector<double>{1.60, 1.64, 1.70, 1.66}));
    const Scatter* optimum = scatter_named(a, kOptimumLabel);
    ASSERT_NE(optimum, nullptr);
    EXPECT_EQ(optimum->x, std::vector<double>{5.0});
    EXPECT_EQ(optimum->y, std::vector<double>{1.66});
    const Scatter* separated = scatter_named(a, kSeparationLabel);
    ASSERT_NE(separated, nullptr);
    EXPECT_EQ(separated->x, std::vector<double>{4.5});
    EXPECT_EQ(a.title, "Trade study: Cf over exit Mach number");
    EXPECT_EQ(a.ylabel, "Thrust coefficient Cf [-]");
}

TEST(LandscapeFigure, WithoutAxesItRegistersAFigure)
{
    clear_figure_registry();
    draw_landscape(nullptr, small_study());
    const auto figures = registered_figures();
    ASSERT_EQ(figures.size(), 1u);
    const FigureSnapshot s = figures[0]->snapshot();
    ASSERT_EQ(s.axes.size(), 1u);
    EXPECT_EQ(s.axes[0].cell_maps.size(), 1u);
    EXPECT_EQ(s.axes[0].colorbars.size(), 1u);
    clear_figure_registry();
}

TEST(LandscapeFigure, RedrawingReplacesTheColourBar)
{
    Figure figure;
    Axes* ax = figure.add_axes();
    draw_landscape(ax, small_study());
    draw_landscape(ax, small_study(), {.column = "length_mm"});
    const AxesSnapshot a = ax->snapshot();
    ASSERT_EQ(a.colorbars.size(), 1u);
    EXPECT_EQ(a.colorbars[0].label, "Length [mm]");
    EXPECT_EQ(a.cell_maps.size(), 1u);
}

TEST(LandscapeFigure, RefusesWhatItCannotDraw)
{
    struct Case {
        const char* what;
        SweepTable table;
        LandscapeOptions options;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"no axis", SweepTable{.comment = "", .axis_keys = {}, .rows = {row_at(0, {})}}, {}, "varies no key"},
        {"no row", SweepTable{.comment = "", .axis_keys = {"Mach_exit"}, .rows = {}}, {}, "no design"},
        {"unknown column", small_study(), {.column = "thrust_N"}, "thrust_N is neither"},
        {"unknown key", small_study(), {.x_key = "CC_T"}, "x key CC_T is not a varied key"},
        {"same key", small_study(), {.x_key = "Mach_exit", .y_key = "Mach_exit"}, "the same key Mach_exit"},
    };
    for (const Case& c : cases) {
        Figure figure;
        try {
            draw_landscape(figure.add_axes(), c.table, c.options);
            ADD_FAILURE() << c.what << ": accepted";
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.what << ": " << e.what();
        }
    }
}

}  // namespace
}  // namespace vantorel
