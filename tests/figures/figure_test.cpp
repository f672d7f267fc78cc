/*
 * Drives a Figure and its Axes through drawing, clearing, snapshot and restore, and reads the
 * outcome back from snapshots and from the events sent to observers. A colour bar is an axes of
 * its own in the figure, but a snapshot lists it under the plot axes it belongs to, so the tests
 * count both views. The last test runs the flow-field plot on one thread and takes snapshots on
 * another.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "figures/figure.h"
#include "figures/flow_field.h"
#include "io/parameters.h"
#include "test_support.h"

namespace vantorel {
namespace {

TEST(Figure, ObserversHearClearAndDrawRequests)
{
    Figure figure;
    Axes* ax = figure.add_axes();
    std::vector<FigureEvent> events;
    const int id = figure.add_observer([&](FigureEvent e) { events.push_back(e); });
    ax->clear();
    ax->draw_idle();
    figure.draw();
    // The draw_idle after this must go unheard, which is why the expected list holds DrawIdle
    // once.
    figure.remove_observer(id);
    ax->draw_idle();
    EXPECT_EQ(events, (std::vector<FigureEvent>{FigureEvent::Cleared, FigureEvent::DrawIdle, FigureEvent::Draw}));
}

TEST(Figure, ClearKeepsTheColourBarReference)
{
    Figure figure;
    Axes* ax = figure.add_axes();
    Axes* bar = figure.append_colorbar(*ax, ColorBar{.label = "v"});
    ax->set_attached_cbar(bar);
    ax->set_title("t");
    ax->set_xlim(0.0, 1.0);
    // Title and limits go back to their defaults, but the pointer to the bar must survive, since a
    // later redraw needs it to find the old bar.
    ax->clear();
    const auto s = ax->snapshot();
    EXPECT_EQ(s.title, "");
    EXPECT_FALSE(s.xlim.has_value());
    EXPECT_EQ(ax->attached_cbar(), bar);
    EXPECT_EQ(figure.snapshot().axes.size(), 1u);  // the bar rides with its plot axes
    EXPECT_EQ(figure.snapshot().axes[0].colorbars.size(), 1u);
}

// A window keeps the last good plot through a failed run by restoring a snapshot: the
// axes show what they showed, with the colour bar of that plot and no other.
TEST(Figure, RestoreBringsBackContentAndColourBar)
{
    Figure figure;
    Axes* ax = figure.add_axes();
    ax->set_title("good");
    ax->plot(Line{.x = {0.0, 1.0}, .y = {1.0, 2.0}, .label = {}});
    ax->set_attached_cbar(figure.append_colorbar(*ax, ColorBar{.label = "Velocity [m/s]", .vmin = 1.0, .vmax = 2.0}));
    const AxesSnapshot good = ax->snapshot();

    ax->clear();
    // The first bar is gone from the figure after this, so restore has to build it again from the
    // description held in the snapshot.
    figure.remove_axes(ax->attached_cbar());
    ax->set_attached_cbar(figure.append_colorbar(*ax, ColorBar{.label = "Pressure [Pa]"}));
    ax->set_title("failed");

    std::vector<FigureEvent> events;
    // Registered after the clear above, so the list holds what restore sends: one Draw, with no
    // Cleared for an observer to react to in between.
    figure.add_observer([&](FigureEvent e) { events.push_back(e); });
    ax->restore(good);
    const AxesSnapshot back = ax->snapshot();
    EXPECT_EQ(back.title, "good");
    ASSERT_EQ(back.lines.size(), 1u);
    EXPECT_EQ(back.lines[0].y, good.lines[0].y);
    ASSERT_EQ(back.colorbars.size(), 1u);
    EXPECT_EQ(back.colorbars[0].label, "Velocity [m/s]");
    EXPECT_EQ(figure.axes().size(), 2u);  // the plot and its one bar
    ASSERT_NE(ax->attached_cbar(), nullptr);
    EXPECT_EQ(ax->attached_cbar()->colorbar()->label, "Velocity [m/s]");
    EXPECT_EQ(events, std::vector<FigureEvent>{FigureEvent::Draw});
}

TEST(Figure, RegistryNumbersFiguresInCreationOrder)
{
    // The registry is shared by the whole process; emptying it first makes the numbers start at 1
    // whatever ran before.
    clear_figure_registry();
    auto a = new_figure(3.0, 2.0);
    auto b = new_figure();
    EXPECT_EQ(registered_figures(), (std::vector<std::shared_ptr<Figure>>{a, b}));
    EXPECT_EQ(a->number(), 1);
    EXPECT_EQ(b->number(), 2);
    EXPECT_EQ(b->width(), kDefaultFigureWidth);
    // A figure constructed directly stays out of the registry and has number 0.
    EXPECT_EQ(Figure{}.number(), 0);
    clear_figure_registry();
    EXPECT_TRUE(registered_figures().empty());
}

// A worker redraws a coloured flow field while another thread paints snapshots: every
// snapshot must be a consistent figure (never two colour bars, colours matching points),
// and every drawing must reach the observer.
TEST(Figure, DrawingAndSnapshotsFromTwoThreads)
{
    ScopedFreshParameters store;
    parameters().set("show_velocity", true);
    parameters().set("show_point_index", true);

    const std::vector<double> wall_x{0.0, 100.0};
    const std::vector<double> wall_y{50.0, 60.0};
    std::vector<double> x, y, v;
    for (int i = 0; i < 400; ++i) {
        // A grid of 20 by 20 points, x from 0 to 95 and y from 0 to 38, all below the wall, whose
        // lowest height is 50. No point is lost to the wall filter.
        x.push_back(i % 20 * 5.0);
        y.push_back(i / 20 * 2.0);
        v.push_back(100.0 + i);
    }
    const FlowFieldData data{wall_x, wall_y, {}, {}, x, y, v, v, v, v};

    Figure figure(12.0, 5.0);
    Axes* ax = figure.add_axes();
    std::atomic<int> idle_requests{0};
    figure.add_observer([&](FigureEvent e) {
        if (e == FigureEvent::DrawIdle) ++idle_requests;
    });

    constexpr int kDrawings = 200;
    std::atomic<bool> done{false};
    std::thread worker([&] {
        for (int i = 0; i < kDrawings; ++i) {
            plot_flow_field(ax, data, FlowFieldMember::Ideal, test::stored_plot_options());
            ax->draw_idle();
        }
        done = true;
    });

    int snapshots = 0;
    // The second condition guarantees one pass even when the worker is done before the loop
    // starts.
    while (!done || snapshots == 0) {
        const FigureSnapshot s = figure.snapshot();
        ASSERT_EQ(s.axes.size(), 1u);
        // No bar at all is a valid state as well, so the bound is one and not an exact count.
        EXPECT_LE(s.axes[0].colorbars.size(), 1u);
        for (const Scatter& dots : s.axes[0].scatters) {
            EXPECT_EQ(dots.x.size(), dots.y.size());
            EXPECT_EQ(dots.colors.size(), dots.x.size());
        }
        ++snapshots;
    }
    // The worker reads the vectors through spans and draws into the figure, so it has to end
    // before they do; after the join the counts below are final.
    worker.join();

    EXPECT_EQ(idle_requests.load(), kDrawings);
    // After 200 redraws there are still just the plot axes and one bar.
    EXPECT_EQ(figure.axes().size(), 2u);
    const auto last = figure.snapshot().axes[0];
    EXPECT_EQ(last.scatters.size(), 1u);
    EXPECT_EQ(last.texts.size(), 400u - 1u);  // the point at the origin is the placeholder
}

}  // namespace
}  // namespace vantorel
