#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "contours/top.h"
#include "contours/top_flow.h"
#include "core/console.h"
#include "core/errors.h"
#include "moc/functions_moc.h"
#include "one_d_theory.h"
#include "test_support.h"

namespace vantorel {
namespace {

using test::area_ratio;
using test::close;
using test::FreshStore;
using T = TOP_functions;
constexpr double kDeg = std::numbers::pi / 180.0;

TEST_F(FreshStore, ParabolaWallAtTheDefaults)
{
    const Record r = run_TOP(nullptr, std::nullopt, std::nullopt, std::nullopt, true);
    std::vector<std::string> names;
    for (const auto& [n, v] : r.entries()) names.push_back(n);
    EXPECT_EQ(names, (std::vector<std::string>{"contour_x", "contour_y", "Error", "Error_no_exit_point",
                                               "Error_too_high_mach"}));
    const Sequence& x = r.sequence("contour_x");
    const Sequence& y = r.sequence("contour_y");
    ASSERT_EQ(x.size(), 79u);
    EXPECT_TRUE(close(x[0], 0.0, 0, 1e-13));  // R cos(-90 deg) to rounding
    EXPECT_EQ(y[0], 261.0);
    EXPECT_EQ(r.integer("Error"), 0);

    // Exit: radius from the area ratio of Mach 4.75, length 80 % of a 15 degree cone.
    const double eps = area_ratio(4.75, 1.2);
    EXPECT_TRUE(close(y.back(), std::sqrt(eps) * 261.0, 1e-12));
    EXPECT_TRUE(close(x.back(), 0.8 * (std::sqrt(eps) - 1) * 261.0 / std::tan(15 * kDeg), 1e-12));

    // Arc points on the circle about (0, r_t + R); the arc ends at the 33 degree point N.
    const double R = 1.5 * 261.0;
    for (int i = 0; i < 40; ++i) EXPECT_TRUE(close(std::hypot(x[i], y[i] - 261.0 - R), R, 1e-13)) << i;
    const double Nx = R * std::sin(33 * kDeg), Ny = 261.0 + R - R * std::cos(33 * kDeg);
    EXPECT_TRUE(close(x[39], Nx, 1e-12));

    // The parabola is the quadratic Bezier curve N, Q, E at k/(n - 1); with a zero exit angle
    // Q lies at the exit height on the 33 degree tangent through N.
    const double Qy = y.back(), Qx = Nx + (Qy - Ny) / std::tan(33 * kDeg);
    for (int k = 1; k <= 38; ++k) {
        const double s = k / 39.0;
        const double bx = (1 - s) * (1 - s) * Nx + 2 * s * (1 - s) * Qx + s * s * x.back();
        const double by = (1 - s) * (1 - s) * Ny + 2 * s * (1 - s) * Qy + s * s * y.back();
        EXPECT_TRUE(close(x[39 + k], bx, 1e-9)) << k;
        EXPECT_TRUE(close(y[39 + k], by, 1e-9)) << k;
    }
}

TEST_F(FreshStore, ParabolaLeavesTheArcAtThetaMaxAndMeetsTheExitAtThetaExit)
{
    // Slopes by finite differences of the wall points: the first parabola chord from the arc
    // end and the last chord into the exit; on the Bezier parabola with 39 intervals the
    // chord angle lies within half an interval's turning of the end tangent.
    for (auto [tmax, texit] : {std::pair{33.0, 0.0}, std::pair{40.0, 8.0}}) {
        const Record r = run_TOP(nullptr, std::nullopt, tmax, texit, true);
        const Sequence& x = r.sequence("contour_x");
        const Sequence& y = r.sequence("contour_y");
        const double first = std::atan2(y[40] - y[39], x[40] - x[39]) / kDeg;
        const double last = std::atan2(y[78] - y[77], x[78] - x[77]) / kDeg;
        const double step = (tmax - texit) / 39.0;
        EXPECT_LT(first, tmax);
        EXPECT_GT(first, tmax - step);
        EXPECT_GT(last, texit);
        EXPECT_LT(last, texit + step);
    }
}

TEST_F(FreshStore, ParabolaEdgeCases)
{
    parameters().set("n_lines", 2);
    const Record two = run_TOP(nullptr, std::nullopt, std::nullopt, std::nullopt, true);
    EXPECT_EQ(two.sequence("contour_x").size(), 3u);  // throat, arc end, exit

    parameters().set("n_lines", 10);
    parameters().set("epsilon", 1.05);  // exit radius below the arc top: flagged, still built
    const Record low = run_TOP(nullptr, std::nullopt, std::nullopt, std::nullopt, true);
    EXPECT_EQ(low.integer("Error"), 1);
    EXPECT_EQ(low.sequence("contour_y").back(), std::sqrt(1.05) * 261.0);

    EXPECT_TRUE(test::throws_with<CalculationError>([] { run_TOP(nullptr, std::nullopt, 20.0, 20.0, true); },
                                                    "parallel"));

    // An exit Mach number of 0 means the one derived from the pressures.
    parameters().set("epsilon", false);
    parameters().set("Mach_exit", 0.0);
    const double derived = functions_MOC_GE_Sauer::Mach_exit(20600000.0, 101325.0, 1.2);
    EXPECT_EQ(T::get_epsilon(0.0, 1.2), T::get_epsilon(derived, 1.2));
    parameters().set("epsilon", 12.5);
    EXPECT_EQ(T::get_epsilon(3.0, 1.2), 12.5);
}

TEST(TopAngleTable, RowsInterpolationAndFittedCurves)
{
    const auto& d = TOP_Data::data;
    EXPECT_EQ(d.size(), 13u);
    EXPECT_EQ(TOP_Data::get_theta_from_graph(d, 3.5), std::make_pair(20.8, 14.9));
    EXPECT_EQ(TOP_Data::get_theta_from_graph(d, 10), std::make_pair(26.3, 10.4));
    EXPECT_EQ(TOP_Data::get_theta_from_graph(d, 100), std::make_pair(33.7, 6.9));
    const auto mid = TOP_Data::get_theta_from_graph(d, 15);
    EXPECT_TRUE(close(mid.first, (26.3 + 28.8) / 2, 1e-14));
    EXPECT_TRUE(close(mid.second, (10.4 + 9.0) / 2, 1e-14));
    for (double eps : {3.4, 120.0}) {
        const auto fit = TOP_Data::get_theta_from_graph(d, eps);
        EXPECT_TRUE(close(fit.first, 21.67389524 + 2.63136404 * std::log(eps) - 14.63386001 / eps, 1e-14));
        EXPECT_TRUE(close(fit.second, 6.18485006 + 19.98343537 * std::pow(eps, -0.675), 1e-14));
    }
}

TEST(TopGeometry, LinesAndResampling)
{
    // Crossing of y = x and y = -x + 4 at (2, 2); the absolute differences make x positive.
    const Point2 s = T::get_straight_intersection(1, 0, -1, 4);
    EXPECT_EQ(s, (Point2{2, 2}));
    EXPECT_EQ(T::get_straight_intersection(1, 4, -1, 0).x, 2.0);
    const Point2 l = T::get_line_intersection(0, 0, 1, 1, 0, 4, 1, 3);
    EXPECT_TRUE(close(l.x, 2, 1e-15) && close(l.y, 2, 1e-15));
    EXPECT_TRUE(close(T::get_angle_section(0, 0, 1, 1), 45, 1e-15));
    const auto [m, b] = T::get_line_from_point_angle(1, 1, 45);
    EXPECT_TRUE(close(m, 1, 1e-15) && close(b, 0, 0, 1e-15));

    const std::vector<double> v{0, 10, 40};
    EXPECT_EQ(T::interpolate_to_length(v, 3), v);
    EXPECT_EQ(T::interpolate_to_length(v, 5), (std::vector<double>{0, 5, 10, 25, 40}));
}

// Equal sequences, where undefined entries (the net's broken-down points) count as equal.
bool same_values(const Sequence& a, const Sequence& b)
{
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!(a[i] == b[i] || (std::isnan(a[i]) && std::isnan(b[i])))) return false;
    return true;
}

class TopFlow : public FreshStore {
protected:
    void SetUp() override { parameters().set("n_lines", 20); }
};

TEST_F(TopFlow, RecordNetAndWallValues)
{
    const Record r = run_TOP_flow(nullptr, true, true, std::nullopt, std::nullopt, std::nullopt);
    std::vector<std::string> names;
    for (const auto& [n, v] : r.entries()) names.push_back(n);
    EXPECT_EQ(names, (std::vector<std::string>{"contour_x", "contour_y", "Mach_wall", "theta_wall", "x", "y", "theta",
                                               "Ma", "V", "Error_TOP_main", "Error_no_exit_point",
                                               "Error_too_high_mach"}));
    EXPECT_EQ(r.integer("Error_TOP_main"), 0);
    EXPECT_FALSE(r.boolean("Error_no_exit_point"));
    EXPECT_EQ(r.sequence("Mach_wall").size(), 39u);
    EXPECT_EQ(r.sequence("theta_wall").size(), 39u);
    EXPECT_EQ(r.sequence("Mach_wall")[0], 0.0);
    EXPECT_EQ(r.sequence("x")[0], 0.0);
    // Lines of 2n points follow the n^2 kernel points; their first points lie on the wall,
    // none at or beyond the exit.
    const Sequence& x = r.sequence("x");
    ASSERT_EQ((x.size() - 1 - 400) % 40, 0u);
    const double x_e = r.sequence("contour_x").back();
    for (std::size_t b = 401; b < x.size(); b += 40) EXPECT_LT(x[b], x_e) << b;
    // The wall Mach number rises along the throat arc.
    const Sequence& Mw = r.sequence("Mach_wall");
    for (int i = 2; i < 10; ++i) EXPECT_GT(Mw[i], Mw[i - 1]);

    // With the expansion ratio fixed, the exit Mach number changes nothing.
    parameters().set("epsilon", 60.0);
    EXPECT_TRUE(same_values(run_TOP_flow(nullptr, true, true, 3.0, std::nullopt, std::nullopt).sequence("x"),
                            run_TOP_flow(nullptr, true, true, 5.0, std::nullopt, std::nullopt).sequence("x")));
}

TEST_F(TopFlow, StoredAnglesOrTheTable)
{
    parameters().set("theta_max_deg", nullptr);
    parameters().set("theta_exit_deg", nullptr);
    const double eps = T::get_epsilon(4.75, 1.2);
    const auto [tmax, texit] = TOP_Data::get_theta_from_graph(TOP_Data::data, eps);
    const Record from_table = run_TOP_flow(nullptr, true, true, std::nullopt, std::nullopt, std::nullopt);
    EXPECT_TRUE(same_values(from_table.sequence("x"),
                            run_TOP_flow(nullptr, true, true, std::nullopt, tmax, texit).sequence("x")));
    EXPECT_FALSE(same_values(from_table.sequence("x"),
                             run_TOP_flow(nullptr, true, true, std::nullopt, 33.0, 0.0).sequence("x")));
}

TEST_F(TopFlow, FailuresEndOrderly)
{
    // A throat arc too small for the resolution: no characteristic reaches it.
    parameters().set("rad_arc", 20.0);
    EXPECT_TRUE(test::throws_with<CalculationError>(
        [] { run_TOP_flow(nullptr, true, true, std::nullopt, std::nullopt, std::nullopt); },
        "Critical numerical error has occurred. \nProbable cause: No characteristic lines reflect off initial "
        "expansion arc \nSuggested solutions: \n 1) Please increase resolution (n_lines) in parameters \n 2) Please "
        "increasse the initial expansion arc radius (rad_arc) in parameters"));

    // The smallest wall (n_lines 2, three points): a clear error, no hang.
    parameters().set("n_lines", 2);
    EXPECT_THROW(run_TOP_flow(nullptr, true, true, std::nullopt, std::nullopt, std::nullopt), CalculationError);

    // A net too coarse to follow the wall ends in the failure form: three flags, nothing else.
    parameters().set("rad_arc", 391.5);
    parameters().set("n_lines", 3);
    const Record f = run_TOP_flow(nullptr, true, true, std::nullopt, std::nullopt, std::nullopt);
    EXPECT_EQ(f, (Record{{"Error_no_exit_point", true}, {"Error_too_high_mach", true}, {"Error_TOP_main", true}}));
}

TEST_F(TopFlow, GeneralContourAgreesWithTheTopFlowOnTheWall)
{
    // Both nets solve the same wall; the general flow takes the throat arc as chords. Compare
    // the wall points of the two nets at equal x: the largest relative difference of the
    // Mach number halves as the resolution doubles (measured 4.8 %, 2.1 %, 1.1 % for n_lines
    // 20, 40, 80), the signature of the chord approximation.
    auto wall = [](const Sequence& x, const Sequence& M, int n) {
        std::vector<std::pair<double, double>> w;
        for (std::size_t b = static_cast<std::size_t>(n * n) + 1; b < x.size(); b += 2 * n) w.push_back({x[b], M[b]});
        return w;
    };
    std::vector<double> worst;
    for (int n : {20, 40}) {
        parameters().set("n_lines", n);
        const Record f = run_TOP_flow(nullptr, true, true, std::nullopt, std::nullopt, std::nullopt);
        const GeneralFlowResult g = run_Gen_Con_flow(nullptr, true, true, std::nullopt, std::nullopt, std::nullopt);
        const auto a = wall(f.sequence("x"), f.sequence("Ma"), n), b = wall(g.x, g.Ma, n);
        double max_rel = 0.0;
        int compared = 0;
        for (auto [x, M] : a) {
            for (std::size_t j = 1; j < b.size() && std::isfinite(M); ++j) {
                if (b[j - 1].first <= x && x <= b[j].first) {
                    const double Mg = functions_MOC_GE_Sauer::interpolate(b[j - 1].first, b[j - 1].second, x,
                                                                          b[j].first, b[j].second);
                    max_rel = std::max(max_rel, std::abs(Mg - M) / M);
                    ++compared;
                    break;
                }
            }
        }
        EXPECT_GT(compared, 2 * n - 5);
        worst.push_back(max_rel);
    }
    EXPECT_LT(worst[0], 0.06);
    EXPECT_LT(worst[1], 0.03);
    EXPECT_LT(worst[1], worst[0]);
}

TEST_F(TopFlow, GeneralContourWallValuesFromThroatToExit)
{
    const GeneralFlowResult g = run_Gen_Con_flow(nullptr, true, true, std::nullopt, std::nullopt, std::nullopt);
    EXPECT_FALSE(g.has("contour_x"));
    ASSERT_EQ(g.wall_x.size(), 39u);
    EXPECT_EQ(g.wall_Mach.size(), 39u);
    EXPECT_EQ(g.wall_Mach[0], 0.0);
    EXPECT_EQ(g.x.size(), g.V.size());
    // The last polyline point carries the design exit state; wall Mach numbers lie between
    // the initial value line's and the exit's neighbourhood.
    EXPECT_EQ(g.wall_Mach.back(), 4.75);
    EXPECT_EQ(g.wall_theta.back(), 0.0);
    for (std::size_t i = 1; i < 39; ++i) EXPECT_GT(g.wall_Mach[i], 1.1) << i;

    // A stored exit Mach number of 0 anchors the exit at the Mach number of the pressures.
    parameters().set("Mach_exit", 0.0);
    const GeneralFlowResult d = run_Gen_Con_flow(nullptr, true, true, std::nullopt, std::nullopt, std::nullopt);
    EXPECT_EQ(d.wall_Mach.back(), functions_MOC_GE_Sauer::Mach_exit(20600000.0, 101325.0, 1.2));
}

}  // namespace
}  // namespace vantorel
