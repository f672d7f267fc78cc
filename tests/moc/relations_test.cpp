#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "core/errors.h"
#include "moc/functions_moc.h"
#include "performance/cf_functions.h"
#include "test_support.h"

namespace vantorel {
namespace {

using F = functions_MOC_GE_Sauer;
using test::close;
using test::FreshStore;
constexpr double kPi = std::numbers::pi;

TEST_F(FreshStore, MachExitTakesTheStoredValueOrExpandsToAmbient)
{
    EXPECT_EQ(test::stored_design().exit_Mach(), 4.75);  // the given value wins whatever the pressures

    parameters().set("Mach_exit", 0.0);
    const double Me = F::Mach_exit(IdealGas{1.2, 461.52, 3573.0, 20600000.0}, 101325.0);
    // Hand value: sqrt(((20.6e6/101325)^(0.2/1.2) - 1) / 0.1).
    EXPECT_TRUE(close(Me, 3.774769485790206, 1e-14));
    // The expansion ends at ambient pressure: p(Me) from the isentropic relation is Env_P.
    EXPECT_TRUE(close(Cf_TIC_functions::get_Pressure_isentropic(Me, 1.2, 20600000.0), 101325.0, 1e-12));

    // No supersonic expansion exists when the chamber does not exceed ambient pressure.
    for (double p0 : {101325.0, 5e4, std::nan("")})
        EXPECT_TRUE(test::throws_with<CalculationError>(
            [&] {
                F::Mach_exit(IdealGas{1.2, 461.52, 3573.0, p0}, 101325.0);
            },
            "CC_P"));
}

TEST(InitialValueLine, RadiiAndSauerParabola)
{
    const auto y = F::distribute_y_on_IVL(40, 261.0);
    ASSERT_EQ(y.size(), 40u);
    EXPECT_EQ(y.front(), 261.0);
    EXPECT_TRUE(close(y.back(), 261.0 / 40, 1e-12));
    for (std::size_t i = 1; i < y.size(); ++i) EXPECT_LT(y[i], y[i - 1]);

    // Through the throat wall point, furthest downstream on the axis:
    // x(0) = (g+1) alpha r_t^2 / (2 (3 + delta)), alpha = sqrt((1+delta)/((g+1) R_c r_t)).
    EXPECT_TRUE(close(F::get_IVL(1.2, 391.5, 261.0, 1, 261.0), 0.0, 0.0, 1e-12));
    EXPECT_TRUE(close(F::get_IVL(1.2, 391.5, 261.0, 1, 0.0), 55.87676171719332, 1e-13));
    EXPECT_GT(F::get_IVL(1.2, 391.5, 261.0, 1, 100.0), F::get_IVL(1.2, 391.5, 261.0, 1, 200.0));
}

TEST(NetFlags, KernelAxisAndMiddleRowPositions)
{
    EXPECT_EQ(F::get_n_points_inner(40), 1600);
    using Flags = std::vector<std::uint8_t>;
    EXPECT_EQ(F::mark_as_xAxis_point_inner(16), (Flags{0, 1, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1}));
    EXPECT_EQ(F::mark_as_xAxis_point_inner(15).size(), 16u);
    EXPECT_EQ(F::mark_as_wall_Point_middle(3), (Flags{0, 1, 0, 0, 0, 0, 0}));
    EXPECT_EQ(F::mark_as_xAxis_point_middle(3), (Flags{0, 0, 0, 0, 0, 0, 1}));
}

TEST(Geometry, StraightSegmentIntersection)
{
    const struct {
        const char* what;
        double x0, y0, phi;
        Point2 p1, p2;
        std::optional<Point2> expected;
    } cases[] = {
        {"45 degrees meets the vertical segment", 0, 0, 45, {1, 0}, {1, 2}, Point2{1, 1}},
        {"misses above the segment", 0, 0, 45, {1, 2}, {1, 3}, std::nullopt},
        {"end point of the segment counts", 0, 1, 0, {2, 1}, {4, 3}, Point2{2, 1}},
        {"crossing behind the start point", 2, 2, 45, {1, 0}, {1, 2}, Point2{1, 1}},
        {"parallel line gives nothing", 0, 0, 0, {1, 1}, {2, 1}, std::nullopt},
        {"horizontal line across a slanted segment", 0, 1, 0, {2, 0}, {4, 2}, Point2{3, 1}},
    };
    for (const auto& c : cases) {
        const auto r = F::straight_segment_intersection(c.x0, c.y0, c.phi, c.p1, c.p2);
        ASSERT_EQ(r.has_value(), c.expected.has_value()) << c.what;
        if (r) {
            EXPECT_TRUE(close(r->x, c.expected->x, 1e-12, 1e-12)) << c.what;
            EXPECT_TRUE(close(r->y, c.expected->y, 1e-12, 1e-12)) << c.what;
        }
    }
}

TEST(Geometry, AreasExitPointLinesAndArc)
{
    EXPECT_TRUE(close(F::get_Area_trunc_cone(1000, 0, 0, 0), kPi, 1e-15));  // a disc of 1 m radius
    // Cylinder of radius 1 m and length 1 m: lateral area 2 pi.
    EXPECT_TRUE(close(F::get_Area_trunc_cone(1000, 1000, 1000, 0), 2 * kPi, 1e-15));

    // Exit radius from the area (pi m^2 -> 1000 mm), on the line at mu0 = 45 degrees.
    const Point2 exit = F::get_last_wallpoint(100.0, 500.0, 45.0, kPi);
    EXPECT_TRUE(close(exit.y, 1000.0, 1e-14));
    EXPECT_TRUE(close(exit.x, 600.0, 1e-12));

    const Polyline lc = F::distribute_points_on_lc({0, 0}, {3, 6}, 4);
    EXPECT_EQ(lc.x, (std::vector<double>{0, 1, 2, 3}));
    EXPECT_EQ(lc.y, (std::vector<double>{0, 2, 4, 6}));

    EXPECT_TRUE(close(F::interpolate(1, 10, 3, 2, 20), 30, 1e-15));  // extrapolates
}

TEST_F(FreshStore, PointsOnTheThroatArc)
{
    const double R = 150.0;
    const double end = (30.0 - 90.0) * kPi / 180.0;  // arc ends where the wall angle is 30 degrees
    const ArcPoints arc = F::points_on_circle(Throat{100.0, R}, 5, -kPi / 2, end, 30.0);
    ASSERT_EQ(arc.x.size(), 5u);
    ASSERT_EQ(arc.tangent_angle.size(), 5u);
    EXPECT_TRUE(close(arc.x[0], 0.0, 0, 1e-12));  // throat point
    EXPECT_EQ(arc.y[0], 100.0);
    for (std::size_t i = 0; i < 5; ++i) EXPECT_TRUE(close(std::hypot(arc.x[i], arc.y[i] - 250.0), R, 1e-14));
    // Chord directions increase along the arc and stay below the end wall angle.
    for (std::size_t i = 1; i < 4; ++i) EXPECT_GT(arc.tangent_angle[i], arc.tangent_angle[i - 1]);
    EXPECT_LT(arc.tangent_angle[3], 30.0 * kPi / 180.0);
    EXPECT_EQ(arc.tangent_angle[4], 30.0 * kPi / 180.0);
}

}  // namespace
}  // namespace vantorel
