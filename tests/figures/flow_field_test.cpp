/*
 * Checks the flow-field and contour figures in two stages. The point mask is tested by itself
 * first: which net points each member keeps, given the wall, the origin placeholder and the
 * velocity. The figure tests then set switches in the parameter store, draw a small net and
 * compare the snapshot of the axes, from dots, colours and colour bar to labels and limits.
 * Switches have to be set before the plot call, because the options are read from the store at
 * that moment. Nearly all expected numbers follow from one straight wall, w(x) = 10 + 0.2 x, on x
 * from 0 to 20.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "figures/figure.h"
#include "figures/flow_field.h"
#include "io/parameters.h"
#include "test_support.h"

namespace vantorel {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// A straight wall from (0, 10) to (20, 14): w(x) = 10 + 0.2 x, also beyond its ends.
const std::vector<double> kWallX{0.0, 10.0, 20.0};
const std::vector<double> kWallY{10.0, 12.0, 14.0};

// A net with its quantities, owning the storage the spans of FlowFieldData look at.
struct Net {
    // The wall is filled in by default, so most tests add points and nothing else. The filter wall
    // starts empty and is set where a member filters against a different wall from the one drawn.
    std::vector<double> wall_x = kWallX, wall_y = kWallY;
    std::vector<double> filter_x, filter_y;
    std::vector<double> x, y, v, t, p, rho, Ma;

    // Appends to every quantity at once, which keeps the sequences equally long; a test that needs
    // unequal lengths has to push into a vector directly.
    void add(double px, double py, double velocity = 1.0, double temperature = 1.0, double pressure = 1.0,
             double density = 1.0, double mach = 1.0)
    {
        x.push_back(px);
        y.push_back(py);
        v.push_back(velocity);
        t.push_back(temperature);
        p.push_back(pressure);
        rho.push_back(density);
        Ma.push_back(mach);
    }
    // The result views this net's vectors. Adding a point may move their storage, so take a new
    // view after each change and keep the net alive while the view is used.
    FlowFieldData data() const { return {wall_x, wall_y, filter_x, filter_y, x, y, v, t, p, rho, Ma}; }
};

// Works on a copy, so one base net can serve several checks without collecting their points. The
// net passed in should hold no points of its own, because callers read element 0 as the answer for
// (x, y).
std::vector<bool> mask_of_one(FlowFieldMember member, double x, double y, const Net& base = Net{})
{
    Net net = base;
    net.add(x, y);
    return flow_field_point_mask(net.data(), member);
}

TEST(FlowFieldFilter, KeepsPointsOnOrBelowTheExtendedWall)
{
    using M = FlowFieldMember;
    struct Case {
        const char* what;
        M member;
        double x, y;
        bool kept;
    };
    // The wall cases sit just either side of the limit: w(10) = 12 keeps 12 and drops 12.01, and
    // w(-5) = 9 keeps 8.9 and drops 9.1. TIC also cuts at the wall's end, comparing |x| with 20,
    // so both 21 and -21 are dropped although their y of 5 is far below the wall.
    const Case cases[] = {
        {"inside", M::Ideal, 5.0, 3.0, true},
        {"on the wall", M::Ideal, 10.0, 12.0, true},
        {"above the wall", M::Ideal, 10.0, 12.01, false},
        {"left of the wall, below its extension w(-5) = 9", M::Ideal, -5.0, 8.9, true},
        {"left of the wall, above its extension", M::Ideal, -5.0, 9.1, false},
        {"right of the wall, below its extension w(25) = 15", M::Ideal, 25.0, 14.9, true},
        {"right of the wall, above its extension", M::Ideal, 25.0, 15.1, false},
        {"origin placeholder", M::Ideal, 0.0, 0.0, false},
        {"origin placeholder within 1e-12", M::Ideal, 1e-13, -1e-13, false},
        {"on the axis near the origin", M::Ideal, 0.0, 1e-9, true},
        {"no y", M::Ideal, 5.0, kNaN, false},
        {"TIC at the wall's end", M::TIC, 20.0, 5.0, true},
        {"TIC beyond the wall's end", M::TIC, 21.0, 5.0, false},
        {"TIC beyond the end in |x|", M::TIC, -21.0, 5.0, false},
        {"TOP flow right of the wall", M::TOPFlow, 25.0, 14.9, true},
        {"boundary-layer TOP: no wall filter", M::BoundaryLayerTOP, 25.0, 100.0, true},
        {"boundary-layer TOP: origin", M::BoundaryLayerTOP, 0.0, 0.0, false},
    };
    for (const Case& c : cases) EXPECT_EQ(mask_of_one(c.member, c.x, c.y)[0], c.kept) << c.what;
}

TEST(FlowFieldFilter, WallIsTakenInAscendingX)
{
    Net reversed;
    // The same wall in shuffled order. Each y has to move with its x when sorted: the extension to
    // the left then runs through (0, 10) and (10, 12), giving w(-5) = 9 again, and x = 15 falls
    // between 10 and 20 with w(15) = 13.
    reversed.wall_x = {20.0, 0.0, 10.0};
    reversed.wall_y = {14.0, 10.0, 12.0};
    EXPECT_TRUE(mask_of_one(FlowFieldMember::Ideal, -5.0, 8.9, reversed)[0]);
    EXPECT_FALSE(mask_of_one(FlowFieldMember::Ideal, -5.0, 9.1, reversed)[0]);
    EXPECT_TRUE(mask_of_one(FlowFieldMember::Ideal, 15.0, 12.9, reversed)[0]);
}

// The boundary-layer TIC figure filters against the uncorrected wall (flat y = 10, ending at
// x = 10) while drawing the corrected one.
TEST(FlowFieldFilter, BoundaryLayerTicUsesTheUncorrectedWall)
{
    Net net;
    net.filter_x = {0.0, 10.0};
    net.filter_y = {10.0, 10.0};
    EXPECT_FALSE(mask_of_one(FlowFieldMember::BoundaryLayerTIC, 5.0, 11.0, net)[0]);  // under drawn wall only
    EXPECT_TRUE(mask_of_one(FlowFieldMember::BoundaryLayerTIC, 5.0, 9.0, net)[0]);
    // The drawn wall reaches x = 20, so it is the filter wall's end at 10 that drops this point.
    EXPECT_FALSE(mask_of_one(FlowFieldMember::BoundaryLayerTIC, 15.0, 5.0, net)[0]);  // past its end
    // The same point is kept when the drawn wall does the filtering, since w(5) = 11 and a point
    // on the wall counts as inside.
    EXPECT_TRUE(mask_of_one(FlowFieldMember::Ideal, 5.0, 11.0, Net{})[0]);
}

TEST(FlowFieldFilter, TopFlowDropsRunawayVelocities)
{
    // The last velocity that is a number is 100, so |v| above 140 is dropped; NaN passes.
    Net net;
    // The NaN at the end forces the search for the reference to step back to the 100 before it;
    // the limit is then 1.4 * 100 = 140. The pair 141 and -141 shows that the magnitude is
    // compared.
    const double velocities[] = {100.0, 139.0, 141.0, -141.0, kNaN, 100.0, kNaN};
    for (double v : velocities) net.add(5.0, 1.0, v);
    const auto mask = flow_field_point_mask(net.data(), FlowFieldMember::TOPFlow);
    EXPECT_EQ(mask, (std::vector<bool>{true, true, false, false, true, true, true}));
    // The other members do not look at the velocity.
    EXPECT_EQ(flow_field_point_mask(net.data(), FlowFieldMember::Ideal), std::vector<bool>(7, true));
}

// Gives each test one figure with one axes. The figure owns the axes and must stay declared before
// ax, whose initialiser calls it.
class FlowFieldFigure : public test::FreshStore {
protected:
    Figure figure{12.0, 5.0};
    Axes* ax = figure.add_axes();

    static void show(const char* key, bool on = true) { parameters().set(key, on); }
    AxesSnapshot shot() const { return ax->snapshot(); }
};

TEST_F(FlowFieldFigure, PlainPointsWallLimitsAndTexts)
{
    Net net;
    net.add(0.0, 0.0);  // placeholder, never drawn
    net.add(5.0, 3.0);
    net.add(15.0, 2.0);
    net.add(15.0, 20.0);  // outside
    // Two of the four points remain: (0, 0) is the placeholder, and (15, 20) lies above w(15) =
    // 13.
    plot_flow_field(ax, net.data(), FlowFieldMember::Ideal, test::stored_plot_options());

    const auto s = shot();
    ASSERT_EQ(s.scatters.size(), 1u);
    EXPECT_EQ(s.scatters[0].x, (std::vector<double>{5.0, 15.0}));
    EXPECT_EQ(s.scatters[0].y, (std::vector<double>{3.0, 2.0}));
    // With no quantity switched on the dots share one colour, so the list of colours per dot stays
    // empty.
    EXPECT_EQ(s.scatters[0].color, kRed);
    EXPECT_TRUE(s.scatters[0].colors.empty());
    EXPECT_EQ(s.scatters[0].marker_area, 3.0);
    EXPECT_EQ(s.scatters[0].label, "Net points");

    ASSERT_EQ(s.lines.size(), 1u);
    EXPECT_EQ(s.lines[0].label, "Wall");
    EXPECT_EQ(s.lines[0].x, kWallX);
    EXPECT_EQ(s.lines[0].y, kWallY);
    EXPECT_EQ(s.lines[0].color, kBlack);
    EXPECT_EQ(s.lines[0].width, 2.0);
    // The wall lies above coloured dots, which have z = 3, and below the labels, which have z = 5.
    EXPECT_EQ(s.lines[0].z, 4.0);
    EXPECT_TRUE(s.texts.empty());

    // x: 0 - 0.035 * 20 .. 20 + 0.05 * 20; y: from the axis to 1.1 * 14.
    ASSERT_TRUE(s.xlim && s.ylim);
    EXPECT_TRUE(test::close(s.xlim->lower, -0.7, 1e-12));
    EXPECT_TRUE(test::close(s.xlim->upper, 21.0, 1e-12));
    EXPECT_EQ(s.ylim->lower, 0.0);
    EXPECT_TRUE(test::close(s.ylim->upper, 15.4, 1e-12));

    EXPECT_EQ(s.title, "Ideal contour flow field");
    EXPECT_EQ(s.xlabel, "x [mm]");
    EXPECT_EQ(s.ylabel, "y [mm]");
    EXPECT_TRUE(s.grid);
    EXPECT_TRUE(s.equal_aspect);
    EXPECT_TRUE(s.colorbars.empty());
}

TEST_F(FlowFieldFigure, WithoutAxesEachMemberMakesARegisteredFigure)
{
    using M = FlowFieldMember;
    struct Case {
        M member;
        const char* title;
        double width, height;
    };
    const Case cases[] = {
        {M::Ideal, "Ideal contour flow field", 12.0, 5.0},
        {M::TIC, "Truncated ideal contour (TIC) flow field", 12.0, 5.0},
        {M::TOPFlow, "Thrust-optimised parabola (TOP) flow field", 12.0, 5.0},
        {M::BoundaryLayerTIC, "Truncated ideal contour (TIC) flow field with boundary layer", 12.0, 5.0},
        {M::BoundaryLayerTOP, "Thrust-optimised parabola (TOP) flow field with boundary layer", kDefaultFigureWidth,
         kDefaultFigureHeight},
    };
    // The numbers checked below start at 1, so figures left over from elsewhere must be gone
    // first.
    clear_figure_registry();
    Net net;
    net.add(5.0, 3.0);
    // A null axes makes the call create and register a figure of its own. Registration follows the
    // order of the calls, which lets figures[i] be compared with cases[i].
    for (const Case& c : cases) plot_flow_field(nullptr, net.data(), c.member, test::stored_plot_options());

    const auto figures = registered_figures();
    ASSERT_EQ(figures.size(), std::size(cases));
    for (std::size_t i = 0; i < figures.size(); ++i) {
        EXPECT_EQ(figures[i]->number(), static_cast<int>(i) + 1);
        EXPECT_EQ(figures[i]->width(), cases[i].width);
        EXPECT_EQ(figures[i]->height(), cases[i].height);
        const auto s = figures[i]->snapshot();
        ASSERT_EQ(s.axes.size(), 1u);
        EXPECT_EQ(s.axes[0].title, cases[i].title);
    }
    // The registry holds shared pointers, so the figures would otherwise live on into later tests.
    clear_figure_registry();
    EXPECT_TRUE(registered_figures().empty());
}

TEST_F(FlowFieldFigure, ColouredPointsAndColourBar)
{
    show("show_velocity");
    Net net;
    net.add(1.0, 1.0, 200.0);
    net.add(2.0, 1.0, 400.0);
    net.add(3.0, 1.0, 300.0);
    net.add(4.0, 1.0, -5.0);    // below the scale: lowest colour
    net.add(5.0, 1.0, kNaN);    // no colour: not drawn
    net.add(6.0, 30.0, 900.0);  // outside the wall: takes no part in the scale
    plot_flow_field(ax, net.data(), FlowFieldMember::Ideal, test::stored_plot_options());

    const auto s = shot();
    ASSERT_EQ(s.scatters.size(), 1u);  // no plain red dots when a quantity is shown
    const Scatter& dots = s.scatters[0];
    // Four of six points are drawn. The dot at x = 4 stays although its value is negative, while
    // the NaN at x = 5 and the point above the wall at x = 6 are left out.
    EXPECT_EQ(dots.x, (std::vector<double>{1.0, 2.0, 3.0, 4.0}));
    EXPECT_EQ(dots.marker_area, 10.0);
    EXPECT_EQ(dots.z, 3.0);
    const Normalize norm{200.0, 400.0};
    // On the scale from 200 to 400 the value 300 gives t = 0.5, the middle of the table; 200 and
    // 400 take its two ends, and -5 is held at the lowest colour.
    EXPECT_EQ(dots.colors, (std::vector<Color>{turbo_entry(0), turbo_entry(255),
                                               map_color(ColorMap::Turbo, norm, 300.0), turbo_entry(0)}));
    // The cursor read-out finds each dot's value.
    EXPECT_EQ(dots.values, (std::vector<double>{200.0, 400.0, 300.0, -5.0}));
    EXPECT_EQ(dots.value_name, "Velocity [m/s]");
    EXPECT_TRUE(dots.label.empty()) << "the colour bar names the quantity, not the legend";

    ASSERT_EQ(s.colorbars.size(), 1u);
    EXPECT_EQ(s.colorbars[0].label, "Velocity [m/s]");
    // The lower bound is the smallest positive value, 200, and not the -5 that is also drawn. The
    // upper bound ignores the 900 outside the wall.
    EXPECT_EQ(s.colorbars[0].vmin, 200.0);
    EXPECT_EQ(s.colorbars[0].vmax, 400.0);
    EXPECT_EQ(s.colorbars[0].width_fraction, 0.03);
    EXPECT_EQ(s.colorbars[0].pad, 0.2);
    ASSERT_NE(ax->attached_cbar(), nullptr);
    // The link runs both ways: the plot axes know their bar, and the bar knows its host.
    EXPECT_EQ(ax->attached_cbar()->colorbar_host(), ax);
    EXPECT_TRUE(s.texts.empty());
}

TEST_F(FlowFieldFigure, TopFlowVelocityFilterAppliesWhenAnotherQuantityIsShown)
{
    show("show_temp");
    Net net;
    // The last velocity is 100, so the limit is 140 and the 500 of the next point exceeds it, even
    // though temperature is what gets coloured.
    net.add(1.0, 1.0, 100.0, 300.0);
    net.add(2.0, 1.0, 500.0, 900.0);  // runaway velocity: dropped, so 900 K sets no bound
    net.add(3.0, 1.0, 100.0, 600.0);
    plot_flow_field(ax, net.data(), FlowFieldMember::TOPFlow, test::stored_plot_options());
    const auto s = shot();
    ASSERT_EQ(s.scatters.size(), 1u);
    EXPECT_EQ(s.scatters[0].x, (std::vector<double>{1.0, 3.0}));
    ASSERT_EQ(s.colorbars.size(), 1u);
    EXPECT_EQ(s.colorbars[0].label, "Temperature [K]");
    EXPECT_EQ(s.colorbars[0].vmax, 600.0);
}

TEST_F(FlowFieldFigure, RedrawLeavesOneColourBar)
{
    show("show_pressure");
    Net net;
    net.add(1.0, 1.0, 1.0, 1.0, 1e5);
    net.add(2.0, 1.0, 1.0, 1.0, 2e5);
    plot_flow_field(ax, net.data(), FlowFieldMember::Ideal, test::stored_plot_options());
    // The second call has to find the bar of the first through the attached reference and take it
    // away before adding its own.
    plot_flow_field(ax, net.data(), FlowFieldMember::Ideal, test::stored_plot_options());

    EXPECT_EQ(figure.axes().size(), 2u);  // plot axes + one colour bar
    const auto s = shot();
    ASSERT_EQ(s.colorbars.size(), 1u);
    EXPECT_EQ(s.colorbars[0].label, "Pressure [kPa]");
    // The reference must point to the bar now in the figure, not to the one that was removed.
    EXPECT_EQ(figure.axes().back(), ax->attached_cbar());
}

// One quantity colours the points, the first switched on; each in the units that read best,
// the pressure on a logarithmic scale (a decade of pressure spans as many colours anywhere).
TEST_F(FlowFieldFigure, OneQuantityColoursThePointsInItsOwnUnitsAndScale)
{
    struct Case {
        std::vector<const char*> switched_on;
        double p_high;  // Pa, the larger of the two pressures
        const char* bar;
        double vmin, vmax;
        bool log;
    };
    // Where two switches are on, Mach number goes before velocity, and velocity and pressure each
    // go before density. The pressure unit follows the size of the values: up to 2e5 Pa the bar
    // runs from 20 to 200 kPa, while 2e7 Pa turns it into 0.02 to 20 MPa.
    const Case cases[] = {
        {{"show_mach", "show_velocity"}, 2e5, "Mach number", 1.5, 3.0, false},
        {{"show_velocity", "show_density"}, 2e5, "Velocity [m/s]", 100.0, 200.0, false},
        {{"show_density"}, 2e5, "Density [kg/m\u00b3]", 0.5, 0.7, false},
        {{"show_pressure", "show_density"}, 2e5, "Pressure [kPa]", 20.0, 200.0, true},
        {{"show_pressure"}, 2e7, "Pressure [MPa]", 0.02, 20.0, true},
    };
    for (const Case& c : cases) {
        // Starts each case from a fresh store, so a switch set for one case cannot decide the
        // quantity of the next.
        ScopedFreshParameters fresh;
        for (const char* key : c.switched_on) show(key);
        Net net;
        net.add(1.0, 1.0, 100.0, 1.0, 2e4, 0.5, 1.5);
        net.add(2.0, 1.0, 200.0, 1.0, c.p_high, 0.7, 3.0);
        // For 2e4 and 2e5 Pa the geometric mean is about 63246 Pa, half-way on a logarithmic
        // scale; on a linear one it would sit near 0.24. The other quantities use plain means,
        // such as 150 between 100 and 200.
        net.add(3.0, 1.0, 150.0, 1.0, std::sqrt(2e4 * c.p_high), 0.6, 2.25);  // the geometric mean of p
        plot_flow_field(ax, net.data(), FlowFieldMember::Ideal, test::stored_plot_options());

        const auto s = shot();
        ASSERT_EQ(s.scatters.size(), 1u) << c.bar;
        ASSERT_EQ(s.colorbars.size(), 1u) << c.bar;
        EXPECT_EQ(s.colorbars[0].label, c.bar);
        EXPECT_EQ(s.scatters[0].value_name, c.bar);
        // Compared with a tolerance, because converting the pressure to kPa or MPa may round.
        EXPECT_TRUE(test::close(s.colorbars[0].vmin, c.vmin, 1e-12)) << c.bar;
        EXPECT_TRUE(test::close(s.colorbars[0].vmax, c.vmax, 1e-12)) << c.bar;
        EXPECT_EQ(s.colorbars[0].log_scale, c.log);
        // The middle point sits mid-scale: the arithmetic mean of the linear quantities, the
        // geometric mean of the pressures.
        EXPECT_EQ(s.scatters[0].colors[2], turbo_color(0.5)) << c.bar;
        // All cases draw into the same axes, so this also shows that each bar replaced the one
        // before.
        EXPECT_EQ(figure.axes().size(), 2u) << "one colour bar beside the axes";
    }
}

TEST_F(FlowFieldFigure, NonPositiveValuesGetLabelsButNoColours)
{
    show("show_velocity");
    show("show_point_velocity");
    Net net;
    // Neither value is positive, so there is nothing to build a colour scale from. Dots and bar
    // are both left out, with no fallback to plain red dots, yet the labels are still written.
    net.add(1.0, 1.0, 0.0);
    net.add(2.0, 1.0, -3.25);
    plot_flow_field(ax, net.data(), FlowFieldMember::Ideal, test::stored_plot_options());

    const auto s = shot();
    EXPECT_TRUE(s.scatters.empty());
    EXPECT_TRUE(s.colorbars.empty());
    EXPECT_EQ(ax->attached_cbar(), nullptr);
    EXPECT_EQ(figure.axes().size(), 1u);
    ASSERT_EQ(s.texts.size(), 2u);
    EXPECT_EQ(s.texts[0].text, "0");
    EXPECT_EQ(s.texts[1].text, "-3.25");
}

TEST_F(FlowFieldFigure, WithoutShowPointsOnlyWallAndLimits)
{
    // This switch outranks the three below it: with points off, neither dots, labels nor a colour
    // bar appear. The limits remain because they come from the wall.
    show("show_points", false);
    show("show_point_index");
    show("show_velocity");
    show("show_point_velocity");
    Net net;
    net.add(1.0, 1.0, 100.0);
    plot_flow_field(ax, net.data(), FlowFieldMember::Ideal, test::stored_plot_options());

    const auto s = shot();
    EXPECT_TRUE(s.scatters.empty());
    EXPECT_TRUE(s.texts.empty());
    EXPECT_TRUE(s.colorbars.empty());
    EXPECT_EQ(s.lines.size(), 1u);
    EXPECT_TRUE(s.xlim.has_value());
    EXPECT_TRUE(s.ylim.has_value());
}

TEST_F(FlowFieldFigure, WallOffKeepsLimitsFromTheWall)
{
    // Hides the line alone; the upper limit is still 1.1 times the wall's largest height, 1.1 * 14
    // = 15.4.
    show("plot_contour", false);
    Net net;
    net.add(1.0, 1.0);
    plot_flow_field(ax, net.data(), FlowFieldMember::Ideal, test::stored_plot_options());
    const auto s = shot();
    EXPECT_TRUE(s.lines.empty());
    ASSERT_TRUE(s.ylim.has_value());
    EXPECT_TRUE(test::close(s.ylim->upper, 15.4, 1e-12));
}

TEST_F(FlowFieldFigure, LabelTexts)
{
    struct Case {
        const char* quantity;
        const char* value_flag;
        bool index;
        bool value;
        const char* text;  // of the point with index 1
    };
    // Values are written with four significant digits and no trailing zeros: 1234.56 becomes 1235,
    // 300.04 becomes 300, and 101325.12345 Pa is first turned into kPa and then cut to 101.3. When
    // index and value are both on, a bar separates them.
    const Case cases[] = {
        {"show_velocity", "show_point_velocity", true, false, "1"},
        {"show_mach", "show_point_mach", false, true, "2.346"},
        {"show_velocity", "show_point_velocity", false, true, "1235"},
        {"show_velocity", "show_point_velocity", true, true, "1 | 1235"},
        {"show_temp", "show_point_temp", false, true, "300"},
        {"show_pressure", "show_point_pressure", false, true, "101.3"},  // kPa
        {"show_density", "show_point_density", true, true, "1 | 1.235"},
        {nullptr, nullptr, true, false, "1"},  // plain points
    };
    Net net;
    // Takes index 0, so the point under test gets index 1 and its label cannot be mistaken for a
    // default of zero.
    net.add(1.0, 1.0, 10.0, 10.0, 10.0, 10.0, 1.1);
    net.add(2.0, 1.5, 1234.56, 300.04, 101325.12345, 1.234567, 2.34567);
    for (const Case& c : cases) {
        ScopedFreshParameters fresh;
        if (c.quantity) show(c.quantity);
        show("show_point_index", c.index);
        if (c.value_flag) show(c.value_flag, c.value);
        plot_flow_field(ax, net.data(), FlowFieldMember::Ideal, test::stored_plot_options());

        const auto s = shot();
        ASSERT_EQ(s.texts.size(), 2u) << c.text;
        const Text& t = s.texts[1];
        EXPECT_EQ(t.text, c.text);
        EXPECT_EQ(t.x, 2.0);
        EXPECT_EQ(t.y, 1.5);
        EXPECT_EQ(t.font_size, 7.0);
        EXPECT_EQ(t.color, kBlack);
        EXPECT_EQ(t.z, 5.0);
        EXPECT_TRUE(t.declutter) << "shown only where it fits";
    }
}

// Index labels number the filtered points: cutting the net at the TIC wall's end renumbers.
TEST_F(FlowFieldFigure, IndexLabelsCountFilteredPoints)
{
    show("show_point_index");
    Net net;
    net.add(5.0, 1.0);
    net.add(25.0, 1.0);  // right of the wall: kept by the ideal figure, cut by TIC
    net.add(15.0, 1.0);
    // Redraws for the given member and returns the label of the point at x = 15. The exact
    // comparison works because points are drawn at the coordinates given. If no label is there,
    // the answer is "none", which fails the check with a readable message.
    auto label_at_15 = [&](FlowFieldMember member) {
        plot_flow_field(ax, net.data(), member, test::stored_plot_options());
        for (const auto& t : shot().texts)
            if (t.x == 15.0) return t.text;
        return std::string("none");
    };
    // The ideal figure keeps all three points, so the last has index 2. TIC cuts x = 25 beyond the
    // wall's end at 20, and the same point moves up to index 1.
    EXPECT_EQ(label_at_15(FlowFieldMember::Ideal), "2");
    EXPECT_EQ(label_at_15(FlowFieldMember::TIC), "1");
}

TEST_F(FlowFieldFigure, SetsTheDefaultLineMarkerSize)
{
    // Starts from a value other than 2, so that the change made by the plot can be seen. The
    // default is global: a Line or Scatter constructed afterwards picks it up, the scatter as an
    // area, 2 * 2 = 4.
    set_default_line_marker_size(6.0);
    Net net;
    net.add(1.0, 1.0);
    plot_flow_field(ax, net.data(), FlowFieldMember::Ideal, test::stored_plot_options());
    EXPECT_EQ(default_line_marker_size(), 2.0);
    EXPECT_EQ(Line{}.marker_size, 2.0);
    EXPECT_EQ(Scatter{}.marker_area, 4.0);
}

TEST_F(FlowFieldFigure, RejectsSequencesOfDifferentLength)
{
    Net net;
    net.add(1.0, 1.0);
    // Now there are two velocities for one point. The call has to throw instead of pairing values
    // with the wrong points.
    net.v.push_back(3.0);
    EXPECT_THROW(plot_flow_field(ax, net.data(), FlowFieldMember::Ideal, test::stored_plot_options()),
                 std::invalid_argument);
}

// Adds nothing to the fixture; it gives the contour tests a suite name of their own.
class ContourFigure : public FlowFieldFigure {};

TEST_F(ContourFigure, DrawsOverWhatIsThereAndLabelsWallPoints)
{
    // An earlier flow-field figure with a colour bar stays: the contour figure clears nothing.
    show("show_velocity");
    Net net;
    net.add(1.0, 1.0, 100.0);
    plot_flow_field(ax, net.data(), FlowFieldMember::Ideal, test::stored_plot_options());
    // Turned off before the second drawing, so the one bar found below can only be left from the
    // first.
    show("show_velocity", false);
    show("show_point_index");

    const std::vector<double> px{0.0, 3.0, 30.0};  // every point, the origin too, unfiltered
    const std::vector<double> py{0.0, 2.0, 50.0};
    plot_contour_figure(ax, kWallX, kWallY, px, py, "General Contour", "Net points", test::stored_plot_options());

    const auto s = shot();
    ASSERT_EQ(s.scatters.size(), 2u);
    // Index 1 is the contour's scatter, as index 0 belongs to the earlier figure. The point (30,
    // 50) is far above the extended wall, w(30) = 16, and the flow-field mask would have dropped
    // it.
    EXPECT_EQ(s.scatters[1].x, px);
    EXPECT_EQ(s.scatters[1].color, kRed);
    EXPECT_EQ(s.scatters[1].marker_area, 3.0);
    EXPECT_EQ(s.scatters[1].label, "Net points");
    ASSERT_EQ(s.lines.size(), 2u);
    EXPECT_EQ(s.lines[1].label, "Wall");
    EXPECT_EQ(s.lines[1].width, kDefaultLineWidth);
    EXPECT_EQ(s.lines[1].style, LineStyle::Solid);
    EXPECT_EQ(s.colorbars.size(), 1u);
    EXPECT_NE(ax->attached_cbar(), nullptr);
    ASSERT_EQ(s.texts.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(s.texts[i].text, std::to_string(i));
        // The labels number the wall points and not the net points. Both have three entries, so it
        // is the position that tells them apart: the second label sits at x = 10, not 3.
        EXPECT_EQ(s.texts[i].x, kWallX[i]);
        EXPECT_EQ(s.texts[i].font_size, 8.0);
    }
    EXPECT_EQ(s.title, "General Contour");
    EXPECT_TRUE(s.grid);
}

TEST_F(ContourFigure, RadiusAxisStartsAtZeroAndShowPointsIsHonoured)
{
    show("show_points", false);
    plot_contour_figure(ax, kWallX, kWallY, kWallX, kWallY, "Thrust-optimised parabola (TOP)", "Construction points",
                        test::stored_plot_options());
    const auto s = shot();
    EXPECT_TRUE(s.scatters.empty());
    EXPECT_TRUE(s.texts.empty());
    // A contour figure sets no x limits, unlike the flow field; just the radius axis is fixed,
    // from 0 to 1.1 * 14 = 15.4.
    EXPECT_FALSE(s.xlim.has_value());
    ASSERT_TRUE(s.ylim.has_value());
    EXPECT_EQ(s.ylim->lower, 0.0);
    EXPECT_TRUE(test::close(s.ylim->upper, 15.4, 1e-12));
    EXPECT_TRUE(s.equal_aspect);
}

}  // namespace
}  // namespace vantorel
