#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "figures/figure.h"
#include "figures/search_figures.h"
#include "test_support.h"

namespace vantorel {
namespace {

// A drawable design whose wall ends at x = `length` (its net: one point inside), or a failed one.
PerformanceEvaluation design(double length, bool failed = false)
{
    PerformanceEvaluation ev;
    if (failed) {
        ev.failure = "no exit point";
        return ev;
    }
    ev.drawn_x = {0.0, length}, ev.drawn_y = {10.0, 12.0};
    ev.result.x_wall = ev.drawn_x, ev.result.y_wall = ev.drawn_y;
    ev.net_x = {0.5 * length}, ev.net_y = {1.0};
    return ev;
}

struct Drawn {
    AxesSnapshot contour, history;
};

// The designs given one by one with their history, then finish().
Drawn run(const std::vector<PerformanceEvaluation>& designs, const std::vector<std::optional<double>>& history,
          std::chrono::milliseconds interval)
{
    Figure figure;
    Axes* geom = figure.add_axes();
    Axes* cf = figure.add_axes();
    SearchFigures figures(geom, cf, test::stored_plot_options(), interval);
    for (std::size_t i = 0; i < designs.size(); ++i) figures.step(designs[i], std::span(history).first(i + 1));
    figures.finish();
    return {geom->snapshot(), cf->snapshot()};
}

class SearchFiguresEnd : public test::FreshStore {};

// However many designs came between two drawings (here: none before the end), the figures end showing the last drawable
// design and the whole history, as when every design is drawn.
TEST_F(SearchFiguresEnd, IsTheSameWhetherEveryDesignOrNoneWasDrawnBeforeTheEnd)
{
    constexpr std::optional<double> gap;
    const struct {
        const char* what;
        std::vector<PerformanceEvaluation> designs;
        std::vector<std::optional<double>> history;
        double last_wall_end;  // of the contour shown at the end
    } cases[] = {
        {"last design drawable", {design(10), design(20), design(30)}, {1.5, 1.6, 1.7}, 30.0},
        {"last design failed", {design(10), design(20), design(0, true)}, {1.5, 1.6, gap}, 20.0},
        {"only the first drawable", {design(10), design(0, true), design(0, true)}, {1.5, gap, gap}, 10.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Drawn every = run(c.designs, c.history, std::chrono::milliseconds(0));
        const Drawn at_end = run(c.designs, c.history, std::chrono::hours(1));
        ASSERT_EQ(at_end.contour.lines.size(), 1u);
        EXPECT_EQ(at_end.contour.lines[0].x.back(), c.last_wall_end);
        EXPECT_EQ(at_end.contour.lines[0].x, every.contour.lines[0].x);
        EXPECT_EQ(at_end.contour.title, every.contour.title);
        ASSERT_EQ(at_end.history.lines.size(), every.history.lines.size());
        for (std::size_t i = 0; i < every.history.lines.size(); ++i) {
            EXPECT_EQ(at_end.history.lines[i].x, every.history.lines[i].x);
            EXPECT_EQ(at_end.history.lines[i].y, every.history.lines[i].y);
        }
        EXPECT_EQ(at_end.history.lines[0].x.front(), 1.0);
        EXPECT_EQ(at_end.history.title, "Truncated ideal contour (TIC) search history");
    }
}

// A failed design that comes when a drawing is due leaves the drawable design held before it
// to be drawn: the contour ends on the last drawable design. (The interval is real time: on a
// machine that stalls longer than it before the first design, that design is drawn at once and
// the case shows the same end without exercising the hold.)
TEST_F(SearchFiguresEnd, AFailedDesignDueForDrawingKeepsTheHeldOneForTheEnd)
{
    Figure figure;
    Axes* geom = figure.add_axes();
    Axes* cf = figure.add_axes();
    const std::vector<std::optional<double>> history{1.5, std::nullopt};
    SearchFigures figures(geom, cf, test::stored_plot_options(), std::chrono::milliseconds(50));
    figures.step(design(20), std::span(history).first(1));  // held: the interval has not passed
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    figures.step(design(0, true), history);  // due for drawing, but failed
    figures.finish();
    const AxesSnapshot contour = geom->snapshot();
    ASSERT_EQ(contour.lines.size(), 1u);
    EXPECT_EQ(contour.lines[0].x.back(), 20.0);
}

// The axes keep an earlier search's drawing until this search's first drawing replaces it; a
// search without a drawable design clears the contour rather than leave the earlier one shown.
TEST_F(SearchFiguresEnd, ReplacesOrClearsWhatAnEarlierSearchDrew)
{
    for (const bool drawable : {true, false}) {
        SCOPED_TRACE(drawable ? "a drawable design" : "no drawable design");
        Figure figure;
        Axes* geom = figure.add_axes();
        Axes* cf = figure.add_axes();
        const std::vector<std::optional<double>> earlier_history{1.2, 1.3};
        {
            SearchFigures earlier(geom, cf, test::stored_plot_options(), std::chrono::hours(1));
            earlier.step(design(99), std::span(earlier_history).first(1));
            earlier.step(design(98), earlier_history);
            earlier.finish();
        }
        const std::vector<std::optional<double>> history{drawable ? std::optional<double>(1.5) : std::nullopt};
        SearchFigures figures(geom, cf, test::stored_plot_options(), std::chrono::hours(1));
        figures.step(drawable ? design(10) : design(0, true), history);
        EXPECT_EQ(geom->snapshot().lines.size(), 1u) << "kept until the end of the search";
        figures.finish();
        const AxesSnapshot contour = geom->snapshot();
        if (drawable) {
            ASSERT_EQ(contour.lines.size(), 1u);
            EXPECT_EQ(contour.lines[0].x.back(), 10.0);
        } else {
            EXPECT_TRUE(contour.lines.empty());
            EXPECT_TRUE(contour.scatters.empty());
        }
        EXPECT_EQ(cf->snapshot().lines.empty(), !drawable) << "the history holds this search only";
    }
}

}  // namespace
}  // namespace vantorel
