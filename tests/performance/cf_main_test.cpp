#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "core/console.h"
#include "moc/ideal_contour.h"
#include "performance/cf_functions.h"
#include "performance/cf_main.h"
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
        return Cf::run_Cf_TIC(nullptr, nullptr, {}, {}, mach, trunc, true, true, bl, optimize);
    }
    Record top(std::optional<double> mach = std::nullopt, std::optional<double> tmax = std::nullopt,
               std::optional<double> texit = std::nullopt, bool optimize = false, bool bl = false)
    {
        ThreadConsoleRedirect capture([this](std::string_view l) { lines.emplace_back(l); });
        return Cf::run_Cf_TOP(nullptr, nullptr, {}, {}, true, true, mach, tmax, texit, bl, optimize);
    }
    std::vector<std::string> lines;
};

std::vector<std::string> names(const Record& r)
{
    std::vector<std::string> n;
    for (const auto& [k, v] : r.entries()) n.push_back(k);
    return n;
}

TEST_F(Performance, TicRecordAndConsoleBlock)
{
    const Record r = tic();
    EXPECT_EQ(names(r), (std::vector<std::string>{"x_wall", "y_wall", "Cf", "Isp", "Thrust", "ExpansionRatio", "net_ER",
                                                  "net_Thrust", "net_Cf", "net_Isp", "F_div", "F_b", "F_pressure",
                                                  "F_pressure_percent", "nozzle_length", "massflow", "method",
                                                  "Mach_exit", "P_Env", "Exit_P_Summerfield", "truncation"}));
    ASSERT_EQ(lines.size(), 29u);  // the contour's stage line, then the block
    EXPECT_EQ(lines[0], "calculating MOC Points...");
    const char* starts[] = {"-------------------", "TIC Nozzle", "Design Mach: 4.75", "Relative truncation: 20",
                            "Nozzle length: ", "-------------------", "IDEAL:", "Expansion Ratio: ",
                            "massflow_exit: ", "Thrust: ", "Thrust - Pressure term: ",
                            "Thrust - Pressure term percentage: ", "-------------------", "DIVERGENCE LOSS:",
                            "divergence Force. ", "divergence Loss: ", "-------------------",
                            "BOUNDARY LAYER LOSSES:", "net Expansion Ratio: ", "friction Force: 0.0 [N]",
                            "friction Loss: 0.0 %", "net Thrust ", "-------------------", "EFFICIENCY:", "Isp: ",
                            "Thrust Coefficient Cf: ", "net Isp: ", "net Thrust Coefficient Cf: "};
    for (int i = 0; i < 28; ++i) EXPECT_EQ(lines[i + 1].rfind(starts[i], 0), 0u) << lines[i + 1];
    EXPECT_EQ(lines[5], "Nozzle length: " + format_real(r.real("nozzle_length")) + " [mm]");

    // Without friction the net values are the ideal ones.
    EXPECT_EQ(r.real("net_Thrust"), r.real("Thrust"));
    EXPECT_EQ(r.real("net_ER"), r.real("ExpansionRatio"));
    EXPECT_EQ(r.real("F_b"), 0.0);
    EXPECT_EQ(r.text("method"), "TIC");
    EXPECT_GT(r.real("F_div"), 0.0);  // a cut contour leaves radial momentum on the exit plane
    // Thrust coefficient and specific impulse from the same thrust (c* relation):
    // Isp g0 / Cf = p0 A_t / mdot.
    EXPECT_TRUE(close(r.real("Isp") * 9.80665 / r.real("Cf"),
                      20600000.0 * C::get_Area_circle(261.0) / r.real("massflow"), 1e-12));

    // The block is printed only when asked (the flag's sense is inverted).
    lines.clear();
    Cf::run_Cf_TIC(nullptr, nullptr, {}, {}, std::nullopt, std::nullopt, true, false, false, false);
    EXPECT_TRUE(lines.empty());
}

TEST_F(Performance, UncutTicIsOneUniformDisc)
{
    parameters().set("max_length_percent", 100);
    const Record r = tic();
    EXPECT_EQ(r.real("F_div"), 0.0);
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
    EXPECT_EQ(a.real("F_div"), b.real("F_div"));  // not scaled
    EXPECT_TRUE(close(b.real("Thrust") - b.real("F_pressure"), 2 * (a.real("Thrust") - a.real("F_pressure")), 1e-12));
    EXPECT_TRUE(close(b.real("Cf") - a.real("Cf"),
                      (b.real("Thrust") - a.real("Thrust")) / (20600000.0 * C::get_Area_circle(261.0)), 1e-10));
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
    EXPECT_EQ(names(r), (std::vector<std::string>{"x_wall", "y_wall", "Cf", "Isp", "Thrust", "ExpansionRatio", "net_ER",
                                                  "net_Thrust", "net_Cf", "net_Isp", "F_div", "F_b", "F_pressure",
                                                  "F_pressure_percent", "nozzle_length", "massflow", "method",
                                                  "Mach_exit", "P_Env", "Exit_P_Summerfield", "Max Angle",
                                                  "Exit Angle", "Error_TOP_main", "Error_no_exit_point",
                                                  "Error_too_high_mach"}));
    EXPECT_TRUE(lines.empty());  // no summary block for TOP
    EXPECT_EQ(r.real("net_Thrust"), r.real("Thrust"));
    EXPECT_GT(r.real("Cf"), 1.0);
    EXPECT_LT(r.real("Cf"), 2.0);

    // A search point reports the store's design, not the grid point.
    const Record opt = top(3.0, 40.0, 5.0, true);
    EXPECT_EQ(opt.real("Mach_exit"), 4.75);
    EXPECT_EQ(opt.real("Max Angle"), 33.0);
    EXPECT_EQ(opt.real("Exit Angle"), 0.0);
    EXPECT_NE(opt.real("Thrust"), r.real("Thrust"));

    // A broken-down flow field: exactly two flags and the console line.
    parameters().set("n_lines", 3);
    lines.clear();
    EXPECT_EQ(top(), (Record{{"Error_no_exit_point", true}, {"Error_too_high_mach", true}}));
    EXPECT_EQ(lines, std::vector<std::string>{"errrrrrror"});
}

}  // namespace
}  // namespace vantorel
