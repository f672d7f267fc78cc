#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <numbers>
#include <string>

#include "app/entries.h"
#include "core/console.h"
#include "core/errors.h"
#include "moc/ideal_contour.h"
#include "moc/kernel.h"
#include "one_d_theory.h"
#include "test_support.h"

namespace vantorel {
namespace {

using test::area_ratio;
using test::choked_massflow;
using test::close;
using test::FreshStore;
constexpr double kPi = std::numbers::pi;

struct Captured {
    std::vector<std::string> lines;
    double value(const std::string& label) const
    {
        for (const auto& l : lines)
            if (l.rfind(label + " ", 0) == 0) return std::stod(l.substr(label.size() + 1));
        ADD_FAILURE() << "no console line " << label;
        return NAN;
    }
};

Record run_captured(Captured& out, std::optional<double> mach = std::nullopt, bool no_plot = false)
{
    ThreadConsoleRedirect capture([&](std::string_view l) { out.lines.emplace_back(l); });
    return run_MoC(nullptr, mach, no_plot);
}

struct DesignCase {
    const char* name;
    double gamma, mach_exit, rad_arc;
};

TEST_F(FreshStore, IdealContourAtTheDefaults)
{
    Captured out;
    const Record r = run_captured(out);

    // Exactly the entries of the ideal-contour record.
    std::vector<std::string> names;
    for (const auto& [name, v] : r.entries()) names.push_back(name);
    EXPECT_EQ(names, (std::vector<std::string>{"contour_x", "contour_y", "theta_contour", "Ma_contour", "x", "y",
                                               "theta", "Ma", "x_IVL", "y_IVL", "theta_IVL", "Mach_IVL", "theta_max",
                                               "last_kernel_x", "V_sum"}));

    // The four mass-flow lines, in order; the exit is sized so the last characteristic
    // carries the throat's mass flow, and the kernel's boundary characteristic carries it to
    // the net's discretisation error.
    ASSERT_EQ(out.lines.size(), 4u);
    const char* labels[] = {"massflow_IVL ", "massflow_kernel_vertical ", "Massflow_Kernel_Sum ", "Massflow_lc: "};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(out.lines[i].rfind(labels[i], 0), 0u) << out.lines[i];
    EXPECT_TRUE(close(out.value("Massflow_lc:"), out.value("massflow_IVL"), 1e-13));
    EXPECT_TRUE(close(out.value("Massflow_Kernel_Sum"), out.value("massflow_IVL"), 5e-3));
    // Throat flow of the initial value line: rho(1.1) V(1.1) pi r_t^2 for the default gas
    // (hand calculation: rho0 = 20.6e6 / (461.52 * 3573) = 12.4924 kg/m^3).
    EXPECT_TRUE(close(out.value("massflow_IVL"), 2207.185, 1e-6));

    const Sequence& cx = r.sequence("contour_x");
    const Sequence& cy = r.sequence("contour_y");
    const Sequence& ct = r.sequence("theta_contour");
    const Sequence& cM = r.sequence("Ma_contour");
    ASSERT_EQ(cy.size(), cx.size());
    ASSERT_EQ(ct.size(), cx.size());
    ASSERT_EQ(cM.size(), cx.size());

    // Throat point first; arc points on the circle about (0, r_t + R_c) up to theta_max.
    EXPECT_EQ(cx[0], 0.0);
    EXPECT_EQ(cy[0], 261.0);
    EXPECT_EQ(cM[0], 1.1);
    EXPECT_EQ(ct[0], 0.0);
    const double R_c = 1.5 * 261.0;
    std::size_t arc_points = 1;
    while (arc_points < cx.size() && std::abs(std::hypot(cx[arc_points], cy[arc_points] - 261.0 - R_c) - R_c) < 1e-6)
        ++arc_points;
    const std::size_t middle_rows = arc_points - 1;
    EXPECT_GE(middle_rows, 2u);
    const std::size_t walls = cx.size() - arc_points;
    EXPECT_GE(walls, 40u);

    // After the arc the wall never narrows and runs downstream.
    for (std::size_t i = arc_points; i < cx.size(); ++i) {
        EXPECT_GE(cy[i], cy[i - 1]) << i;
        EXPECT_GT(cx[i], cx[i - 1]) << i;
    }

    // Net sizes: placeholder, n^2 inner, 2n per middle row, 2n(2n - 1) in the turning region.
    const std::size_t n = 40, net_size = 1 + n * n + 2 * n * middle_rows + 2 * n * (2 * n - 1);
    for (const char* s : {"x", "y", "theta", "Ma", "V_sum"}) EXPECT_EQ(r.sequence(s).size(), net_size) << s;
    EXPECT_EQ(r.sequence("x_IVL").size(), n);

    // The last wall point is the exit point: on the last characteristic from the final
    // axis point at the Mach angle of the exit Mach number, and at the 1-D area ratio.
    const Sequence& x = r.sequence("x");
    const Sequence& Ma = r.sequence("Ma");
    const double x_lc0 = r.real("last_kernel_x");
    std::size_t axis_end = 0;
    for (std::size_t i = 1; i < 1 + n * n + 2 * n * middle_rows; ++i)
        if (x[i] == x_lc0 && r.sequence("y")[i] == 0.0) axis_end = i;
    ASSERT_GT(axis_end, 0u);
    // The kernel ends where the axis reaches the design Mach number, not past it.
    EXPECT_TRUE(close(Ma[axis_end], 4.75, 0.0, 1e-10));
    EXPECT_TRUE(close(cx.back(), x_lc0 + cy.back() / std::tan(std::asin(1 / 4.75)), 1e-12));

    // 1-D theory: (y_e / r_t)^2 = (mdot_IVL / mdot*) A/A*(M_e), mdot* = rho* a* pi r_t^2.
    const double expected_ratio = out.value("massflow_IVL") / choked_massflow(1.2) * area_ratio(4.75, 1.2);
    EXPECT_TRUE(close(std::pow(cy.back() / 261.0, 2), expected_ratio, 1e-10));

    // Without drawing: the same record and no console line.
    Captured quiet;
    EXPECT_EQ(run_captured(quiet, std::nullopt, true), r);
    EXPECT_TRUE(quiet.lines.empty());
}

TEST_F(FreshStore, KernelRowsEndWhereTheAxisReachesTheExitMachNumber)
{
    parameters().set("n_lines", 12);
    const InitialValueLine ivl = make_initial_value_line(test::stored_design());
    const UnitProcessContext gas = UnitProcessContext::of(test::stored_design());
    const Kernel k = build_kernel(ivl, {12, 261.0, 391.5, 3.0, gas});

    // Inner region: axis points exactly at the perfect squares.
    for (std::size_t i = 1; i <= 144; ++i) {
        const bool square = static_cast<std::size_t>(std::lround(std::sqrt(i))) * std::lround(std::sqrt(i)) == i;
        EXPECT_EQ(k.net.y[i] == 0.0, square) << i;
    }
    // Every middle row ends on the axis; only the last reaches M_e.
    ASSERT_GE(k.middle_rows, 2);
    for (int p = 1; p <= k.middle_rows; ++p) {
        EXPECT_EQ(k.net.y[k.middle(p, 24)], 0.0);
        if (p < k.middle_rows) {
            EXPECT_LT(k.net.Ma[k.middle(p, 24)], 3.0) << p;
        }
    }
    EXPECT_TRUE(close(k.net.Ma[k.middle(k.middle_rows, 24)], 3.0, 0.0, 1e-10));  // exactly, not past it
    EXPECT_EQ(k.theta_max, k.net.theta[k.middle(k.middle_rows, 1)]);

    // An exit Mach number below the first middle row's axis Mach number: one row.
    const double first_axis = k.net.Ma[k.middle(1, 24)];
    const Kernel one = build_kernel(ivl, {12, 261.0, 391.5, first_axis - 0.01, gas});
    EXPECT_EQ(one.middle_rows, 1);
    EXPECT_TRUE(close(one.net.Ma[one.middle(1, 24)], first_axis - 0.01, 0.0, 1e-10));
}

TEST_F(FreshStore, ExitMachNumberFromOverrideStoreOrPressures)
{
    parameters().set("n_lines", 16);
    const double with_override = run_MoC(nullptr, 3.0, true).sequence("contour_y").back();
    parameters().set("Mach_exit", 0.0);  // derived from CC_P / Env_P: about 3.77
    const double derived = run_MoC(nullptr, std::nullopt, true).sequence("contour_y").back();
    EXPECT_EQ(run_MoC(nullptr, 3.0, true).sequence("contour_y").back(), with_override);  // override wins
    EXPECT_GT(derived, with_override);
    parameters().set("Env_P", 3e7);
    EXPECT_TRUE(test::throws_with<CalculationError>([] { run_MoC(nullptr, std::nullopt, true); }, "Env_P"));
}

TEST_F(FreshStore, ImpossibleDesignsStopWithAClearError)
{
    const struct {
        int n_lines;
        double mach;
        const char* message;
        double rad_arc = 391.5;
    } cases[] = {
        {2, 4.75, "Please increase resolution (n_lines) in parameters"},
        {3, 4.75, "The Mach number on the axis became undefined"},
        {40, 50.0, "The Mach number on the axis became undefined"},  // the arc cannot turn the flow that far
        {40, std::nan(""), "exit Mach number is undefined"},
        // Passed on the axis before the throat arc starts to turn the flow.
        {40, 1.05, "already reached on the axis before the first characteristic from the throat arc"},
        // A tight arc takes the axis to Mach 2.08 with its first characteristic; the family of
        // rows in between is not resolved (an earlier kernel built a Mach 2.08 nozzle here).
        {20, 1.5, "The first characteristic from the throat arc already takes the axis past", 130.5},
    };
    for (const auto& c : cases) {
        parameters().set("n_lines", c.n_lines);
        parameters().set("rad_arc", c.rad_arc);
        try {
            run_MoC(nullptr, c.mach, true);
            ADD_FAILURE() << "no error for n_lines " << c.n_lines << ", Mach " << c.mach;
        } catch (const CalculationError& e) {
            const std::string what = e.what();
            EXPECT_NE(what.find(c.message), std::string::npos) << what;
            // Every design failure but the net's own resolution message names what to change.
            if (c.n_lines != 2 && !std::isnan(c.mach)) {
                for (const char* key : {"Mach_exit", "rad_arc", "n_lines"})
                    EXPECT_NE(what.find(key), std::string::npos) << key << " in " << what;
            }
        }
    }
}

// Mass flow through a line of net points, 2 pi y rho (u dy - v dx) integrated by the
// trapezoidal rule, from the points' Mach numbers and flow angles alone (isentropic
// relations of the default chamber, gamma g).
double mass_flow_across(const Record& r, std::size_t first, std::size_t count, double g)
{
    const double T0 = 3573.0, R = 461.52, rho0 = 20600000.0 / (R * T0);
    const Sequence &x = r.sequence("x"), &y = r.sequence("y"), &M = r.sequence("Ma"), &th = r.sequence("theta");
    auto flux = [&](std::size_t i, double dx, double dy) {
        const double T = T0 / (1 + (g - 1) / 2 * M[i] * M[i]);
        const double rho = rho0 * std::pow(T / T0, 1 / (g - 1));
        const double V = M[i] * std::sqrt(g * R * T);
        const double t = th[i] * kPi / 180;
        return 2 * kPi * y[i] * 1e-3 * rho * V * (std::cos(t) * dy - std::sin(t) * dx) * 1e-3;
    };
    double sum = 0;
    for (std::size_t k = first + 1; k < first + count; ++k) {
        const double dx = x[k] - x[k - 1], dy = y[k] - y[k - 1];
        sum += 0.5 * (flux(k - 1, dx, dy) + flux(k, dx, dy));
    }
    return std::abs(sum);
}

class Refinement : public testing::TestWithParam<DesignCase> {
protected:
    ScopedFreshParameters store_;
};

// Under refinement the net conserves the throat's mass flow through every characteristic of
// the kernel to second order, the exit is the 1-D area for the design Mach number, and the
// wall converges.
TEST_P(Refinement, MassIsConservedToSecondOrderAndTheExitIsSizedBy1DTheory)
{
    const DesignCase c = GetParam();
    parameters().set("gamma", c.gamma);
    parameters().set("Mach_exit", c.mach_exit);
    parameters().set("rad_arc", c.rad_arc);

    std::vector<double> worst_defect, length;
    std::vector<Record> records;
    for (int n : {20, 40, 80, 160}) {
        parameters().set("n_lines", n);
        Captured out;
        const Record r = run_captured(out);
        const double mdot_ivl = out.value("massflow_IVL");

        // Every middle row of the kernel, from its arc point to the axis, carries mdot_IVL.
        const std::size_t N = static_cast<std::size_t>(n) * n, row = 2 * static_cast<std::size_t>(n);
        const std::size_t rows = (r.sequence("x").size() - 1 - N - row * (row - 1)) / row;
        double worst = 0;
        for (std::size_t p = 0; p < rows; ++p)
            worst = std::max(worst, std::abs(mass_flow_across(r, 1 + N + p * row, row, c.gamma) / mdot_ivl - 1));
        worst_defect.push_back(worst);
        EXPECT_TRUE(close(out.value("Massflow_Kernel_Sum"), mdot_ivl, 2 * worst)) << c.name << " n " << n;

        // Exit area: the 1-D relation for the design Mach number, at every resolution.
        const double eps = std::pow(r.sequence("contour_y").back() / 261.0, 2);
        const double eps_1d = mdot_ivl / choked_massflow(c.gamma) * area_ratio(c.mach_exit, c.gamma);
        EXPECT_TRUE(close(eps, eps_1d, n >= 160 ? 5e-4 : 3e-3)) << c.name << " n " << n;
        length.push_back(r.sequence("contour_x").back());
    }
    for (std::size_t k = 1; k < worst_defect.size(); ++k)
        EXPECT_GE(worst_defect[k - 1] / worst_defect[k], 3.5)
            << c.name << ": defects " << worst_defect[k - 1] << " then " << worst_defect[k];
    // Length: successive changes shrink as the net is refined.
    EXPECT_LT(std::abs(length[3] - length[2]), std::abs(length[2] - length[1])) << c.name;
    EXPECT_LT(std::abs(length[2] - length[1]), std::abs(length[1] - length[0])) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Designs, Refinement,
                         testing::Values(DesignCase{"defaults", 1.2, 4.75, 391.5},
                                         DesignCase{"air_Mach_3", 1.4, 3.0, 391.5},
                                         DesignCase{"tight_arc", 1.2, 4.75, 261.0}),
                         [](const auto& info) { return std::string(info.param.name); });

// The wall a CAD system receives: evenly resolved (no neighbouring spacings more than 3x
// apart) and without waviness: the chord angle rises along the arc to one maximum and then
// falls steadily to the lip. The maximum lies a little after the arc end: the converged
// streamline from the arc end keeps turning outward for about 1.5 throat radii (29.4 deg at
// x = 1.44 r_t against 26.9 deg at the arc end for the defaults, the same at n 40 ... 320).
// Measured largest neighbour spacing ratios 1.3 ... 2.2.
TEST_F(FreshStore, TheWallIsSmoothAndEvenlyResolved)
{
    const DesignCase designs[] = {
        {"defaults", 1.2, 4.75, 391.5}, {"air_Mach_3", 1.4, 3.0, 391.5}, {"tight_arc", 1.2, 4.75, 261.0}};
    for (const auto& [c, n] : {std::pair{designs[0], 40},
                               {designs[0], 160},
                               {designs[1], 40},
                               {designs[1], 160},
                               {designs[2], 40},
                               {designs[2], 160}}) {
        SCOPED_TRACE(c.name);
        parameters().set("gamma", c.gamma);
        parameters().set("Mach_exit", c.mach_exit);
        parameters().set("rad_arc", c.rad_arc);
        parameters().set("n_lines", n);
        const Record r = run_MoC(nullptr, std::nullopt, true);
        const Sequence& x = r.sequence("contour_x");
        const Sequence& y = r.sequence("contour_y");
        std::vector<double> gap, angle;
        for (std::size_t i = 1; i < x.size(); ++i) {
            gap.push_back(std::hypot(x[i] - x[i - 1], y[i] - y[i - 1]));
            angle.push_back(std::atan2(y[i] - y[i - 1], x[i] - x[i - 1]));
        }
        for (std::size_t i = 1; i < gap.size(); ++i)
            EXPECT_LE(std::max(gap[i] / gap[i - 1], gap[i - 1] / gap[i]), 3.0) << "n " << n << " at x " << x[i];
        const std::size_t peak = static_cast<std::size_t>(std::max_element(angle.begin(), angle.end()) - angle.begin());
        for (std::size_t i = 1; i < angle.size(); ++i) {
            if (i <= peak) {
                EXPECT_GT(angle[i], angle[i - 1]) << "n " << n << " at x " << x[i];
            } else {
                EXPECT_LT(angle[i], angle[i - 1]) << "n " << n << " at x " << x[i];
            }
        }
        EXPECT_LT(angle.back() * 180 / kPi, 1.0) << "the lip turns the flow axial";
    }
}

// The default wall at n 40 and n 160, as this construction built it when its numerics were
// checked (tests/data, written by the headless entry's --csv): any later change that moves
// the wall by more than rounding shows here.
TEST_F(FreshStore, TheDefaultWallIsTheCheckedOne)
{
    for (int n : {40, 160}) {
        std::ifstream in(std::string(VANTOREL_TEST_DATA) + "/ideal_wall_n" + std::to_string(n) + ".csv");
        ASSERT_TRUE(in) << n;
        std::string line;
        // Lines starting "#" are comments (the provenance line of a newer --csv).
        while (std::getline(in, line) && line.starts_with('#')) {}
        ASSERT_EQ(line, "x_mm,y_mm");
        std::vector<double> gx, gy;
        while (std::getline(in, line)) {
            const auto comma = line.find(',');
            gx.push_back(std::stod(line.substr(0, comma)));
            gy.push_back(std::stod(line.substr(comma + 1)));
        }
        parameters().set("n_lines", n);
        const Record r = run_MoC(nullptr, std::nullopt, true);
        const Sequence& x = r.sequence("contour_x");
        const Sequence& y = r.sequence("contour_y");
        ASSERT_EQ(x.size(), gx.size()) << n;
        for (std::size_t i = 0; i < x.size(); ++i) {
            EXPECT_TRUE(close(x[i], gx[i], 1e-9, 1e-9)) << "n " << n << " point " << i;
            EXPECT_TRUE(close(y[i], gy[i], 1e-9)) << "n " << n << " point " << i;
        }
    }
}

}  // namespace
}  // namespace vantorel
