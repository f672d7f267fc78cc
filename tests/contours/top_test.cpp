#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>
#include <string>

#include "app/entries.h"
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
    const Record r = run_TOP(nullptr, {}, true);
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
        const Record r = run_TOP(nullptr, {std::nullopt, tmax, texit}, true);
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
    const Record two = run_TOP(nullptr, {}, true);
    EXPECT_EQ(two.sequence("contour_x").size(), 3u);  // throat, arc end, exit

    parameters().set("n_lines", 10);
    EXPECT_TRUE(test::throws_with<CalculationError>(
        [] {
            run_TOP(nullptr, {std::nullopt, 20.0, 20.0}, true);
        },
        "parallel"));

    // An exit Mach number of 0 means the one derived from the pressures.
    parameters().set("Mach_exit", 0.0);
    const double derived = functions_MOC_GE_Sauer::Mach_exit(IdealGas{1.2, 461.52, 3573.0, 20600000.0}, 101325.0);
    EXPECT_EQ(top_expansion_ratio(test::stored_design(), 0.0), T::get_epsilon(derived, 1.2));
    parameters().set("epsilon", 12.5);
    EXPECT_EQ(top_expansion_ratio(test::stored_design(), 3.0), 12.5);
}

TEST_F(FreshStore, AWallThatFoldsBackIsRejectedNamingTheThreeInputs)
{
    // Nearly parallel tangents cross far beyond the exit; a very flat arc end, or an exit
    // radius below the arc end (a low Mach number, a small expansion ratio), puts the
    // crossing upstream of the arc end. Each parabola would run out and back.
    struct Case {
        double M, theta_max, theta_exit;
        const char* epsilon;  // "" = from the Mach number
    };
    for (const Case c : {Case{4.75, 10.0, 9.99, ""}, Case{4.75, 1.0, 0.0, ""}, Case{1.2, 33.0, 0.0, ""},
                         Case{4.75, 33.0, 0.0, "1.05"}}) {
        test::FreshStore::SetUp();
        if (*c.epsilon) parameters().set("epsilon", std::stod(c.epsilon));
        for (const char* name : {"theta_max_deg", "theta_exit_deg", "Mach_exit", "folds back"}) {
            EXPECT_TRUE(test::throws_with<CalculationError>(
                [&] {
                    run_TOP(nullptr, {c.M, c.theta_max, c.theta_exit}, true);
                },
                name))
                << c.M << " " << c.theta_max << "/" << c.theta_exit << " " << name;
        }
    }
    // A wall that does not fold is accepted, with x growing along it.
    parameters().set("epsilon", false);
    const Record ok = run_TOP(nullptr, {4.75, 30.0, 8.0}, true);
    const Sequence& x = ok.sequence("contour_x");
    for (std::size_t i = 1; i < x.size(); ++i) EXPECT_GT(x[i], x[i - 1]) << i;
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

// Mass flow (kg/s) through the exit plane from the flow's crossings with it, by 1-D isentropic
// relations of the default gas and the trapezoidal rule over the radius; and the flow through
// the throat at the initial value line's Mach number 1.1, which the net carries.
double exit_massflow(const Record& r)
{
    const double g = 1.2, R = 461.52, T0 = 3573.0, rho0 = 20600000.0 / (R * T0), a0 = std::sqrt(g * R * T0);
    auto flux = [&](double M) {
        const double ratio = 1 + (g - 1) / 2 * M * M;
        return rho0 * std::pow(ratio, -1 / (g - 1)) * M * a0 / std::sqrt(ratio);
    };
    const Sequence& y = r.sequence("exit_y");
    const Sequence& M = r.sequence("exit_Ma");
    const Sequence& th = r.sequence("exit_theta");
    double m = 0;
    for (std::size_t k = 1; k < y.size(); ++k)
        m += 0.5 *
             (flux(M[k - 1]) * std::cos(th[k - 1] * kDeg) * y[k - 1] + flux(M[k]) * std::cos(th[k] * kDeg) * y[k]) *
             (y[k] - y[k - 1]);
    return m * 2 * std::numbers::pi * 1e-6;
}
double throat_massflow()
{
    const double g = 1.2, R = 461.52, T0 = 3573.0, rho0 = 20600000.0 / (R * T0), M = 1.1;
    const double ratio = 1 + (g - 1) / 2 * M * M;
    return rho0 * std::pow(ratio, -1 / (g - 1)) * M * std::sqrt(g * R * T0 / ratio) * std::numbers::pi * 0.261 * 0.261;
}

// Every net point defined, inside the nozzle (0 <= y <= the wall, x up to the exit plane) and
// below the limit speed; the exit plane covered from the axis to the lip. Returns the first
// violation, or nothing.
std::string outside_the_nozzle(const Record& r)
{
    const Sequence& x = r.sequence("x");
    const Sequence& y = r.sequence("y");
    const Sequence& V = r.sequence("V");
    const Sequence& wx = r.sequence("contour_x");
    const Sequence& wy = r.sequence("contour_y");
    const double X = wx.back(), V_limit = std::sqrt(2 * 1.2 / 0.2 * 461.52 * 3573.0);
    for (std::size_t i = 1; i < x.size(); ++i) {
        if (!std::isfinite(x[i]) || !std::isfinite(y[i]) || !std::isfinite(V[i])) return "undefined point";
        if (x[i] > X * (1 + 1e-12)) return "point past the exit plane";
        if (y[i] < 0) return "point below the axis: y = " + std::to_string(y[i]);
        if (V[i] >= V_limit) return "speed above the limit";
        // The wall polyline's chords lie inside the arc and outside the parabola by less than
        // 1 % of the local radius at these resolutions.
        std::size_t k = 1;
        while (k + 1 < wx.size() && wx[k] < x[i]) ++k;
        const double wall = functions_MOC_GE_Sauer::interpolate(wx[k - 1], wy[k - 1], x[i], wx[k], wy[k]);
        if (y[i] > wall * 1.01) return "point above the wall";
    }
    const Sequence& ey = r.sequence("exit_y");
    if (ey.front() != 0.0 || ey.back() != wy.back()) return "exit plane not covered";
    for (std::size_t k = 1; k < ey.size(); ++k)
        if (ey[k] < ey[k - 1]) return "exit plane not sorted by radius";
    return {};
}

TEST_F(TopFlow, RecordNetAndWallValues)
{
    const Record r = run_TOP_flow(nullptr, true, {});
    std::vector<std::string> names;
    for (const auto& [n, v] : r.entries()) names.push_back(n);
    EXPECT_EQ(names,
              (std::vector<std::string>{"contour_x", "contour_y", "Mach_wall", "theta_wall", "x", "y", "theta", "Ma",
                                        "V", "theta_max_deg", "theta_exit_deg", "exit_y", "exit_Ma", "exit_theta",
                                        "Error_TOP_main", "Error_no_exit_point", "Error_too_high_mach"}));
    EXPECT_EQ(r.integer("Error_TOP_main"), 0);
    EXPECT_FALSE(r.boolean("Error_no_exit_point"));
    EXPECT_EQ(r.real("theta_max_deg"), 33.0);
    EXPECT_EQ(r.real("theta_exit_deg"), 0.0);
    EXPECT_EQ(r.sequence("x")[0], 0.0);
    EXPECT_EQ(outside_the_nozzle(r), "");

    // Wall values at the 2n - 1 wall points (entry 0 the placeholder): the Mach number rises
    // along the throat arc, the flow follows the wall's angle, and the lip has the exit angle.
    const Sequence& Mw = r.sequence("Mach_wall");
    const Sequence& tw = r.sequence("theta_wall");
    ASSERT_EQ(Mw.size(), 39u);
    EXPECT_EQ(Mw[0], 0.0);
    for (int i = 2; i < 19; ++i) EXPECT_GT(Mw[i], Mw[i - 1]) << i;
    EXPECT_EQ(tw.back(), 0.0);
    EXPECT_TRUE(close(tw[19], 33.0, 0.02));  // the arc end

    // With the expansion ratio fixed, the exit Mach number changes nothing.
    parameters().set("epsilon", 60.0);
    EXPECT_TRUE(same_values(run_TOP_flow(nullptr, true, {3.0, std::nullopt, std::nullopt}).sequence("x"),
                            run_TOP_flow(nullptr, true, {5.0, std::nullopt, std::nullopt}).sequence("x")));
}

TEST_F(TopFlow, WholeBoundedNetAndExitMassOverTheDesignTable)
{
    // Exit Mach numbers 2.5 to 6 with the angle table's wall angles, and the default 33/0
    // degree walls, at resolutions 20 to 160: a whole net inside the nozzle, and from n 40 on
    // the exit plane carrying the throat's mass flow within 0.5 % (measured at most 0.33 % for
    // the table walls and 0.62 % for the 33/0 degree wall at Mach 5.5, 0.08 % at the defaults,
    // at n 40). From Mach 4.75 on the parabola's compression waves meet the axis near the
    // exit; the rows that cross there end on the axis, and the net stays whole.
    const std::vector<double> machs{2.5, 3.0, 3.5, 4.0, 4.75, 5.5, 6.0};
    for (int n : {20, 40, 80, 160}) {
        for (bool table : {true, false}) {
            for (double M : machs) {
                test::FreshStore::SetUp();
                parameters().set("n_lines", n);
                if (table) parameters().set("theta_max_deg", nullptr), parameters().set("theta_exit_deg", nullptr);
                const Record r = run_TOP_flow(nullptr, true, {M, std::nullopt, std::nullopt});
                ASSERT_TRUE(r.has("x")) << "n " << n << ", M " << M << ": " << r.text("failure_reason");
                EXPECT_EQ(outside_the_nozzle(r), "") << "n " << n << ", M " << M;
                if (n == 20) continue;  // too coarse for the short Mach 2.5 wall (3.7 %)
                const double mismatch = std::abs(exit_massflow(r) / throat_massflow() - 1);
                const bool defaults = !table && M == 4.75;
                EXPECT_LT(mismatch, table || defaults ? 0.005 : 0.007) << "n " << n << ", M " << M;
            }
        }
    }
}

TEST_F(TopFlow, AnyDesignGivesAWholeNetOrSaysWhy)
{
    // Random walls, arcs and resolutions (fixed seed): each gives a whole net inside its
    // nozzle, or the failure form with a reason, or bad input (a wall folding back) as an
    // error. (A wide scan of 3000 such designs found points of the uniform inner region below
    // the axis for tight throat arcs; the net returned puts them on it.)
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    int whole = 0, failed = 0;
    for (int k = 0; k < 600; ++k) {
        test::FreshStore::SetUp();
        const int n = 10 + static_cast<int>(u(rng) * 50);
        const double M = 1.5 + u(rng) * 6.5, tmax = 5 + u(rng) * 55, texit = u(rng) * std::min(30.0, tmax - 0.1);
        parameters().set("n_lines", n);
        parameters().set("rad_arc", (0.3 + u(rng) * 3) * 261.0);
        Record r;
        try {
            r = run_TOP_flow(nullptr, true, {M, tmax, texit});
        } catch (const CalculationError& e) {
            EXPECT_NE(std::string(e.what()).find("folds back"), std::string::npos) << e.what();
            continue;
        }
        if (!r.has("x")) {
            EXPECT_FALSE(r.text("failure_reason").empty());
            ++failed;
            continue;
        }
        ++whole;
        const Sequence& x = r.sequence("x");
        const Sequence& y = r.sequence("y");
        const double X = r.sequence("contour_x").back();
        for (std::size_t i = 1; i < x.size(); ++i) {
            ASSERT_TRUE(std::isfinite(x[i]) && std::isfinite(y[i]))
                << "n " << n << ", M " << M << " " << tmax << "/" << texit;
            ASSERT_GE(y[i], 0.0) << "n " << n << ", M " << M << " " << tmax << "/" << texit;
            ASSERT_LE(x[i], X * (1 + 1e-12)) << "n " << n << ", M " << M << " " << tmax << "/" << texit;
        }
    }
    EXPECT_GT(whole, 10);
    EXPECT_GT(failed, 10);
}

TEST_F(TopFlow, StoredAnglesOrTheTable)
{
    parameters().set("theta_max_deg", nullptr);
    parameters().set("theta_exit_deg", nullptr);
    const double eps = T::get_epsilon(4.75, 1.2);
    const auto [tmax, texit] = TOP_Data::get_theta_from_graph(TOP_Data::data, eps);
    const Record from_table = run_TOP_flow(nullptr, true, {});
    EXPECT_EQ(from_table.real("theta_max_deg"), tmax);
    EXPECT_EQ(from_table.real("theta_exit_deg"), texit);
    EXPECT_TRUE(
        same_values(from_table.sequence("x"), run_TOP_flow(nullptr, true, {std::nullopt, tmax, texit}).sequence("x")));
    EXPECT_FALSE(
        same_values(from_table.sequence("x"), run_TOP_flow(nullptr, true, {std::nullopt, 33.0, 0.0}).sequence("x")));
}

TEST_F(TopFlow, FailuresEndOrderly)
{
    // Each design without a valid flow gives the failure form: the three flags and why.
    auto failure_reason = [] {
        const Record f = run_TOP_flow(nullptr, true, {});
        std::vector<std::string> names;
        for (const auto& [n, v] : f.entries()) names.push_back(n);
        EXPECT_EQ(names, (std::vector<std::string>{"Error_no_exit_point", "Error_too_high_mach", "Error_TOP_main",
                                                   "failure_reason"}));
        return f.has("failure_reason") ? f.text("failure_reason") : std::string();
    };
    // A throat arc too small for the resolution: no characteristic reaches it.
    parameters().set("rad_arc", 20.0);
    EXPECT_FALSE(failure_reason().empty());
    // The smallest net (n_lines 2): no hang.
    parameters().set("rad_arc", 391.5);
    parameters().set("n_lines", 2);
    EXPECT_FALSE(failure_reason().empty());
    // A 45 degree wall at Mach 3 turns the flow back so hard that the net leaves the wall.
    parameters().set("n_lines", 20);
    parameters().set("Mach_exit", 3.0);
    parameters().set("theta_max_deg", 45.0);
    parameters().set("theta_exit_deg", 2.0);
    EXPECT_NE(failure_reason().find("leaves the nozzle"), std::string::npos);
    // A wall that folds back is bad input, not a flow failure.
    parameters().set("theta_max_deg", 10.0);
    parameters().set("theta_exit_deg", 9.99);
    EXPECT_TRUE(test::throws_with<CalculationError>([] { run_TOP_flow(nullptr, true, {}); }, "folds back"));
}

TEST_F(TopFlow, GeneralContourAgreesWithTheTopFlowOnTheWall)
{
    // Both nets solve the same wall; the general flow takes the throat arc and the parabola as
    // chords. Their wall Mach numbers at the wall points approach each other as the resolution
    // doubles (largest relative difference measured 3.0 %, 1.6 %, 0.7 % at n 20, 40, 80), and the general
    // net is whole too.
    std::vector<double> worst;
    for (int n : {20, 40}) {
        parameters().set("n_lines", n);
        const Record f = run_TOP_flow(nullptr, true, {});
        const GeneralFlowResult g = run_Gen_Con_flow(nullptr, true, {});
        for (const Sequence* s : {&g.x, &g.y, &g.Ma, &g.V})
            for (double v : *s) ASSERT_TRUE(std::isfinite(v));
        for (double x : g.x) EXPECT_LE(x, g.wall_x.back());
        const Sequence& a = f.sequence("Mach_wall");
        ASSERT_EQ(a.size(), g.wall_Mach.size());
        double max_rel = 0.0;
        for (std::size_t i = 1; i < a.size(); ++i) max_rel = std::max(max_rel, std::abs(g.wall_Mach[i] - a[i]) / a[i]);
        worst.push_back(max_rel);
    }
    EXPECT_LT(worst[0], 0.05);
    EXPECT_LT(worst[1], 0.025);
    EXPECT_LT(worst[1], worst[0]);
}

TEST_F(TopFlow, GeneralContourWallValuesFromThroatToExit)
{
    const GeneralFlowResult g = run_Gen_Con_flow(nullptr, true, {});
    EXPECT_FALSE(g.has("contour_x"));
    ASSERT_EQ(g.wall_x.size(), 39u);
    EXPECT_EQ(g.wall_Mach.size(), 39u);
    EXPECT_EQ(g.wall_Mach[0], 0.0);
    EXPECT_EQ(g.x.size(), g.V.size());
    // Wall Mach numbers lie above the initial value line's; the last wall point, the lip,
    // carries the flow angle of the last wall segment.
    for (std::size_t i = 1; i < 39; ++i) EXPECT_GT(g.wall_Mach[i], 1.1) << i;
    const std::size_t e = 38;
    EXPECT_TRUE(
        close(g.wall_theta[e], std::atan2(g.wall_y[e] - g.wall_y[e - 1], g.wall_x[e] - g.wall_x[e - 1]) / kDeg, 1e-12));
}

}  // namespace
}  // namespace vantorel
