/*
 * Checks how nozzle performance contours and the search history of the thrust coefficient are
 * drawn. Each test fills a small synthetic contour or a list of optional values, draws it into the
 * fixture's axes, and compares a snapshot of those axes with exact expected series, texts and
 * limits. Plot options come from the parameter store when the plot function is called, so a test
 * changes the store first. The default marker size is process-wide too, and the tests that depend
 * on it set it themselves. Observers on the figure record which events a drawing sends, and are
 * removed again before the recorded list is checked.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "figures/figure.h"
#include "figures/performance_figures.h"
#include "io/parameters.h"
#include "test_support.h"

namespace vantorel {
namespace {

// Every ordered comparison with NaN is false, so a filter that only asked whether y lies above the
// wall would let such a point through; the "no y" row requires it to be dropped.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The drawn wall w(x) = 10 + 0.2 x ends at x = 20; the reference wall w_old(x) = 9 + 0.2 x
// lies 1 mm lower and runs on to x = 30, so that each filter rule can be told apart.
struct Contour {
    std::vector<double> x_wall{0.0, 10.0, 20.0}, y_wall{10.0, 12.0, 14.0};
    std::vector<double> x, y;
    // The leading (0, 0) in this pair and in the marked pair is a placeholder that must not be
    // drawn. The marked point at x = 21 lies past the drawn wall's end at 20 and is still expected
    // in the plot, because the net filter does not apply to these two series.
    std::vector<double> truncation_x{0.0, 20.0, 20.0}, truncation_y{0.0, 0.0, 7.0};
    std::vector<double> marked_x{0.0, 19.0, 21.0}, marked_y{0.0, 3.0, 3.5};
    std::vector<double> x_wall_old{0.0, 10.0, 30.0}, y_wall_old{9.0, 11.0, 15.0};

    // Adds one net point and keeps x and y equally long; the test of unusable input breaks that on
    // purpose by removing a y.
    void add(double px, double py)
    {
        x.push_back(px);
        y.push_back(py);
    }
    PerformanceContourData data() const
    {
        // The order is drawn wall, net, exit plane, marked points, reference wall. The plot draws
        // the marked points before the exit-plane points, so the scatter indices do not follow
        // this order.
        return {x_wall, y_wall, x, y, truncation_x, truncation_y, marked_x, marked_y, x_wall_old, y_wall_old};
    }
};

// Gives each test one figure with a single axes. Tests with a table draw into the same axes row
// after row, which works because each plot call first clears what the row before left.
class PerformanceFigures : public test::FreshStore {
protected:
    // The default marker size is process-wide: every test leaves it as it found it.
    void SetUp() override { marker_size_ = default_line_marker_size(); }
    void TearDown() override { set_default_line_marker_size(marker_size_); }

    // Has to run before the plot call, whose stored_plot_options() argument is where the setting
    // is picked up.
    static void set(const char* key, bool on) { parameters().set(key, on); }
    // Holds the state at the moment of the call, so it has to be taken again after every drawing.
    AxesSnapshot shot() const { return ax->snapshot(); }

    // Declared before ax, whose initialiser calls add_axes() on it; members are initialised in
    // declaration order.
    Figure figure;
    Axes* ax = figure.add_axes();

private:
    double marker_size_ = 0.0;
};

// Plots one net point per row and tells from the size of the first scatter series whether the
// filter kept it.
TEST_F(PerformanceFigures, NetFilter)
{
    using K = PerformanceFigure;
    struct Case {
        const char* what;
        K kind;
        double x, y;
        bool drawn;
    };
    // At x = 10 the reference wall is at 9 + 0.2 * 10 = 11 and the drawn one at 12, so y = 11.5
    // separates the two rules: only TOP keeps it. A point exactly on its wall is kept. In x the
    // limit is the drawn wall's end, |x| <= 20, even where the reference wall runs on to 30.
    const Case cases[] = {
        {"inside", K::TIC, 5.0, 3.0, true},
        {"on the reference wall", K::TIC, 10.0, 11.0, true},
        {"above the reference wall, below the drawn one", K::TIC, 10.0, 11.5, false},
        {"optimization: judged by the reference wall too", K::TICSearch, 10.0, 11.5, false},
        {"optimization: on the reference wall", K::TICSearch, 10.0, 11.0, true},
        {"TOP: judged by the drawn wall", K::TOP, 10.0, 11.5, true},
        {"TOP: on the drawn wall", K::TOP, 10.0, 12.0, true},
        {"TOP: above the drawn wall", K::TOP, 10.0, 12.01, false},
        {"left of the wall, below the extension w_old(-5) = 8", K::TIC, -5.0, 7.9, true},
        {"left of the wall, above the extension", K::TIC, -5.0, 8.1, false},
        {"at the drawn wall's end", K::TIC, 20.0, 5.0, true},
        {"beyond the drawn wall's end, inside the reference wall", K::TIC, 21.0, 5.0, false},
        {"beyond the end in |x|", K::TIC, -21.0, 1.0, false},
        {"TOP: beyond the end", K::TOP, 21.0, 5.0, false},
        {"origin", K::TIC, 0.0, 0.0, false},
        {"origin within 1e-12", K::TICSearch, 1e-13, -1e-13, false},
        {"TOP: origin", K::TOP, 0.0, 0.0, false},
        {"TOP search: judged by the reference wall", K::TOPSearch, 10.0, 11.5, false},
        {"on the axis near the origin", K::TIC, 0.0, 1e-9, true},
        {"no y", K::TIC, 5.0, kNaN, false},
    };
    for (const Case& c : cases) {
        // A fresh contour for each row, so that the series can hold no point but this one.
        Contour contour;
        contour.add(c.x, c.y);
        plot_performance_contour(ax, contour.data(), c.kind, test::stored_plot_options());
        const auto s = shot();
        // All three series exist even when the filter leaves the net series empty; the assertion
        // also guards the index below.
        ASSERT_EQ(s.scatters.size(), 3u) << c.what;
        EXPECT_EQ(s.scatters[0].x.size(), c.drawn ? 1u : 0u) << c.what;
    }
}

TEST_F(PerformanceFigures, SeriesWallAndTexts)
{
    using K = PerformanceFigure;
    struct Case {
        K kind;
        const char* title;
    };
    const Case cases[] = {
        {K::TICSearch, "Truncated ideal contour (TIC) search"},
        {K::TOPSearch, "Thrust-optimised parabola (TOP) search"},
        {K::TIC, "Truncated ideal contour (TIC) performance"},
        {K::TOP, "Thrust-optimised parabola (TOP) performance"},
    };
    // The four kinds can share one contour because both wall rules agree on its points: at x = 15
    // the walls are at 12 and 13, so y = 20 is above both and y = 2 below both. The origin is
    // dropped as a placeholder.
    Contour contour;
    contour.add(0.0, 0.0);
    contour.add(5.0, 3.0);
    contour.add(15.0, 20.0);  // outside
    contour.add(15.0, 2.0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        plot_performance_contour(ax, contour.data(), c.kind, test::stored_plot_options());
        const auto s = shot();
        ASSERT_EQ(s.scatters.size(), 3u);
        EXPECT_EQ(s.scatters[0].x, (std::vector<double>{5.0, 15.0}));
        EXPECT_EQ(s.scatters[0].y, (std::vector<double>{3.0, 2.0}));
        EXPECT_EQ(s.scatters[0].color, kRed);
        EXPECT_EQ(s.scatters[0].label, "Net points");
        // Marked and exit-plane points as given, without the placeholders at the origin.
        EXPECT_EQ(s.scatters[1].x, (std::vector<double>{19.0, 21.0}));
        EXPECT_EQ(s.scatters[1].y, (std::vector<double>{3.0, 3.5}));
        EXPECT_EQ(s.scatters[1].color, (Color{0, 128, 0}));
        EXPECT_EQ(s.scatters[1].label, "Points beside the exit plane");
        EXPECT_EQ(s.scatters[2].x, (std::vector<double>{20.0, 20.0}));
        EXPECT_EQ(s.scatters[2].y, (std::vector<double>{0.0, 7.0}));
        EXPECT_EQ(s.scatters[2].color, (Color{0, 0, 255}));
        EXPECT_EQ(s.scatters[2].label, "Exit-plane points");
        for (const Scatter& series : s.scatters) {
            EXPECT_EQ(series.marker_area, 3.0);
            EXPECT_TRUE(series.colors.empty());
            for (std::size_t i = 0; i < series.x.size(); ++i)
                EXPECT_FALSE(series.x[i] == 0.0 && series.y[i] == 0.0) << series.label;
        }

        ASSERT_EQ(s.lines.size(), 1u);
        EXPECT_EQ(s.lines[0].x, contour.x_wall);
        EXPECT_EQ(s.lines[0].y, contour.y_wall);
        EXPECT_EQ(s.lines[0].color, kBlack);
        EXPECT_EQ(s.lines[0].style, LineStyle::Solid);
        EXPECT_EQ(s.lines[0].label, "Wall");
        EXPECT_FALSE(s.lines[0].markers);

        EXPECT_TRUE(s.texts.empty());
        EXPECT_EQ(s.title, c.title);
        EXPECT_EQ(s.xlabel, "x [mm]");
        EXPECT_EQ(s.ylabel, "y [mm]");
        EXPECT_TRUE(s.grid);
        EXPECT_TRUE(s.equal_aspect);
        EXPECT_FALSE(s.xlim.has_value());  // fitted to the data by the window
        ASSERT_TRUE(s.ylim.has_value());   // the radius from the axis of symmetry
        EXPECT_EQ(s.ylim->lower, 0.0);
        EXPECT_GT(s.ylim->upper, 0.0);
    }
}

// Switching the points off removes the marked and exit-plane series as well as the net, not just
// the filtered part.
TEST_F(PerformanceFigures, WithoutShowPointsOnlyTheWall)
{
    set("show_points", false);
    Contour contour;
    contour.add(5.0, 3.0);
    plot_performance_contour(ax, contour.data(), PerformanceFigure::TIC, test::stored_plot_options());
    const auto s = shot();
    EXPECT_TRUE(s.scatters.empty());
    EXPECT_TRUE(s.texts.empty());
    ASSERT_EQ(s.lines.size(), 1u);
    EXPECT_EQ(s.lines[0].x, contour.x_wall);
}

// Labels carry the position in the input arrays, not among the drawn points: the placeholder takes
// "0" and the filtered point at x = 25 still gets "2". Counting starts again at 0 for the net,
// after the wall's labels.
TEST_F(PerformanceFigures, IndexLabelsWallPointsThenEveryNetPoint)
{
    set("show_points", false);  // the indices do not depend on the points being drawn
    set("show_point_index", true);
    Contour contour;
    contour.add(0.0, 0.0);  // placeholder
    contour.add(5.0, 3.0);
    contour.add(25.0, 1.0);  // filtered out
    plot_performance_contour(ax, contour.data(), PerformanceFigure::TIC, test::stored_plot_options());

    struct Expected {
        double x, y;
        const char* text;
    };
    const Expected expected[] = {
        {0.0, 10.0, "0"}, {10.0, 12.0, "1"}, {20.0, 14.0, "2"},  // wall
        {0.0, 0.0, "0"},  {5.0, 3.0, "1"},   {25.0, 1.0, "2"},   // net
    };
    const auto s = shot();
    ASSERT_EQ(s.texts.size(), std::size(expected));
    for (std::size_t i = 0; i < s.texts.size(); ++i) {
        EXPECT_EQ(s.texts[i].x, expected[i].x) << i;
        EXPECT_EQ(s.texts[i].y, expected[i].y) << i;
        EXPECT_EQ(s.texts[i].text, expected[i].text) << i;
        EXPECT_EQ(s.texts[i].font_size, 8.0);
        EXPECT_EQ(s.texts[i].color, kBlack);
    }
}

TEST_F(PerformanceFigures, ClearsAndRemovesTheColourBarOfAFlowField)
{
    Axes* bar = figure.append_colorbar(*ax, ColorBar{.label = "Velocity [m/s]"});
    // Appending the bar only adds its axes to the figure; this link is what the plot has to reset,
    // besides taking the bar out of the figure.
    ax->set_attached_cbar(bar);
    ax->text(Text{.x = 1.0, .y = 1.0, .text = "old"});
    ax->set_xlim(0.0, 5.0);

    Contour contour;
    contour.add(5.0, 3.0);
    plot_performance_contour(ax, contour.data(), PerformanceFigure::TICSearch, test::stored_plot_options());

    EXPECT_EQ(ax->attached_cbar(), nullptr);
    EXPECT_EQ(figure.axes(), std::vector<Axes*>{ax});
    const auto s = shot();
    EXPECT_TRUE(s.colorbars.empty());
    EXPECT_TRUE(s.texts.empty());
    EXPECT_FALSE(s.xlim.has_value());
}

TEST_F(PerformanceFigures, MarkerSizeAndRedrawRequestByKind)
{
    using K = PerformanceFigure;
    struct Case {
        K kind;
        double marker_size_after;  // starting from 6
        bool asks_for_redraw;
    };
    const Case cases[] = {
        {K::TICSearch, 6.0, true},
        {K::TOPSearch, 6.0, true},
        {K::TIC, 2.0, false},
        {K::TOP, 2.0, false},
    };
    Contour contour;
    contour.add(5.0, 3.0);
    for (const Case& c : cases) {
        // Reset for every row: the TIC row leaves 2.0 behind, and the TOP row would otherwise pass
        // without having changed anything.
        set_default_line_marker_size(6.0);
        std::vector<FigureEvent> events;
        const int id = figure.add_observer([&](FigureEvent e) { events.push_back(e); });
        plot_performance_contour(ax, contour.data(), c.kind, test::stored_plot_options());
        figure.remove_observer(id);
        EXPECT_EQ(default_line_marker_size(), c.marker_size_after);
        // Only the presence of the redraw request matters here, so other events in the list are
        // allowed.
        const bool redraw = std::find(events.begin(), events.end(), FigureEvent::DrawIdle) != events.end();
        EXPECT_EQ(redraw, c.asks_for_redraw);
    }
}

TEST_F(PerformanceFigures, NullAxesDrawNothing)
{
    // Starts from an empty registry, so that a figure registered by either call below would show
    // up at the end. The size of 6 serves the same purpose, as a TIC plot with real axes would set
    // it to 2.
    clear_figure_registry();
    set_default_line_marker_size(6.0);
    Contour contour;
    contour.add(5.0, 3.0);
    plot_performance_contour(nullptr, contour.data(), PerformanceFigure::TIC, test::stored_plot_options());
    const std::vector<std::optional<double>> history{1.2};
    update_Cf(nullptr, Nozzle::TIC, history);
    EXPECT_EQ(default_line_marker_size(), 6.0);
    EXPECT_TRUE(registered_figures().empty());
}

TEST_F(PerformanceFigures, RejectsUnusableInput)
{
    struct Case {
        const char* what;
        // A plain function pointer is enough, since the lambdas below capture nothing and work
        // only on the contour they are given.
        void (*spoil)(Contour&);
        PerformanceFigure kind;
    };
    const Case cases[] = {
        {"net y shorter", [](Contour& c) { c.y.pop_back(); }, PerformanceFigure::TIC},
        {"marked y shorter", [](Contour& c) { c.marked_y.pop_back(); }, PerformanceFigure::TIC},
        {"empty wall",
         [](Contour& c) {
             // Both halves are cleared so that their lengths still agree and the emptiness itself
             // is what gets refused.
             c.x_wall.clear();
             c.y_wall.clear();
         },
         PerformanceFigure::TOP},
        {"no reference wall",
         [](Contour& c) {
             c.x_wall_old.clear();
             c.y_wall_old.clear();
         },
         PerformanceFigure::TIC},
    };
    for (const Case& c : cases) {
        Contour contour;
        contour.add(5.0, 3.0);
        c.spoil(contour);
        EXPECT_THROW(plot_performance_contour(ax, contour.data(), c.kind, test::stored_plot_options()),
                     std::invalid_argument)
            << c.what;
    }
    // The TOP figure does not read the reference wall.
    Contour contour;
    contour.add(5.0, 3.0);
    contour.x_wall_old.clear();
    contour.y_wall_old.clear();
    EXPECT_NO_THROW(plot_performance_contour(ax, contour.data(), PerformanceFigure::TOP, test::stored_plot_options()));
}

TEST_F(PerformanceFigures, CfHistoryLeavesGapsForDesignsWithoutAValue)
{
    constexpr std::optional<double> gap;
    struct Case {
        const char* what;
        Nozzle nozzle;
        std::vector<std::optional<double>> cf;
        // Designs are numbered from 1 and a gap keeps its number: {1.61, gap, 1.64, 1.65} gives
        // one line at x = 1 and another at x = 3, 4.
        std::vector<std::vector<double>> runs_x, runs_y;  // one line per run of designs with a value
    };
    const std::vector<Case> cases = {
        {"nothing yet", Nozzle::TIC, {}, {}, {}},
        {"one design", Nozzle::TIC, {1.61}, {{1.0}}, {{1.61}}},
        {"two designs", Nozzle::TOP, {1.61, 1.64}, {{1.0, 2.0}}, {{1.61, 1.64}}},
        {"a failed design between", Nozzle::TIC, {1.61, gap, 1.64, 1.65}, {{1.0}, {3.0, 4.0}}, {{1.61}, {1.64, 1.65}}},
        {"failures first and last", Nozzle::TOP, {gap, gap, 1.5, gap}, {{3.0}}, {{1.5}}},
        {"every design failed", Nozzle::TIC, {gap, gap}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Line earlier;  // an earlier state, cleared first
        earlier.x = {0.0, 1.0};
        earlier.y = {0.0, 1.0};
        ax->plot(earlier);
        ax->set_title("old");
        std::vector<FigureEvent> events;
        // Registered after the earlier state is drawn, so that only the events of update_Cf are
        // recorded.
        const int id = figure.add_observer([&](FigureEvent e) { events.push_back(e); });
        update_Cf(ax, c.nozzle, c.cf);
        figure.remove_observer(id);

        const auto s = shot();
        EXPECT_TRUE(s.scatters.empty());
        // An empty history only clears the axes, with no title and no redraw request. A history in
        // which every design failed also has no lines, but goes on to the title, labels and redraw
        // checks below.
        if (c.cf.empty()) {
            EXPECT_TRUE(s.lines.empty());
            EXPECT_EQ(s.title, "");
            EXPECT_EQ(events, std::vector<FigureEvent>{FigureEvent::Cleared});
            continue;
        }
        ASSERT_EQ(s.lines.size(), c.runs_x.size());
        for (std::size_t i = 0; i < s.lines.size(); ++i) {
            EXPECT_EQ(s.lines[i].x, c.runs_x[i]);
            EXPECT_EQ(s.lines[i].y, c.runs_y[i]);
            EXPECT_EQ(s.lines[i].color, kBlack);
            EXPECT_TRUE(s.lines[i].markers);  // a run of one design still shows
        }
        EXPECT_EQ(s.title, figure_title(c.nozzle, "search history"));
        EXPECT_EQ(s.xlabel, "Design (search order)");
        EXPECT_EQ(s.ylabel, "Thrust Coefficient Cf [-]");
        EXPECT_TRUE(s.grid);
        EXPECT_EQ(events, (std::vector<FigureEvent>{FigureEvent::Cleared, FigureEvent::DrawIdle}));
    }
    // The loop compares titles with figure_title() itself, so the literal wording is pinned here
    // once.
    EXPECT_EQ(figure_title(Nozzle::TIC, "search history"), "Truncated ideal contour (TIC) search history");
}

}  // namespace
}  // namespace vantorel
