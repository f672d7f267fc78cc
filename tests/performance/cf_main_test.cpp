#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <string>

#include "app/entries.h"
#include "contours/top.h"
#include "core/console.h"
#include "core/errors.h"
#include "core/format.h"
#include "io/result_records.h"
#include "moc/ideal_contour.h"
#include "one_d_theory.h"
#include "performance/cf_functions.h"
#include "performance/cf_main.h"
#include "performance/summary.h"
#include "test_support.h"

namespace vantorel {
namespace {

using test::close;
using C = Cf_TIC_functions;

class Performance : public test::FreshStore {
protected:
    void SetUp() override { parameters().set("n_lines", 20); }
    Record tic(std::optional<double> mach = std::nullopt, std::optional<double> trunc = std::nullopt,
               bool optimize = false, bool bl = false)
    {
        ThreadConsoleRedirect capture([this](std::string_view l) { lines.emplace_back(l); });
        if (!optimize) return Cf::run_Cf_TIC(nullptr, bl);
        const double M = mach ? *mach : test::stored_design().exit_Mach();
        PerformanceEvaluation ev = evaluate_TIC(test::stored_design(), TicPoint{M, *trunc}, bl);
        print_tic_summary(ev.result, format_real(*trunc));
        return record_of(std::move(ev));
    }
    Record top(std::optional<double> mach = std::nullopt, std::optional<double> tmax = std::nullopt,
               std::optional<double> texit = std::nullopt, bool optimize = false, bool bl = false)
    {
        ThreadConsoleRedirect capture([this](std::string_view l) { lines.emplace_back(l); });
        if (!optimize) return Cf::run_Cf_TOP(nullptr, bl);
        return record_of(evaluate_TOP(test::stored_design(), TopPoint{*mach, *tmax, *texit}, bl));
    }
    std::vector<std::string> lines;
};

// The entries both performance records begin with, then the method's own, then the 1-D
// reference, the vacuum values and c* that both end with.
std::vector<std::string> performance_keys(std::initializer_list<const char*> own)
{
    std::vector<std::string> keys = {
        "x_wall",        "y_wall",   "Cf",      "Isp",       "Thrust", "ExpansionRatio",    "net_ER",
        "net_Thrust",    "net_Cf",   "net_Isp", "F_div",     "F_b",    "F_pressure",        "F_pressure_percent",
        "nozzle_length", "massflow", "method",  "Mach_exit", "P_Env",  "Exit_P_Summerfield"};
    keys.insert(keys.end(), own.begin(), own.end());
    for (const char* key : {"Thrust_1D", "Cf_1D", "Isp_1D", "Cf_1D_vac", "Isp_1D_vac", "massflow_1D", "F_massflow",
                            "Thrust_vac", "Cf_vac", "Isp_vac", "net_Cf_vac", "net_Isp_vac", "c_star", "exit_area_m2"})
        keys.emplace_back(key);
    return keys;
}

std::vector<std::string> names(const Record& r)
{
    std::vector<std::string> n;
    for (const auto& [k, v] : r.entries()) n.push_back(k);
    return n;
}

TEST_F(Performance, TicRecordAndConsoleBlock)
{
    const Record r = tic();
    EXPECT_EQ(names(r), performance_keys({"truncation", "divergence_loss_percent", "massflow_mismatch_percent"}));
    // The exit plane of the truncated contour carries the throat's mass flow to a fraction of
    // a percent (measured 0.30 % here at n 20; -0.07 % at n 40, 30 %).
    EXPECT_LT(std::abs(r.real("massflow_mismatch_percent")), 0.5);
    ASSERT_EQ(lines.size(), 29u);  // the contour's stage line, then the block
    EXPECT_EQ(lines[0], "calculating MOC Points...");
    const char* starts[] = {"-------------------",
                            "TIC Nozzle",
                            "Design Mach: 4.75",
                            "Relative truncation: 20",
                            "Nozzle length: ",
                            "-------------------",
                            "IDEAL:",
                            "Expansion Ratio: ",
                            "massflow_exit: ",
                            "Thrust: ",
                            "Thrust - Pressure term: ",
                            "Thrust - Pressure term percentage: ",
                            "-------------------",
                            "DIVERGENCE LOSS:",
                            "divergence Force. ",
                            "divergence Loss: ",
                            "-------------------",
                            "BOUNDARY LAYER LOSSES:",
                            "net Expansion Ratio: ",
                            "friction Force: 0.0 [N]",
                            "friction Loss: 0.0 %",
                            "net Thrust ",
                            "-------------------",
                            "EFFICIENCY:",
                            "Isp: ",
                            "Thrust Coefficient Cf: ",
                            "net Isp: ",
                            "net Thrust Coefficient Cf: "};
    for (int i = 0; i < 28; ++i) EXPECT_EQ(lines[i + 1].rfind(starts[i], 0), 0u) << lines[i + 1];
    EXPECT_EQ(lines[5], "Nozzle length: " + format_real(r.real("nozzle_length")) + " [mm]");
    EXPECT_EQ(lines[16], "divergence Loss: " + format_real(r.real("divergence_loss_percent")) + " %");

    // Without friction the net values are the ideal ones.
    EXPECT_EQ(r.real("net_Thrust"), r.real("Thrust"));
    EXPECT_EQ(r.real("net_ER"), r.real("ExpansionRatio"));
    EXPECT_EQ(r.real("F_b"), 0.0);
    EXPECT_EQ(r.text("method"), "TIC");
    EXPECT_GT(r.real("F_div"), 0.0);  // a cut contour leaves radial momentum on the exit plane
    // The loss is the axial-momentum deficit of the very mass flows the thrust counts: the
    // ideal momentum thrust F_div / (percent / 100) less F_div is the momentum part of the thrust.
    EXPECT_TRUE(close(r.real("Thrust") - r.real("F_pressure"),
                      r.real("F_div") * (100.0 / r.real("divergence_loss_percent") - 1.0), 1e-12));
    // Thrust coefficient and specific impulse from the same thrust (c* relation):
    // Isp g0 / Cf = p0 A_t / mdot.
    EXPECT_TRUE(close(r.real("Isp") * 9.80665 / r.real("Cf"),
                      20600000.0 * C::get_Area_circle(261.0) / r.real("massflow"), 1e-12));

    // The evaluation itself prints no summary: its callers do.
    lines.clear();
    {
        ThreadConsoleRedirect capture([this](std::string_view l) { lines.emplace_back(l); });
        evaluate_TIC(test::stored_design(), std::nullopt, false);
    }
    EXPECT_EQ(lines, std::vector<std::string>{"calculating MOC Points..."});
}

TEST_F(Performance, UncutTicIsOneUniformDisc)
{
    parameters().set("max_length_percent", 100);
    const Record r = tic();
    EXPECT_EQ(r.real("F_div"), 0.0);  // an axial exit flow has no divergence loss
    EXPECT_EQ(r.real("divergence_loss_percent"), 0.0);
    const Record ideal = run_MoC(nullptr, std::nullopt, true);
    const double M_e = ideal.sequence("Ma_contour").back(), Y = ideal.sequence("contour_y").back();
    const double p_e = C::get_Pressure_isentropic(M_e, 1.2, 20600000.0);
    EXPECT_TRUE(close(r.real("F_pressure"), (p_e - 101325.0) * C::get_Area_circle(Y), 1e-12));
    EXPECT_EQ(r.real("Exit_P_Summerfield"), p_e);

    // 1-D theory for the same exit: Cf = (mdot/mdot*) lambda-free momentum term plus the
    // pressure term; the momentum part per design mass flow is the exit velocity.
    const double V_e = C::get_Velocity_isentropic(1.2, 461.52, 3573.0, std::asin(1 / M_e));
    EXPECT_TRUE(close(r.real("Thrust"), r.real("massflow") * V_e + r.real("F_pressure"), 1e-12));
}

TEST_F(Performance, DesignMassFlowScalesTheMomentumOnly)
{
    const Record derived = tic();
    // The throat flow of the initial value line for the default gas (see the ideal contour).
    EXPECT_TRUE(close(derived.real("massflow"), 2207.185, 1e-6));
    parameters().set("massflow", 1000.0);
    const Record a = tic();
    parameters().set("massflow", 2000.0);
    const Record b = tic();
    EXPECT_EQ(a.real("F_pressure"), b.real("F_pressure"));
    // The divergence force is a momentum flux of the scaled rings: it doubles, its share of the
    // ideal momentum thrust stays.
    EXPECT_TRUE(close(b.real("F_div"), 2 * a.real("F_div"), 1e-15));
    EXPECT_TRUE(close(b.real("divergence_loss_percent"), a.real("divergence_loss_percent"), 1e-15));
    EXPECT_TRUE(close(b.real("Thrust") - b.real("F_pressure"), 2 * (a.real("Thrust") - a.real("F_pressure")), 1e-12));
    EXPECT_TRUE(close(b.real("Cf") - a.real("Cf"),
                      (b.real("Thrust") - a.real("Thrust")) / (20600000.0 * C::get_Area_circle(261.0)), 1e-10));
}

TEST_F(Performance, DivergenceLossDoesNotDependOnTheAmbientPressure)
{
    // The loss is a property of the exit flow; the ambient pressure changes only the pressure
    // term of the thrust (here by about 9 % for the TIC and 27 % for the TOP), so a loss taken
    // over the thrust would change with it. Same contour, same rings: equal to the last bit.
    const struct {
        const char* what;
        std::function<Record()> run;
    } cases[] = {
        {"TIC", [this] { return tic(); }},
        {"TOP", [this] { return top(); }},
    };
    for (const auto& c : cases) {
        parameters().set("Env_P", 101325.0);
        const Record sea_level = c.run();
        parameters().set("Env_P", 1.0);
        const Record vacuum = c.run();
        EXPECT_GT(vacuum.real("Thrust"), 1.05 * sea_level.real("Thrust")) << c.what;
        EXPECT_GT(sea_level.real("F_div"), 0.0) << c.what;
        EXPECT_EQ(vacuum.real("F_div"), sea_level.real("F_div")) << c.what;
        EXPECT_EQ(vacuum.real("divergence_loss_percent"), sea_level.real("divergence_loss_percent")) << c.what;
    }
}

TEST_F(Performance, TicDesignValuesAndFriction)
{
    // In a search the design comes from the arguments; the store's criterion is reported
    // as truncation otherwise, whatever rule cut the contour.
    const Record opt = tic(3.5, 60.0, true);
    EXPECT_EQ(opt.real("Mach_exit"), 3.5);
    EXPECT_EQ(opt.real("truncation"), 60.0);
    parameters().set("max_length_percent", 0);
    parameters().set("max_length", 2000);
    EXPECT_EQ(tic().real("truncation"), 0.0);

    parameters().set("max_length", 0);
    parameters().set("max_length_percent", 20);
    const Record bl = tic(std::nullopt, std::nullopt, false, true);
    EXPECT_GT(bl.real("F_b"), 0.0);
    EXPECT_TRUE(close(bl.real("net_Thrust"), bl.real("Thrust") - bl.real("F_b"), 1e-15));
    EXPECT_GT(bl.real("net_ER"), bl.real("ExpansionRatio"));  // the displaced wall is wider
    EXPECT_LT(bl.real("net_Cf"), bl.real("Cf"));
}

TEST_F(Performance, TopRecordFailureFormsAndReportedDesign)
{
    const Record r = top();
    EXPECT_EQ(names(r),
              performance_keys({"Max Angle", "Exit Angle", "Error_TOP_main", "Error_no_exit_point",
                                "Error_too_high_mach", "divergence_loss_percent", "massflow_mismatch_percent"}));
    EXPECT_TRUE(lines.empty());  // no summary block for TOP
    EXPECT_EQ(r.real("net_Thrust"), r.real("Thrust"));
    EXPECT_GT(r.real("Cf"), 1.0);
    EXPECT_LT(r.real("Cf"), 2.0);
    EXPECT_LT(std::abs(r.real("massflow_mismatch_percent")), 0.5);

    // A search point reports the store's exit Mach number and the angles it was built with.
    const Record opt = top(4.0, 35.0, 2.0, true);
    EXPECT_EQ(opt.real("Mach_exit"), 4.75);
    EXPECT_EQ(opt.real("Max Angle"), 35.0);
    EXPECT_EQ(opt.real("Exit Angle"), 2.0);
    EXPECT_NE(opt.real("Thrust"), r.real("Thrust"));

    // Angles from the table: the record holds the table's angles, not "no value".
    parameters().set("theta_max_deg", nullptr);
    parameters().set("theta_exit_deg", nullptr);
    const auto [tmax, texit] = TOP_Data::get_theta_from_graph(TOP_Data::data, TOP_functions::get_epsilon(4.75, 1.2));
    const Record table = top();
    EXPECT_EQ(table.real("Max Angle"), tmax);
    EXPECT_EQ(table.real("Exit Angle"), texit);

    // Designs without a valid flow: the two flags and why, and the console line where the
    // flow field broke down. A 45/8 degree wall at Mach 4.75: its exit plane carries half the
    // throat's mass flow (a shock the net cannot carry).
    auto failure = [](const Record& f) {
        return names(f) == std::vector<std::string>{"Error_no_exit_point", "Error_too_high_mach", "failure_reason"} &&
               f.boolean("Error_no_exit_point") && f.boolean("Error_too_high_mach");
    };
    const Record shocked = top(4.75, 45.0, 8.0, true);
    EXPECT_TRUE(failure(shocked));
    EXPECT_NE(shocked.text("failure_reason").find("differs from the flow through the throat"), std::string::npos);
    parameters().set("n_lines", 3);
    lines.clear();
    EXPECT_TRUE(failure(top()));
    EXPECT_EQ(lines, std::vector<std::string>{"errrrrrror"});
    // In a search a wall that folds back is one more design without a flow; on its own it is
    // bad input.
    parameters().set("n_lines", 20);
    EXPECT_NE(top(4.75, 10.0, 9.99, true).text("failure_reason").find("folds back"), std::string::npos);
    EXPECT_TRUE(test::throws_with<CalculationError>(
        [this] {
            parameters().set("theta_max_deg", 10.0);
            parameters().set("theta_exit_deg", 9.99);
            top();
        },
        "theta_exit_deg"));
}

// 1-D isentropic nozzle theory of a calorically perfect gas, written out independently.
struct OneD {
    double g = 1.2;
    double area_ratio(double M) const { return test::area_ratio(M, g); }
    double supersonic_mach(double eps) const { return test::supersonic_mach(eps, g); }
    double pressure_ratio(double M) const { return std::pow(1 + (g - 1) / 2 * M * M, -g / (g - 1)); }
    // Momentum part of the thrust coefficient of a choked, ideally expanded flow.
    double momentum_cf(double p_ratio) const
    {
        return std::sqrt(2 * g * g / (g - 1) * std::pow(2 / (g + 1), (g + 1) / (g - 1)) *
                         (1 - std::pow(p_ratio, (g - 1) / g)));
    }
    double choked_massflow() const { return test::choked_massflow(g); }
    // Cf at area ratio eps and ambient pressure pa, the momentum part scaled by the design mass
    // flow over the choked one; `divergence` multiplies the momentum part (1 for axial flow).
    double cf(double eps, double pa, double massflow, double divergence = 1.0) const
    {
        const double pr = pressure_ratio(supersonic_mach(eps));
        return massflow / choked_massflow() * momentum_cf(pr) * divergence + (pr - pa / 20600000.0) * eps;
    }
};

TEST_F(Performance, PhysicsAgainstOneDimensionalTheory)
{
    parameters().set("n_lines", 40);
    const OneD theory;
    for (double pa : {101325.0, 0.0}) {
        parameters().set("Env_P", pa);
        // The uncut ideal contour: axial uniform exit, Cf of 1-D theory at its area ratio
        // (measured ratio 1.00000 at both pressures).
        const Record full = tic(std::nullopt, 100.0, true);
        const double ideal = theory.cf(full.real("ExpansionRatio"), pa, full.real("massflow"));
        EXPECT_TRUE(close(full.real("Cf"), ideal, 5e-4)) << pa;

        // A truncated contour never beats 1-D theory at its own area ratio, and loses about
        // its divergence loss to it (measured at n 40, 30 %: 1.21 % at sea level, 1.07 % in
        // vacuum, for a divergence loss of 0.94 %; the rest is the non-uniform exit).
        for (double pct : {30.0, 40.0, 60.0, 80.0, 95.0}) {
            const Record r = tic(std::nullopt, pct, true);
            const double one_d = theory.cf(r.real("ExpansionRatio"), pa, r.real("massflow"));
            const double loss = r.real("divergence_loss_percent") / 100;
            EXPECT_LE(r.real("Cf"), one_d * (1 + 1e-6)) << pa << " Pa, " << pct << " %";
            EXPECT_GE(r.real("Cf"), one_d * (1 - 2 * loss - 1e-4)) << pa << " Pa, " << pct << " %";
        }

        // Shortening: the divergence force grows as the cut moves upstream; in vacuum the
        // thrust falls, at sea level this overexpanded nozzle gains through the pressure term.
        std::vector<double> cf, F_div;
        for (double pct : {30.0, 60.0, 100.0}) {
            const Record r = tic(std::nullopt, pct, true);
            cf.push_back(r.real("Cf"));
            F_div.push_back(r.real("F_div"));
        }
        EXPECT_GT(F_div[0], F_div[1]);
        EXPECT_GT(F_div[1], F_div[2]);
        if (pa == 0.0) {
            EXPECT_LT(cf[0], cf[1]);
            EXPECT_LT(cf[1], cf[2]);
        } else {
            EXPECT_GT(cf[0], cf[1]);
            EXPECT_GT(cf[1], cf[2]);
            EXPECT_LT(full.real("Exit_P_Summerfield"), 20000.0);  // overexpanded: about 15 kPa
        }
    }
}

TEST_F(Performance, DefaultDesignAgainstItsOneDimensionalReference)
{
    parameters().set("n_lines", 40);  // the default design throughout
    const NozzleDesign d = test::stored_design();
    ASSERT_EQ(d.massflow, 0.0);  // the design flows what the throat carries
    const double p0 = 20600000.0, pa = 101325.0, g0 = 9.80665, A_t = C::get_Area_circle(261.0);
    const double c_star_gas = test::characteristic_velocity(1.2, 461.52, 3573.0);

    const vantorel::Performance p = evaluate_TIC(d, std::nullopt, false).result;
    const double eps = p.ExpansionRatio;
    // 1-D theory at the wall's own expansion ratio, at sea level and in vacuum.
    EXPECT_TRUE(close(p.one_d.Cf, test::ideal_thrust_coefficient(eps, 1.2, pa / p0), 1e-9));
    EXPECT_TRUE(close(p.one_d.Cf_vac, test::ideal_thrust_coefficient(eps, 1.2, 0.0), 1e-9));
    EXPECT_TRUE(close(p.one_d.massflow, test::choked_massflow(1.2), 1e-12));
    // In vacuum the ambient pressure no longer pushes on the exit area.
    EXPECT_TRUE(close(p.exit_area, eps * A_t, 1e-12));
    EXPECT_TRUE(close(p.Cf_vac - p.Cf, pa * p.exit_area / (p0 * A_t), 1e-9));
    EXPECT_TRUE(close(p.Thrust_vac - p.Thrust, pa * p.exit_area, 1e-9));
    // No nozzle beats the 1-D one of its expansion ratio.
    EXPECT_LT(p.Cf, p.one_d.Cf);
    EXPECT_LT(p.Cf_vac, p.one_d.Cf_vac);
    EXPECT_LT(p.Isp, p.one_d.Isp);
    EXPECT_LT(p.Isp_vac, p.one_d.Isp_vac);
    // I_sp g0 = C_F c*, c* formed with the throat's flow. The net starts uniform at Mach_IVL
    // 1.1 over the throat area, so it carries the choked flow over A/A*(1.1), and its c* is the
    // gas's times A/A*(1.1).
    EXPECT_TRUE(close(p.Isp * g0, p.Cf * p.c_star, 1e-12));
    EXPECT_TRUE(close(p.Isp_vac * g0, p.Cf_vac * p.c_star, 1e-12));
    EXPECT_TRUE(close(p.c_star, c_star_gas * test::area_ratio(1.1, 1.2), 1e-9));
    // The 1-D ideal nozzle at the gas's c*.
    EXPECT_TRUE(close(p.one_d.Isp * g0, p.one_d.Cf * c_star_gas, 1e-9));

    // The thrust ledger: the 1-D thrust less what the smaller flow lacks is the 1-D thrust at the
    // design flow; below it lies the loss of the flow's shape. The uncut contour leaves axial
    // and uniform: no shape loss up to the discretisation (measured 2.1e-6 of the thrust, where
    // the mass flow alone accounts for 0.87 %). The default cut at 20 % loses 2.40 %, of the
    // order of its divergence loss of 2.15 %.
    auto shape_loss = [](const vantorel::Performance& q) {
        return (q.one_d.thrust - q.F_massflow - q.Thrust) / q.one_d.thrust;
    };
    EXPECT_GT(p.F_massflow, 0.0);
    EXPECT_GT(shape_loss(p), 0.5 * p.divergence_loss_percent / 100);
    EXPECT_LT(shape_loss(p), 2.0 * p.divergence_loss_percent / 100);
    const vantorel::Performance uncut = evaluate_TIC(d, TicPoint{d.exit_Mach(), 100.0}, false).result;
    EXPECT_LT(std::abs(shape_loss(uncut)), 2e-5);

    // The parabola's specific impulse counts the exit plane's flow: I_sp g0 / (C_F c*) is the
    // throat's over the exit plane's flow.
    const vantorel::Performance top = evaluate_TOP(d, std::nullopt, false).result;
    EXPECT_TRUE(close(top.Isp * g0 / (top.Cf * top.c_star), 1.0 / (1.0 + top.massflow_mismatch_percent / 100), 1e-9));
    EXPECT_LT(top.Cf, top.one_d.Cf);
}

TEST_F(Performance, ParabolaBetweenTheConeAndTheIdealNozzle)
{
    // Parabolas with the table's wall angles at expansion ratios 10, 25 and 50 lie between the
    // 15 degree cone and the ideal nozzle of the same expansion ratio, at sea level and in
    // vacuum, and never above 1-D theory. Measured at n 40, cone < parabola < ideal:
    //   eps 10: 1.6518 < 1.6567 < 1.6791 at sea level, 1.7010 < 1.7059 < 1.7283 in vacuum;
    //   eps 25: 1.6748 < 1.6857 < 1.7043,              1.7977 < 1.8086 < 1.8272;
    //   eps 50: 1.6098 < 1.6220 < 1.6406,              1.8558 < 1.8680 < 1.8866.
    const OneD theory;
    const double cone = (1 + std::cos(15 * std::numbers::pi / 180)) / 2;
    parameters().set("n_lines", 40);
    parameters().set("theta_max_deg", nullptr);
    parameters().set("theta_exit_deg", nullptr);
    for (double eps : {10.0, 25.0, 50.0}) {
        parameters().set("epsilon", eps);
        for (double pa : {101325.0, 0.0}) {
            parameters().set("Env_P", pa);
            const Record t = top();
            ASSERT_TRUE(t.has("Cf")) << eps << " " << pa << ": " << t.text("failure_reason");
            EXPECT_TRUE(close(t.real("ExpansionRatio"), eps, 1e-12));
            EXPECT_GT(t.real("Cf"), theory.cf(eps, pa, t.real("massflow"), cone)) << eps << ", " << pa << " Pa";
            EXPECT_LT(t.real("Cf"), theory.cf(eps, pa, t.real("massflow"))) << eps << ", " << pa << " Pa";
        }
    }
}

TEST_F(Performance, AThrustAbove1DTheoryIsAnErrorNotAResult)
{
    // Exit Mach 3.837 with wall angles 21 / 0.5 degrees once gave Cf 1.80, 5.5 % above the 1-D
    // limit of its expansion ratio. Now it is either a valid evaluation below that limit or a
    // failure saying why.
    parameters().set("n_lines", 40);
    const Record r = top(3.837, 21.0, 0.5, true);
    const OneD theory;
    if (r.has("Cf")) {
        EXPECT_LT(r.real("Cf"), theory.cf(r.real("ExpansionRatio"), 101325.0, r.real("massflow")) * 1.001);
    } else {
        EXPECT_FALSE(r.text("failure_reason").empty());
    }
    // The limit is 1-D theory with the choked mass flow; the guard refuses more than 0.1 %
    // above it, also for the negative coefficients of a strongly overexpanded nozzle.
    using C = Cf_TIC_functions;
    const double vacuum = theory.cf(25.0, 0.0, theory.choked_massflow());
    EXPECT_TRUE(close(C::get_ideal_thrust_coefficient(1.2, 25.0, 20600000.0, 0.0), vacuum, 1e-9));
    EXPECT_EQ(C::beyond_ideal_thrust(vacuum * 1.0009, 1.2, 25.0, 20600000.0, 0.0), "");
    EXPECT_NE(C::beyond_ideal_thrust(vacuum * 1.0011, 1.2, 25.0, 20600000.0, 0.0).find("1-D ideal nozzle"),
              std::string::npos);
    const double overexpanded = C::get_ideal_thrust_coefficient(1.2, 5000.0, 20600000.0, 101325.0);
    ASSERT_LT(overexpanded, 0.0);
    EXPECT_EQ(C::beyond_ideal_thrust(overexpanded * 1.01, 1.2, 5000.0, 20600000.0, 101325.0), "");
    EXPECT_NE(C::beyond_ideal_thrust(overexpanded * 0.99, 1.2, 5000.0, 20600000.0, 101325.0), "");
}

TEST_F(Performance, FrictionIsSmallAndPositive)
{
    parameters().set("n_lines", 40);
    for (const Record& r :
         {tic(std::nullopt, std::nullopt, false, true), top(std::nullopt, std::nullopt, std::nullopt, false, true)}) {
        // Laminar friction on a metre-sized nozzle: measured 0.06 % (TIC) and 0.11 % (TOP).
        EXPECT_GT(r.real("F_b"), 0.0);
        EXPECT_LT(r.real("F_b") / r.real("Thrust"), 0.01);
    }
}

TEST_F(Performance, HighExitMachAtSeaLevelGivesANegativeCoefficient)
{
    // A nozzle expanded far below ambient pressure loses more to the pressure term than it
    // gains in momentum: a real outcome, reported as it is.
    const Record r = tic(9.0, 100.0, true);
    EXPECT_LT(r.real("Cf"), 0.0);
    EXPECT_TRUE(std::isfinite(r.real("Cf")));
}

}  // namespace
}  // namespace vantorel
