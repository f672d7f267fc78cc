/*
 * Checks which stored parameters the two validators accept and which they refuse, and with what
 * message. The validators take no arguments and read the shared parameter store, so each case
 * first writes its settings there and then calls one. Tables of InputCase hold the settings and
 * the expected outcome, and judged() runs one row. Because settings stay in the store, the loops
 * must open a fresh store before each row.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/errors.h"
#include "core/parameters.h"
#include "core/validation.h"
#include "test_support.h"

namespace vantorel {
namespace {

using Settings = std::vector<std::pair<const char*, Value>>;

// One table row. The type of a setting's value matters as well as its size, since the messages
// print it: the integer 150 appears as "150", the real -5.0 as "-5.0".
struct InputCase {
    const char* what;
    Settings settings;    // applied to the defaults
    const char* refused;  // a fragment of the message; nullptr: accepted
};

// Writes the row's settings in order, then calls the validator. A refusal must be a
// CalculationError containing the expected fragment, so a refusal for some other reason fails the
// row. For an accepted row, an unexpected refusal is turned into a failure that carries its
// message. The settings are not undone here.
testing::AssertionResult judged(const InputCase& c, void (*validate)())
{
    for (const auto& [key, value] : c.settings) parameters().set(key, value);
    if (c.refused) return test::throws_with<CalculationError>(validate, c.refused);
    try {
        validate();
    } catch (const CalculationError& e) {
        return testing::AssertionFailure() << "refused: " << e.what();
    }
    return testing::AssertionSuccess();
}

// Each case starts from the defaults in a store of its own.
class Inputs : public test::FreshStore {};

// Bounds are tested in pairs: the end value itself must pass and a value beyond it must be
// refused, which fixes whether the interval is closed. For example gamma 2.0 passes and 2.5 does
// not.
TEST_F(Inputs, EachBoundAcceptsItsEndAndRefusesBeyond)
{
    const Settings tic = {{"ideal", 0}, {"TIC", 1}};
    // Takes both lists by value, so the shared base lists stay unchanged. The added settings come
    // after the base ones and are therefore written last.
    auto with = [](Settings base, Settings more) {
        base.insert(base.end(), more.begin(), more.end());
        return base;
    };
    const Settings top = {{"ideal", 0}, {"TOP", 1}, {"TOPflow", 1}};
    // The viscosity rows need this switch on; with plain tic even mu_0 = 1.0 is accepted.
    const Settings tic_bl = with(tic, {{"Boundary_Layer_displacement", 1}});
    // In the messages the offending value has the format_real form and the bound the shorter
    // general one, as in "2000000000.0" against "1e+09". For the exit Mach number from the
    // pressures, the isentropic relation with gamma 1.2 is M = sqrt(10 ((CC_P / Env_P)^(1/6) -
    // 1)). An ambient pressure of 1 Pa gives about 12.5, which passes the limit of 20.
    const InputCase cases[] = {
        {"gamma at 2", {{"gamma", 2.0}}, nullptr},
        {"gamma above 2", {{"gamma", 2.5}}, "Invalid parameter gamma = 2.5: the isentropic exponent must lie in (1, 2]"},
        {"Mach_exit at 20", {{"Mach_exit", 20.0}}, nullptr},
        {"Mach_exit above 20", {{"Mach_exit", 20.5}}, "Mach_exit = 20.5: the exit Mach number must lie in [1, 20]"},
        {"CC_P at 1e9", {{"CC_P", 1e9}}, nullptr},
        {"CC_P above 1e9", {{"CC_P", 1e308}}, "CC_P = 1e+308: the chamber pressure must lie in (0, 1e+09] Pa"},
        {"Env_P above 1e9", {{"Env_P", 2e9}}, "Env_P = 2000000000.0: the ambient pressure must lie in [0, 1e+09] Pa"},
        {"CC_T at 1e4", {{"CC_T", 1e4}}, nullptr},
        {"CC_T above 1e4", {{"CC_T", 10001.0}}, "CC_T = 10001.0: the chamber temperature must lie in (0, 10000] K"},
        {"R_spec at 8314.5", {{"R_spec", 8314.5}}, nullptr},
        {"R_spec above 8314.5", {{"R_spec", 9000.0}}, "R_spec = 9000.0: the gas constant must lie in (0, 8314.5]"},
        {"radii at 1e5 mm", {{"rad_throat", 1e5}, {"rad_arc", 1e5}}, nullptr},
        {"rad_throat above 1e5", {{"rad_throat", 2e5}}, "rad_throat = 200000.0: the throat radius must lie in (0, 1e+05] mm"},
        {"rad_arc above 1e5", {{"rad_arc", 1e308}}, "rad_arc = 1e+308: the throat-arc radius must lie in (0, 1e+05] mm"},
        {"massflow at 1e6", {{"massflow", 1e6}}, nullptr},
        {"massflow above 1e6", {{"massflow", 1e308}}, "massflow = 1e+308: the mass flow must lie in [0, 1e+06] kg/s"},
        {"epsilon at 1e5", with(top, {{"epsilon", 1e5}}), nullptr},
        {"epsilon above 1e5", with(top, {{"epsilon", 1e308}}), "epsilon = 1e+308: the expansion ratio must lie in (1, 1e+05]"},
        {"mu_0 at 1e-3", with(tic_bl, {{"mu_0", 1e-3}}), nullptr},
        {"mu_0 above 1e-3", with(tic_bl, {{"mu_0", 1e308}}), "mu_0 = 1e+308: the reference viscosity must lie in (0, 0.001] Pa s"},
        {"T_ref and S at 1e4", with(tic_bl, {{"T_ref", 1e4}, {"S", 1e4}}), nullptr},
        {"T_ref above 1e4", with(tic_bl, {{"T_ref", 2e4}}), "T_ref = 20000.0: the reference temperature must lie in (0, 10000] K"},
        {"S above 1e4", with(tic_bl, {{"S", 2e4}}), "S = 20000.0: the Sutherland constant must lie in [0, 10000] K"},
        // Viscosity bounds matter only where the boundary layer is computed.
        {"mu_0 without boundary layer", with(tic, {{"mu_0", 1.0}}), nullptr},
        // The truncation is a share of the ideal length; 0 leaves the criterion unused.
        {"truncation at 100 %", with(tic, {{"max_length_percent", 100}}), nullptr},
        {"truncation unused", with(tic, {{"max_length_percent", 0}, {"max_length", 500.0}}), nullptr},
        {"truncation above 100 %", with(tic, {{"max_length_percent", 150}}),
         "max_length_percent = 150: the truncation must lie in (0, 100] % of the ideal contour's length"},
        {"truncation negative", with(tic, {{"max_length_percent", -5.0}}), "max_length_percent = -5.0"},
        {"truncation of a performance run", {{"ideal", 0}, {"Get_Cf_TIC", 1}, {"max_length_percent", 100.5}},
         "max_length_percent = 100.5"},
        // The exit Mach number from the pressures: infinite into vacuum, 22.7 for 0.001 Pa.
        {"Mach from pressures into vacuum", {{"Mach_exit", 0}, {"Env_P", 0.0}}, "Mach_exit = 0: the exit Mach number from the pressures CC_P = 20600000.0 Pa and Env_P = 0.0 Pa is inf, above 20"},
        {"Mach from pressures above 20", {{"Mach_exit", 0}, {"Env_P", 1e-3}}, "is 22.66"},
        {"Mach from pressures below 20", {{"Mach_exit", 0}, {"Env_P", 1.0}}, nullptr},
    };
    for (const InputCase& c : cases) {
        // Without a new store, gamma = 2.5 from the second row would remain and the third row,
        // which expects Mach_exit = 20 to pass, would be refused.
        ScopedFreshParameters fresh;
        EXPECT_TRUE(judged(c, validate_calculation_inputs)) << c.what;
    }
}

// The comparison is strict: a chamber pressure equal to the ambient 101325.0 Pa is refused,
// 101325.5 passes. The last row asks for no thrust but is still refused, because with the chamber
// below ambient the isentropic relation has no real exit Mach number.
TEST_F(Inputs, ChamberPressureAboveAmbientWhereTheGasMustExpand)
{
    // A thrust evaluation needs flow out of the nozzle; a contour alone is geometry, and its
    // figures may show any chamber pressure.
    const InputCase cases[] = {
        {"TIC performance", {{"ideal", 0}, {"Get_Cf_TIC", 1}, {"CC_P", 50000.0}},
         "Invalid parameter CC_P = 50000.0: the chamber pressure must exceed the ambient pressure Env_P = 101325.0 Pa"},
        {"TOP performance", {{"ideal", 0}, {"TOP", 1}, {"Get_Cf_TOP", 1}, {"CC_P", 50000.0}}, "CC_P = 50000.0"},
        {"equal pressures", {{"ideal", 0}, {"Get_Cf_TIC", 1}, {"CC_P", 101325.0}}, "CC_P = 101325.0"},
        {"just above", {{"ideal", 0}, {"Get_Cf_TIC", 1}, {"CC_P", 101325.5}}, nullptr},
        {"into vacuum", {{"ideal", 0}, {"Get_Cf_TOP", 1}, {"TOP", 1}, {"Env_P", 0.0}}, nullptr},
        {"contour only", {{"ideal", 0}, {"TIC", 1}, {"CC_P", 50000.0}}, nullptr},
        {"Mach from the pressures", {{"Mach_exit", 0}, {"CC_P", 50000.0}}, "Mach_exit = 0"},
    };
    for (const InputCase& c : cases) {
        ScopedFreshParameters fresh;
        EXPECT_TRUE(judged(c, validate_calculation_inputs)) << c.what;
    }
}

// Here the chamber pressure rule applies without any Get_Cf setting, unlike for a single contour.
// The upper Mach number of the search range has the same limit of 20 as Mach_exit.
TEST_F(Inputs, SearchesShareTheBoundsAndEvaluateThrust)
{
    const InputCase cases[] = {
        {"defaults", {}, nullptr},
        {"searched Mach at 20", {{"Mach_distribution_to", 20.0}}, nullptr},
        {"searched Mach above 20", {{"Mach_distribution_to", 25.0}},
         "Mach_distribution_to = 25.0: the exit Mach numbers searched lie in [1, 20]"},
        {"chamber below ambient", {{"CC_P", 50000.0}}, "CC_P = 50000.0: the chamber pressure must exceed"},
        {"gamma above 2", {{"gamma", 3.0}}, "gamma = 3.0"},
        {"TOP epsilon above 1e5", {{"optimize_TIC", 0}, {"optimize_TOP", 1}, {"epsilon", 1e6}}, "epsilon = 1000000.0"},
        {"boundary layer viscosity", {{"include_blasius_boundary_layer", true}, {"mu_0", 0.5}}, "mu_0 = 0.5"},
    };
    for (const InputCase& c : cases) {
        ScopedFreshParameters fresh;
        // Set after the fresh store, which would otherwise discard it, and before judged(), so
        // that the TOP row can switch it off again and choose optimize_TOP instead.
        parameters().set("optimize_TIC", 1);
        EXPECT_TRUE(judged(c, validate_search_inputs)) << c.what;
    }
}

}  // namespace
}  // namespace vantorel
