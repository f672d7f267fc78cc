#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "figures/figure.h"
#include "figures/wall_figures.h"

namespace vantorel {
namespace {

class WallFigures : public testing::Test {
protected:
    AxesSnapshot shot() const { return ax->snapshot(); }
    Figure figure;
    Axes* ax = figure.add_axes();
};

// The pressure reads in MPa from 1 MPa on and in kPa below, with the values scaled to match;
// the lip's pressure, close to zero on such a scale, is written out to three digits.
TEST_F(WallFigures, PressureInTheUnitThatReadsBest)
{
    const struct {
        Sequence pressure;  // Pa
        const char* ylabel;
        Sequence shown;
        const char* lip;
    } cases[] = {
        {{2.06e7, 1.2e6, 1.7512e4}, "Static pressure [MPa]", {20.6, 1.2, 0.017512}, "lip: 17.5 kPa"},
        {{1e6, 5e5}, "Static pressure [MPa]", {1.0, 0.5}, "lip: 500 kPa"},
        {{9.99e5, 1.23456e6}, "Static pressure [MPa]", {0.999, 1.23456}, "lip: 1.23 MPa"},
        {{9.99e5, 987.65}, "Static pressure [kPa]", {999.0, 0.98765}, "lip: 988 Pa"},
    };
    for (const auto& c : cases) {
        ax->clear();
        WallDistributions wall;
        wall.pressure = c.pressure;
        wall.x.assign(c.pressure.size(), 0.0);
        wall.Mach.assign(c.pressure.size(), 2.0);
        draw_wall_pressure(*ax, wall);
        const AxesSnapshot s = shot();
        EXPECT_EQ(s.ylabel, c.ylabel);
        EXPECT_EQ(s.xlabel, "x [mm]");
        ASSERT_EQ(s.lines.size(), 1u);
        ASSERT_EQ(s.lines[0].y.size(), c.shown.size());
        for (std::size_t i = 0; i < c.shown.size(); ++i) EXPECT_NEAR(s.lines[0].y[i], c.shown[i], 1e-12 * c.shown[0]);
        ASSERT_EQ(s.texts.size(), 1u);  // one curve: no legend
        EXPECT_EQ(s.texts[0].text, c.lip);
    }
}

// A TIC's kept wall and the cut-off rest of the ideal wall: two curves, and a legend in their
// colours above the data, where it covers none of it.
TEST_F(WallFigures, TruncatedWallBesideTheRestOfTheIdealWall)
{
    WallDistributions wall;
    wall.x = {0.0, 10.0, 20.0};
    wall.Mach = {1.1, 2.5, 3.0};
    wall.cut_off_x = {20.0, 40.0};
    wall.cut_off_Mach = {3.0, 4.75};
    draw_wall_Mach(*ax, wall);
    const AxesSnapshot s = shot();
    EXPECT_EQ(s.title, "Wall Mach number");
    EXPECT_EQ(s.ylabel, "Mach number [-]");
    ASSERT_EQ(s.lines.size(), 2u);
    EXPECT_EQ(s.lines[0].y, wall.Mach);
    EXPECT_EQ(s.lines[1].x, wall.cut_off_x);
    EXPECT_EQ(s.lines[1].style, LineStyle::Dashed);
    // Both named in the legend, told apart by colour.
    EXPECT_EQ(s.lines[0].label, "Kept wall (TIC)");
    EXPECT_EQ(s.lines[1].label, "Cut-off ideal wall");
    EXPECT_NE(s.lines[0].color, s.lines[1].color);
}

// Without the data the plot keeps its title and labels and says why, instead of showing empty
// or made-up curves.
TEST_F(WallFigures, MissingDataIsSaidInThePlot)
{
    const std::string reason = "The parabola was computed without its flow field, so there is no exit-plane flow.";
    WallDistributions wall;
    wall.missing = reason;
    ExitProfile exit;
    exit.missing = reason;
    for (auto draw : {+[](Axes&a, const WallDistributions&w, const ExitProfile&) { draw_wall_Mach(a, w); },
                      +[](Axes&a, const WallDistributions&w, const ExitProfile&) { draw_wall_pressure(a, w); },
                      +[](Axes&a, const WallDistributions&, const ExitProfile&e) { draw_exit_Mach(a, e); },
                      +[](Axes&a, const WallDistributions&, const ExitProfile&e) { draw_exit_angle(a, e); }}) {
        ax->clear();
        draw(*ax, wall, exit);
        const AxesSnapshot s = shot();
        EXPECT_FALSE(s.title.empty());
        EXPECT_FALSE(s.xlabel.empty());
        EXPECT_FALSE(s.ylabel.empty());
        EXPECT_TRUE(s.lines.empty());
        ASSERT_EQ(s.texts.size(), 1u);
        std::string said = s.texts[0].text;
        std::replace(said.begin(), said.end(), '\n', ' ');
        EXPECT_EQ(said, reason);
        EXPECT_LE(s.texts[0].text.find('\n'), 30u);  // wrapped to fit a small plot
    }
}

// The exit plane: the plane's position in the title; a uniform jet is shown over a readable
// span, not blown up to its rounding noise.
TEST_F(WallFigures, ExitProfileOfAUniformJet)
{
    ExitProfile exit;
    exit.x_exit = 2822.7149;
    exit.r = {0.0, 500.0, 1000.0};
    exit.Mach = {4.75, 4.75 + 1e-12, 4.75};
    exit.theta_deg = {0.0, 0.0, 1e-13};
    draw_exit_Mach(*ax, exit);
    AxesSnapshot s = shot();
    EXPECT_EQ(s.title, "Exit-plane Mach number at x\u00A0=\u00A02822.7\u00A0mm");  // kept together when wrapped
    EXPECT_EQ(s.xlabel, "r [mm]");
    ASSERT_EQ(s.lines.size(), 1u);
    EXPECT_EQ(s.lines[0].x, exit.r);
    EXPECT_EQ(s.lines[0].y, exit.Mach);
    ASSERT_TRUE(s.ylim.has_value());
    EXPECT_NEAR(s.ylim->upper - s.ylim->lower, 0.1, 1e-12);
    EXPECT_TRUE(s.ylim->lower < 4.75 && 4.75 < s.ylim->upper);

    ax->clear();
    draw_exit_angle(*ax, exit);
    s = shot();
    EXPECT_EQ(s.ylabel, "Flow angle θ [°]");
    ASSERT_TRUE(s.ylim.has_value());
    EXPECT_NEAR(s.ylim->upper - s.ylim->lower, 1.0, 1e-12);

    // A profile that varies is fitted to its data.
    ax->clear();
    exit.theta_deg = {0.0, 5.0, 15.0};
    draw_exit_angle(*ax, exit);
    EXPECT_FALSE(shot().ylim.has_value());
}

}  // namespace
}  // namespace vantorel
