#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "app/dispatcher.h"
#include "core/console.h"
#include "figures/figure.h"
#include "test_support.h"

namespace vantorel {
namespace {

class Dispatcher : public test::FreshStore {
protected:
    void SetUp() override
    {
        clear_figure_registry();
        parameters().set("n_lines", 16);
    }
    void TearDown() override { clear_figure_registry(); }

    std::optional<CalculationResult> run(Axes* ax = nullptr)
    {
        ThreadConsoleRedirect capture([this](std::string_view l) { lines.emplace_back(l); });
        return dispatch::main(ax);
    }
    bool printed(const std::string& line) const { return std::find(lines.begin(), lines.end(), line) != lines.end(); }

    std::vector<std::string> lines;
};

TEST_F(Dispatcher, DefaultsRunTheIdealContourIntoAFigureOfItsOwn)
{
    const auto result = run();
    ASSERT_TRUE(result.has_value());
    const Record& r = std::get<Record>(*result);
    EXPECT_TRUE(r.has("contour_x"));
    EXPECT_FALSE(r.has("v_x_wall"));
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines.front(), "starting MOC calculation");
    EXPECT_EQ(lines.back(), "end of program");

    const auto figures = registered_figures();
    ASSERT_EQ(figures.size(), 1u);
    EXPECT_EQ(figures[0]->snapshot().axes.at(0).title, "Ideal contour flow field");
}

TEST_F(Dispatcher, StagesFollowTheSwitchesAndTheLastRecordIsReturned)
{
    parameters().set("TIC", true);  // a flag written as boolean counts as 1
    auto result = run();
    EXPECT_TRUE(printed("starting MOC calculation"));
    EXPECT_TRUE(printed("starting TIC calculation"));
    EXPECT_TRUE(printed("calculating MOC Points..."));
    EXPECT_TRUE(std::get<Record>(*result).has("v_x_wall"));  // the truncated contour came last
    EXPECT_EQ(registered_figures().at(0)->snapshot().axes.at(0).title, "Truncated ideal contour (TIC) flow field");

    lines.clear();
    parameters().set("ideal", 0);
    parameters().set("Boundary_Layer_displacement", 1);  // the boundary-layer stage takes over
    result = run();
    EXPECT_EQ(lines, (std::vector<std::string>{"starting Boundary Layer calculation TIC", "calculating MOC Points...",
                                               "end of program"}));
    EXPECT_EQ(std::get<Record>(*result).size(), 2u);  // the displaced wall

    // An efficiency request replaces the contour stages by the evaluation.
    lines.clear();
    parameters().set("Get_Cf_TIC", true);
    result = run();
    EXPECT_EQ(lines.front(), "starting Cf_TIC calculation");
    EXPECT_EQ(lines.back(), "end of program");
    // Stage line, the contour once (the boundary-layer correction displaces the wall it was
    // given), the 28-line block, end.
    EXPECT_EQ(lines.size(), 31u);
    EXPECT_GT(std::get<Record>(*result).real("F_b"), 0.0);
    EXPECT_EQ(registered_figures().back()->snapshot().axes.at(0).title, "Truncated ideal contour (TIC) performance");

    lines.clear();
    parameters().set("TIC", 0);
    parameters().set("Get_Cf_TIC", 0);
    parameters().set("TOP", 1);
    parameters().set("Get_Cf_TOP", 1);
    parameters().set("n_lines", 20);  // at 16 the parabola's exit misses the throat's mass flow by 3 %
    result = run();
    EXPECT_EQ(lines, (std::vector<std::string>{"starting Cf_TOP calculation", "end of program"}));
    EXPECT_EQ(std::get<Record>(*result).text("method"), "TOP");
}

TEST_F(Dispatcher, AnEfficiencyRequestRunsTheEvaluationOfTheChosenContourWithoutTouchingTheStore)
{
    // The window asks for the evaluation of the contour it shows; the store's request switches
    // stay as they are (another thread, a search, may be reading them).
    parameters().set("n_lines", 40);
    for (const char* method : {"TIC", "TOP"}) {
        parameters().set("ideal", 0);
        parameters().set("TIC", 0);
        parameters().set("TOP", 0);
        parameters().set(method, 1);
        lines.clear();
        std::optional<CalculationResult> result;
        {
            ThreadConsoleRedirect capture([this](std::string_view l) { lines.emplace_back(l); });
            result = dispatch::efficiency(nullptr);
        }
        ASSERT_TRUE(result) << method;
        EXPECT_EQ(lines.front(), std::string("starting Cf_") + method + " calculation");
        EXPECT_EQ(std::get<Record>(*result).text("method"), method);
        EXPECT_TRUE(parameters().equals("Get_Cf_TIC", 0) && parameters().equals("Get_Cf_TOP", 0)) << method;
    }
}

TEST_F(Dispatcher, ParabolaStages)
{
    parameters().set("ideal", 0);
    parameters().set("TOP", 1);
    auto result = run();
    EXPECT_EQ(lines, (std::vector<std::string>{"starting TOP calculation", "end of program"}));
    EXPECT_TRUE(std::get<Record>(*result).has("Error"));
    EXPECT_EQ(registered_figures().at(0)->snapshot().axes.at(0).title, "Thrust-optimised parabola (TOP)");

    // With the flow field switched on the geometry stage gives way to it.
    lines.clear();
    clear_figure_registry();
    parameters().set("TOPflow", 1);
    result = run();
    EXPECT_EQ(lines, (std::vector<std::string>{"starting TOP_flow calculation", "end of program"}));
    EXPECT_TRUE(std::get<Record>(*result).has("Mach_wall"));
    EXPECT_EQ(registered_figures().at(0)->snapshot().axes.at(0).title, "Thrust-optimised parabola (TOP) flow field");

    lines.clear();
    parameters().set("TOP", 0);
    parameters().set("TOPflow", 0);
    parameters().set("General_flow", 1);
    result = run();
    EXPECT_EQ(lines, (std::vector<std::string>{"starting General Contour Flow calculation", "end of program"}));
    ASSERT_TRUE(std::holds_alternative<GeneralFlowResult>(*result));
    EXPECT_FALSE(std::get<GeneralFlowResult>(*result).has("contour_x"));
}

TEST_F(Dispatcher, AbortAndOptimisationSwitches)
{
    parameters().set("abort", true);
    EXPECT_FALSE(run().has_value());
    EXPECT_TRUE(lines.empty());
    EXPECT_EQ(registered_figures().size(), 1u);  // the figure is made before the abort test

    clear_figure_registry();
    parameters().set("abort", false);
    parameters().set("ideal", 0);
    parameters().set("optimize_TIC", 1);
    EXPECT_FALSE(run().has_value());
    EXPECT_EQ(lines, std::vector<std::string>{"end of program"});
    EXPECT_TRUE(registered_figures().empty());  // no figure while an optimisation switch is set

    // Given axes are used as they are.
    Figure fig;
    Axes* ax = fig.add_axes();
    parameters().set("ideal", 1);
    ASSERT_TRUE(run(ax).has_value());
    EXPECT_TRUE(registered_figures().empty());
    EXPECT_EQ(ax->snapshot().title, "Ideal contour flow field");
}

// A single run carries the Richardson estimate of its discretisation error, from a second
// run at half the resolution that changes nothing another thread or a later run sees; the
// estimate predicts how far the value still moves under refinement.
TEST_F(Dispatcher, SingleRunsCarryAnEstimateOfTheirDiscretisationError)
{
    parameters().set("n_lines", 40);
    const Record ideal = std::get<Record>(*run());
    EXPECT_EQ(ideal.real("error_estimate_n_lines"), 20.0);
    EXPECT_FALSE(ideal.has("Cf_error"));
    EXPECT_EQ(parameters().get_int("n_lines"), 40);  // the store is untouched

    // The ideal contour's exit is sized exactly; its length converges from below.
    EXPECT_EQ(ideal.real("ExpansionRatio_error"), 0.0);
    const double length_40 = ideal.sequence("contour_x").back();
    parameters().set("n_lines", 160);
    const double length_160 = std::get<Record>(*run()).sequence("contour_x").back();
    // Measured: estimate +6.1 mm, change to n 160 +5.5 mm.
    const double estimate = ideal.real("nozzle_length_error");
    EXPECT_GT(estimate, 0.0);
    EXPECT_GT((length_160 - length_40) / estimate, 0.5);
    EXPECT_LT((length_160 - length_40) / estimate, 2.0);

    // A performance run also estimates Cf; a design the half net cannot build has none.
    parameters().set("n_lines", 40);
    parameters().set("ideal", 0);
    parameters().set("Get_Cf_TIC", 1);
    const Record cf = std::get<Record>(*run());
    for (const char* key : {"ExpansionRatio_error", "nozzle_length_error", "Cf_error"})
        EXPECT_TRUE(std::isfinite(cf.real(key))) << key;
    EXPECT_LT(std::abs(cf.real("Cf_error")), 1e-3);

    parameters().set("n_lines", 3);  // half of it is 1: no estimate
    parameters().set("Get_Cf_TIC", 0);
    parameters().set("ideal", 1);
    parameters().set("Mach_exit", 1.6);
    const Record coarse = std::get<Record>(*run());
    EXPECT_TRUE(coarse.is_null("nozzle_length_error"));
}

}  // namespace
}  // namespace vantorel
