#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "core/console.h"
#include "core/errors.h"
#include "moc/ideal_contour.h"
#include "moc/kernel.h"
#include "test_support.h"

namespace vantorel {
namespace {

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

// 1-D isentropic area ratio A/A* of a calorically perfect gas.
double area_ratio(double M, double g)
{
    return 1.0 / M * std::pow(2.0 / (g + 1.0) * (1.0 + (g - 1.0) / 2.0 * M * M), (g + 1.0) / (2.0 * (g - 1.0)));
}

TEST_F(FreshStore, IdealContourAtTheDefaults)
{
    Captured out;
    const Record r = run_captured(out);

    // Exactly the entries of the ideal-contour record.
    std::vector<std::string> names;
    for (const auto& [name, v] : r.entries()) names.push_back(name);
    EXPECT_EQ(names, (std::vector<std::string>{"contour_x", "contour_y", "theta_contour", "Ma_contour", "x", "y",
                                               "theta", "Ma", "x_IVL", "y_IVL", "theta_IVL", "Mach_IVL",
                                               "theta_max", "last_kernel_x", "V_sum"}));

    // The four mass-flow lines, in order; the exit is sized so the last characteristic
    // carries the kernel's mass flow.
    ASSERT_EQ(out.lines.size(), 4u);
    const char* labels[] = {"massflow_IVL ", "massflow_kernel_vertical ", "Massflow_Kernel_Sum ", "Massflow_lc: "};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(out.lines[i].rfind(labels[i], 0), 0u) << out.lines[i];
    EXPECT_TRUE(close(out.value("Massflow_lc:"), out.value("Massflow_Kernel_Sum"), 1e-13));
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
    EXPECT_LE(walls, 2u * 40 - 3);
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
    const double M_lc = Ma[axis_end];
    EXPECT_GE(M_lc, 4.75);
    EXPECT_TRUE(close(cx.back(), x_lc0 + cy.back() / std::tan(std::asin(1 / M_lc)), 1e-12));

    // (y_e / r_t)^2 = (mdot_kernel / mdot_choked) * A/A*(M_lc), mdot_choked = rho* a* pi r_t^2.
    const double g = 1.2, T0 = 3573.0, R = 461.52, rho0 = 20600000.0 / (R * T0);
    const double choked = rho0 * std::pow(2 / (g + 1), 1 / (g - 1)) * std::sqrt(2 * g * R * T0 / (g + 1)) * kPi *
                          std::pow(0.261, 2);
    const double expected_ratio = out.value("Massflow_Kernel_Sum") / choked * area_ratio(M_lc, g);
    EXPECT_TRUE(close(std::pow(cy.back() / 261.0, 2), expected_ratio, 1e-10));

    // Without drawing: the same record and no console line.
    Captured quiet;
    EXPECT_EQ(run_captured(quiet, std::nullopt, true), r);
    EXPECT_TRUE(quiet.lines.empty());
}

TEST_F(FreshStore, KernelRowsEndWhereTheAxisReachesTheExitMachNumber)
{
    parameters().set("n_lines", 12);
    const InitialValueLine ivl = make_initial_value_line();
    const UnitProcessContext gas = UnitProcessContext::from_store(3573.0, 461.52, 1.2);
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
    EXPECT_GE(k.net.Ma[k.middle(k.middle_rows, 24)], 3.0);
    EXPECT_EQ(k.theta_max, k.net.theta[k.middle(k.middle_rows, 1)]);

    // An exit Mach number below the first middle row's axis Mach number: one row.
    const double first_axis = k.net.Ma[k.middle(1, 24)];
    EXPECT_EQ(build_kernel(ivl, {12, 261.0, 391.5, first_axis - 0.01, gas}).middle_rows, 1);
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
    } cases[] = {
        {2, 4.75, "Please increase resolution (n_lines) in parameters"},
        {3, 4.75, "The Mach number on the axis became undefined"},
        {40, 50.0, "The Mach number on the axis became undefined"},  // the arc cannot turn the flow that far
        {40, std::nan(""), "exit Mach number is undefined"},
    };
    for (const auto& c : cases) {
        parameters().set("n_lines", c.n_lines);
        try {
            run_MoC(nullptr, c.mach, true);
            ADD_FAILURE() << "no error for n_lines " << c.n_lines << ", Mach " << c.mach;
        } catch (const CalculationError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

TEST_F(FreshStore, KernelMassFlowConvergesToTheChokedFlowAsTheNetIsRefined)
{
    // The exit is sized by the mass flow across the kernel's boundary characteristic. As the
    // initial value line is resolved more finely that flow approaches the choked throat flow
    // rho* a* pi r_t^2 from below, and each doubling of n_lines changes it less.
    const double g = 1.2, T0 = 3573.0, R = 461.52, rho0 = 20600000.0 / (R * T0);
    const double choked = rho0 * std::pow(2 / (g + 1), 1 / (g - 1)) * std::sqrt(2 * g * R * T0 / (g + 1)) * kPi *
                          std::pow(0.261, 2);
    std::vector<double> ratio;
    for (int n : {20, 40, 80}) {
        parameters().set("n_lines", n);
        Captured out;
        run_captured(out);
        ratio.push_back(out.value("Massflow_Kernel_Sum") / choked);
    }
    // Measured: 0.9156, 0.9437, 0.9639.
    EXPECT_LT(ratio[0], ratio[1]);
    EXPECT_LT(ratio[1], ratio[2]);
    EXPECT_LT(ratio[2], 1.0);
    EXPECT_LT(ratio[2] - ratio[1], ratio[1] - ratio[0]);
}

}  // namespace
}  // namespace vantorel
