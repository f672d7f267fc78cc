/*
 * Checks the guards around a calculation: its inputs before the run, its results after it, and the
 * file names it reads and writes. Each test walks a table of cases in which a null text means the
 * guard must let the case pass, and otherwise the text must turn up in what the guard reports. The
 * input validators take no arguments and read the shared parameter store, so a case first gets a
 * fresh store, then its settings, and only then the validator call. Result checks receive their
 * record directly, starting from a sound one that a row damages in one place. Path checks run on
 * real files and links in a scratch folder.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "core/errors.h"
#include "io/io_test_support.h"
#include "io/parameters.h"
#include "io/validation.h"
#include "test_support.h"

namespace vantorel {
namespace {

// NaN makes every ordered comparison false, so a plain "below the limit" or "above the limit" test
// says nothing about it. The result tables therefore give it rows of its own beside the infinite
// ones.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

using Settings = std::vector<std::pair<const char*, Value>>;

// One row of an input table. The settings are a list and not a map, so they are written in the
// order listed, after whatever the test itself has set.
struct InputCase {
    const char* what;
    Settings settings;    // applied to the defaults
    const char* refused;  // a fragment of the message; nullptr: accepted
};

// Applies a case to the current store and runs the validator on it. The settings stay in the store
// afterwards, so the caller must open a fresh store for each case. Returning an AssertionResult
// instead of a bool lets EXPECT_TRUE print why a case failed, to which the caller adds the row's
// label.
testing::AssertionResult judged(const InputCase& c, void (*validate)())
{
    for (const auto& [key, value] : c.settings) parameters().set(key, value);
    // A refusal must have both the right exception type and the expected fragment. A short
    // fragment such as "is 22.66" pins the leading digits and leaves the rest of the number open.
    if (c.refused) return test::throws_with<CalculationError>(validate, c.refused);
    try {
        // Acceptance has no return value to test: coming back without an exception is the whole
        // sign of it.
        validate();
    } catch (const CalculationError& e) {
        // The validator's own message goes into the failure text, so a row refused by mistake
        // shows which bound rejected it. Exceptions of unrelated types are not caught here and
        // reach the test framework, which fails the test.
        return testing::AssertionFailure() << "refused: " << e.what();
    }
    return testing::AssertionSuccess();
}

// Each case starts from the defaults in a store of its own.
class Inputs : public test::FreshStore {};

// Many rows come in pairs, one exactly on the limit and one past it, so turning an inclusive limit
// into an exclusive one breaks the first of the pair. For gamma, 2.0 passes and 2.5 is refused.
TEST_F(Inputs, EachBoundAcceptsItsEndAndRefusesBeyond)
{
    const Settings tic = {{"ideal", 0}, {"TIC", 1}};
    // Both lists are taken by value, so the shared bases stay unchanged from row to row. The
    // additions go behind the base and are written later: with(tic_bl, {{"mu_0", 1e-3}}) yields
    // the three base settings followed by mu_0.
    auto with = [](Settings base, Settings more) {
        base.insert(base.end(), more.begin(), more.end());
        return base;
    };
    // The epsilon rows build on this base, with the contour and its flow both switched on.
    const Settings top = {{"ideal", 0}, {"TOP", 1}, {"TOPflow", 1}};
    // The switch added here is what brings the viscosity limits into play: mu_0 = 1e308 is refused
    // on this base, while mu_0 = 1.0 passes on the plain one.
    const Settings tic_bl = with(tic, {{"Boundary_Layer_displacement", 1}});
    // The expected texts depend on the type of the value set. The integer 150 is shown as "150",
    // the double 20000.0 keeps its decimal as "20000.0", and 1e308 becomes "1e+308". Changing a
    // literal from integer to double therefore changes the message that the row must expect. The
    // limits inside the brackets are written in a shorter form, such as 1e+09 or 10000.
    const InputCase cases[] = {
        {"gamma at 2", {{"gamma", 2.0}}, nullptr},
        // A text where a number belongs is shown with its control characters escaped.
        {"gamma as text", {{"gamma", std::string("a\x1b[2Jb")}}, "gamma = \"a\\x1b[2Jb\""},
        {"gamma above 2",
         {{"gamma", 2.5}},
         "Invalid parameter gamma = 2.5: the isentropic exponent must lie in (1, 2]"},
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
        {"rad_throat above 1e5",
         {{"rad_throat", 2e5}},
         "rad_throat = 200000.0: the throat radius must lie in (0, 1e+05] mm"},
        {"rad_arc above 1e5",
         {{"rad_arc", 1e308}},
         "rad_arc = 1e+308: the throat-arc radius must lie in (0, 1e+05] mm"},
        {"massflow at 1e6", {{"massflow", 1e6}}, nullptr},
        {"massflow above 1e6", {{"massflow", 1e308}}, "massflow = 1e+308: the mass flow must lie in [0, 1e+06] kg/s"},
        {"epsilon at 1e5", with(top, {{"epsilon", 1e5}}), nullptr},
        {"epsilon above 1e5", with(top, {{"epsilon", 1e308}}),
         "epsilon = 1e+308: the expansion ratio must lie in (1, 1e+05]"},
        {"mu_0 at 1e-3", with(tic_bl, {{"mu_0", 1e-3}}), nullptr},
        {"mu_0 above 1e-3", with(tic_bl, {{"mu_0", 1e308}}),
         "mu_0 = 1e+308: the reference viscosity must lie in (0, 0.001] Pa s"},
        {"T_ref and S at 1e4", with(tic_bl, {{"T_ref", 1e4}, {"S", 1e4}}), nullptr},
        {"T_ref above 1e4", with(tic_bl, {{"T_ref", 2e4}}),
         "T_ref = 20000.0: the reference temperature must lie in (0, 10000] K"},
        {"S above 1e4", with(tic_bl, {{"S", 2e4}}), "S = 20000.0: the Sutherland constant must lie in [0, 10000] K"},
        // Viscosity bounds matter only where the boundary layer is computed.
        {"mu_0 without boundary layer", with(tic, {{"mu_0", 1.0}}), nullptr},
        // The truncation is a share of the ideal length; 0 leaves the criterion unused.
        {"truncation at 100 %", with(tic, {{"max_length_percent", 100}}), nullptr},
        {"truncation unused", with(tic, {{"max_length_percent", 0}, {"max_length", 500.0}}), nullptr},
        {"truncation above 100 %", with(tic, {{"max_length_percent", 150}}),
         "max_length_percent = 150: the truncation must lie in (0, 100] % of the ideal contour's length"},
        {"truncation negative", with(tic, {{"max_length_percent", -5.0}}), "max_length_percent = -5.0"},
        {"truncation of a performance run",
         {{"ideal", 0}, {"Get_Cf_TIC", 1}, {"max_length_percent", 100.5}},
         "max_length_percent = 100.5"},
        // The exit Mach number from the pressures: infinite into vacuum, 22.7 for 0.001 Pa.
        {"Mach from pressures into vacuum",
         {{"Mach_exit", 0}, {"Env_P", 0.0}},
         "Mach_exit = 0: the exit Mach number from the pressures CC_P = 20600000.0 Pa and Env_P = 0.0 Pa is inf, above "
         "20"},
        {"Mach from pressures above 20", {{"Mach_exit", 0}, {"Env_P", 1e-3}}, "is 22.66"},
        {"Mach from pressures below 20", {{"Mach_exit", 0}, {"Env_P", 1.0}}, nullptr},
    };
    for (const InputCase& c : cases) {
        // The scope is one loop pass. If the store were shared, the text put into gamma by the
        // second row would still be there for the rows after it, and they would be refused for the
        // wrong key.
        ScopedFreshParameters fresh;
        EXPECT_TRUE(judged(c, validate_calculation_inputs)) << c.what;
    }
}

// The comparison is strict: with the default ambient pressure of 101325.0 Pa, a chamber at
// 101325.0 is refused and one at 101325.5 passes. Rows that leave Env_P alone rely on that
// default, so changing it means changing these numbers. When the Mach number is to come from the
// pressures, the refusal names Mach_exit and not CC_P, although CC_P is the value that is too low.
TEST_F(Inputs, ChamberPressureAboveAmbientWhereTheGasMustExpand)
{
    // A thrust evaluation needs flow out of the nozzle; a contour alone is geometry, and its
    // figures may show any chamber pressure.
    const InputCase cases[] = {
        {"TIC performance",
         {{"ideal", 0}, {"Get_Cf_TIC", 1}, {"CC_P", 50000.0}},
         "Invalid parameter CC_P = 50000.0: the chamber pressure must exceed the ambient pressure Env_P = 101325.0 Pa"},
        {"TOP performance", {{"ideal", 0}, {"TOP", 1}, {"Get_Cf_TOP", 1}, {"CC_P", 50000.0}}, "CC_P = 50000.0"},
        {"equal pressures", {{"ideal", 0}, {"Get_Cf_TIC", 1}, {"CC_P", 101325.0}}, "CC_P = 101325.0"},
        {"just above", {{"ideal", 0}, {"Get_Cf_TIC", 1}, {"CC_P", 101325.5}}, nullptr},
        {"into vacuum", {{"ideal", 0}, {"Get_Cf_TOP", 1}, {"TOP", 1}, {"Env_P", 0.0}}, nullptr},
        {"contour only", {{"ideal", 0}, {"TIC", 1}, {"CC_P", 50000.0}}, nullptr},
        {"Mach from the pressures", {{"Mach_exit", 0}, {"CC_P", 50000.0}}, "Mach_exit = 0"},
    };
    for (const InputCase& c : cases) {
        // Here a leftover would reverse a verdict: the contour-only row would inherit Get_Cf_TIC
        // from the rows before it and be refused for its low chamber pressure.
        ScopedFreshParameters fresh;
        EXPECT_TRUE(judged(c, validate_calculation_inputs)) << c.what;
    }
}

// A chamber below ambient is refused here without any Get_Cf switch being set, unlike in a single
// calculation, because a search compares designs by their thrust.
TEST_F(Inputs, SearchesShareTheBoundsAndEvaluateThrust)
{
    const InputCase cases[] = {
        {"defaults", {}, nullptr},
        {"searched Mach at 20", {{"Mach_distribution_to", 20.0}}, nullptr},
        {"searched Mach above 20",
         {{"Mach_distribution_to", 25.0}},
         "Mach_distribution_to = 25.0: the exit Mach numbers searched lie in [1, 20]"},
        {"chamber below ambient", {{"CC_P", 50000.0}}, "CC_P = 50000.0: the chamber pressure must exceed"},
        {"gamma above 2", {{"gamma", 3.0}}, "gamma = 3.0"},
        {"TOP epsilon above 1e5", {{"optimize_TIC", 0}, {"optimize_TOP", 1}, {"epsilon", 1e6}}, "epsilon = 1000000.0"},
        {"boundary layer viscosity", {{"include_blasius_boundary_layer", true}, {"mu_0", 0.5}}, "mu_0 = 0.5"},
    };
    for (const InputCase& c : cases) {
        ScopedFreshParameters fresh;
        // Set before the row's own settings, so that a row can undo it. The TOP row does this,
        // writing optimize_TIC back to 0 and turning optimize_TOP on; in the opposite order both
        // searches would be on.
        parameters().set("optimize_TIC", 1);
        EXPECT_TRUE(judged(c, validate_search_inputs)) << c.what;
    }
}

// A refusal names the key to change, its value, and what the key accepts twice: as the end of
// the console's message and in the window's words, naming another key by its label. The message
// is the one the console always printed, formed from the same parts.
TEST_F(Inputs, ARefusalCarriesTheFieldToChangeAndWhatItAccepts)
{
    // The rows fill these members by position, so a new member must be added to every row at the
    // same place.
    const struct {
        const char* what;
        Settings settings;
        // Chosen per row, since the last case needs the search validator while the others use the
        // one for a single calculation.
        void (*validate)();
        const char* key;
        // The value as the user reads it, which is not always the plain number: a null becomes "no
        // value", a text keeps its quotes, and a Mach_exit of 0.0 appears as "0".
        const char* shown;
        // The wording for the window differs from the console's even in its numbers: the limit of
        // rad_throat reads 100000 here and 1e+05 in the message.
        const char* requirement;
        // Null leaves the full wording unpinned for that row; how the message is put together is
        // still checked.
        const char* message;
    } cases[] = {
        {"per key",
         {{"rad_throat", -261.0}},
         validate_calculation_inputs,
         "rad_throat",
         "-261.0",
         "it must be greater than 0 and at most 100000",
         "Invalid parameter rad_throat = -261.0: the throat radius must lie in (0, 1e+05] mm"},
        {"whole number",
         {{"n_lines", 1}},
         validate_calculation_inputs,
         "n_lines",
         "1",
         "it must be a whole number from 2 to 1000",
         "Invalid parameter n_lines = 1: the resolution must be a whole number from 2 to 1000"},
        {"or zero",
         {{"Mach_exit", 0.5}},
         validate_calculation_inputs,
         "Mach_exit",
         "0.5",
         "it must be at least 1 and at most 20, or 0",
         nullptr},
        {"no number",
         {{"gamma", nullptr}},
         validate_calculation_inputs,
         "gamma",
         "no value",
         "it must be greater than 1 and at most 2",
         nullptr},
        {"chamber below ambient",
         {{"ideal", 0}, {"Get_Cf_TIC", 1}, {"CC_P", 50000.0}},
         validate_calculation_inputs,
         "CC_P",
         "50000.0",
         "it must exceed Ambient pressure [Pa] = 101325 for the gas to flow out through the nozzle",
         "Invalid parameter CC_P = 50000.0: the chamber pressure must exceed the ambient pressure Env_P = "
         "101325.0 Pa for the gas to flow out through the nozzle; accepted: (Env_P, 1e+09] Pa"},
        {"equal wall angles",
         {{"ideal", 0}, {"TOP", 1}, {"theta_exit_deg", 33.0}},
         validate_calculation_inputs,
         "theta_exit_deg",
         "33.0",
         "it must differ from Maximum wall angle [°] = 33",
         "Invalid parameter theta_exit_deg = 33.0: the exit wall angle must differ from the initial angle "
         "theta_max_deg"},
        {"Mach from equal pressures",
         {{"Mach_exit", 0.0}, {"CC_P", 101325.0}},
         validate_calculation_inputs,
         "Mach_exit",
         "0",
         "0 takes it from the pressures, which needs Chamber pressure [Pa] = 101325 above Ambient pressure [Pa] = "
         "101325",
         "Invalid parameter Mach_exit = 0: the exit Mach number from the pressures needs a chamber pressure CC_P "
         "above the ambient pressure Env_P (101325.0 Pa <= 101325.0 Pa)"},
        {"Mach from pressures above 20",
         {{"Mach_exit", 0.0}, {"Env_P", 1e-3}},
         validate_calculation_inputs,
         "Mach_exit",
         "0",
         "0 takes it from the pressures, and Chamber pressure [Pa] = 2.06e+07 with Ambient pressure [Pa] = 0.001 "
         "give 22.6622, above 20; raise the ambient pressure or give a number from 1 to 20",
         nullptr},
        {"search criterion without a number",
         {{"optimize_TIC", 1}, {"ER", std::string("x")}},
         validate_search_inputs,
         "ER",
         "\"x\"",
         "it must be a number",
         "Invalid parameter ER = \"x\": a number is needed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScopedFreshParameters fresh;
        for (const auto& [key, value] : c.settings) parameters().set(key, value);
        try {
            c.validate();
            // Reached only when the validator returned normally. The failure is not fatal, so the
            // remaining rows still run.
            ADD_FAILURE() << "accepted";
        } catch (const InputError& e) {
            const RefusedInput& r = e.refused();
            EXPECT_EQ(r.key, c.key);
            EXPECT_EQ(e.key(), c.key);
            // The refusal must carry the stored value itself, not its printed form: for the null
            // gamma this is the null, not "no value". The comparison reads the store, so it has to
            // happen while this row's fresh store is still in place.
            EXPECT_EQ(r.value, parameters().get(c.key));
            EXPECT_EQ(r.shown, c.shown);
            EXPECT_EQ(r.requirement, c.requirement);
            // Rebuilds the message from the parts for every row, so the text and the fields cannot
            // drift apart even where no full message is given.
            EXPECT_EQ(std::string(e.what()), "Invalid parameter " + r.key + " = " + r.shown + ": " + r.accepted);
            if (c.message) {
                EXPECT_STREQ(e.what(), c.message);
            }
        }
    }
}

// A performance record of a sound design, as far as the result check reads it.
Record performance()
{
    // The starting point for the damaged rows, so it must pass unchanged. Its flags mix an integer
    // 0 with booleans on purpose of coverage: the table sets Error_TOP_main once to true and once
    // to 1, and both must count as raised.
    return Record{{"x_wall", Sequence{0.0, 1.0, 2.5, 4.0}},
                  {"y_wall", Sequence{10.0, 10.2, 11.0, 12.5}},
                  {"Cf", 1.6},
                  {"Isp", 330.0},
                  {"Thrust", 7.2e6},
                  {"net_Cf", 1.58},
                  {"net_Isp", 327.0},
                  {"net_Thrust", 7.1e6},
                  {"Error_TOP_main", 0},
                  {"Error_no_exit_point", false},
                  {"Error_too_high_mach", false}};
}

// An ideal-contour record: the net holds undefined entries outside the wall on purpose.
Record ideal_contour()
{
    // Only contour_x and contour_y must be finite and increasing; the NaN entries in the other
    // sequences have to be let through. The wall has three points, so index 2, which some rows
    // overwrite, is its last.
    return Record{{"contour_x", Sequence{0.0, 0.5, 1.5}}, {"contour_y", Sequence{10.0, 10.1, 10.6}},
                  {"x", Sequence{0.0, 0.2, kNaN}},        {"y", Sequence{0.0, kNaN, kNaN}},
                  {"theta", Sequence{0.0, kNaN, 3.0}},    {"Ma", Sequence{0.0, 1.1, kNaN}},
                  {"V_sum", Sequence{0.0, kNaN, 900.0}}};
}

// Works on its own copy and returns it, so that a damaged record can be written as a single
// expression inside a table row.
template <typename F>
Record changed(Record r, F&& change)
{
    change(r);
    return r;
}

// Several rules meet here. Raised flags are reported even when the record has no figures or wall
// at all. Undefined figures are listed together, as in "Cf = nan, Isp = nan, Thrust = -inf", not
// just the first. The wall's x must strictly increase: with 0.0, 0.5, 0.4 the message names the
// step from 0.5 to 0.4 at point 2, counting from zero, and a repeated 0.5 is refused as well.
TEST(Results, FailureFormsFiguresAndWallsAreRefused)
{
    const struct {
        const char* what;
        // Holds either a record or a general flow result, so one table covers both kinds.
        CalculationResult result;
        const char* refused;  // nullptr: accepted
    } cases[] = {
        {"sound performance", performance(), nullptr},
        {"overexpanded: negative but finite",
         changed(performance(), [](Record& r) { r.set("Cf", -2.9), r.set("Thrust", -1.3e7); }), nullptr},
        {"ideal contour with an undefined net", ideal_contour(), nullptr},
        {"TOP flow failure form",
         Record{{"Error_no_exit_point", true}, {"Error_too_high_mach", true}, {"Error_TOP_main", true}},
         "failed (Error_no_exit_point, Error_too_high_mach, Error_TOP_main): no valid exit point"},
        {"performance failure form", Record{{"Error_no_exit_point", true}, {"Error_too_high_mach", true}},
         "failed (Error_no_exit_point, Error_too_high_mach)"},
        {"one flag", changed(performance(), [](Record& r) { r.set("Error_too_high_mach", true); }),
         "(Error_too_high_mach)"},
        {"exit inside the throat arc", changed(performance(), [](Record& r) { r.set("Error_TOP_main", 1); }),
         "(Error_TOP_main): the exit radius of the TOP design does not exceed the throat arc"},
        {"TOP contour geometry",
         Record{{"contour_x", Sequence{0.0, 1.0}},
                {"contour_y", Sequence{1.0, 1.1}},
                {"Error", 1},
                {"Error_no_exit_point", false},
                {"Error_too_high_mach", false}},
         "(Error)"},
        {"Cf undefined", changed(performance(), [](Record& r) { r.set("Cf", kNaN); }), "no finite result (Cf = nan)"},
        {"three undefined",
         changed(performance(), [](Record& r) { r.set("Cf", kNaN), r.set("Isp", kNaN), r.set("Thrust", -kInf); }),
         "(Cf = nan, Isp = nan, Thrust = -inf)"},
        {"net figure infinite", changed(performance(), [](Record& r) { r.set("net_Isp", kInf); }), "(net_Isp = inf)"},
        {"performance wall undefined", changed(performance(), [](Record& r) { r.sequence("y_wall")[2] = kNaN; }),
         "The wall x_wall/y_wall has a point that is not finite: point 2 (2.5, nan)"},
        {"contour turning back", changed(ideal_contour(), [](Record& r) { r.sequence("contour_x")[2] = 0.4; }),
         "The wall contour_x/contour_y does not run downstream: x goes from 0.5 to 0.4 mm at point 2"},
        {"contour standing still", changed(ideal_contour(), [](Record& r) { r.sequence("contour_x")[2] = 0.5; }),
         "x goes from 0.5 to 0.5 mm at point 2"},
        {"contour with one y too few", changed(ideal_contour(), [](Record& r) { r.sequence("contour_y").pop_back(); }),
         "has 3 x values but 2 y values"},
        {"contour of one point", Record{{"contour_x", Sequence{0.0}}, {"contour_y", Sequence{1.0}}},
         "fewer than two points"},
        {"contour without its y", Record{{"contour_x", Sequence{0.0, 1.0}}}, "contour_x/contour_y is incomplete"},
        {"general flow with an undefined net",
         GeneralFlowResult{{0.0, 1.0}, {1.0, 1.2}, {}, {}, {kNaN}, {kNaN}, {}, {}, {}}, nullptr},
        {"general flow wall undefined", GeneralFlowResult{{0.0, kNaN}, {1.0, kNaN}, {}, {}, {}, {}, {}, {}, {}},
         "The wall of the general contour flow has a point that is not finite: point 1 (nan, nan)"},
    };
    for (const auto& c : cases) {
        if (c.refused) {
            // The lambda wraps the call because the helper expects something callable without
            // arguments.
            EXPECT_TRUE(test::throws_with<CalculationError>([&] { validate_result(c.result); }, c.refused)) << c.what;
        } else {
            // An exception of whatever type fails an accepted row, not just a CalculationError.
            EXPECT_NO_THROW(validate_result(c.result)) << c.what;
        }
    }
}

// Two failures are kept apart: a null Cf_max means the search found no valid design, while a NaN
// means it arrived at an optimum that is not a number. Each has its own message.
TEST(Results, ASearchWithoutOptimumIsRefused)
{
    const struct {
        const char* what;
        Record record;
        const char* refused;
    } cases[] = {
        {"optimum", Record{{"Cf_max", 1.62}, {"truncation_max", 60.0}, {"Ma_max", 4.5}}, nullptr},
        {"no valid design", Record{{"Cf_max", nullptr}, {"truncation_max", nullptr}, {"Ma_max", nullptr}},
         "No valid design found within given geometric parameters"},
        {"undefined optimum", Record{{"Cf_max", kNaN}, {"Ma_max", 4.5}}, "no finite optimum (Cf_max = nan)"},
    };
    for (const auto& c : cases) {
        if (c.refused) {
            EXPECT_TRUE(test::throws_with<CalculationError>([&] { validate_search_result(c.record); }, c.refused))
                << c.what;
        } else {
            EXPECT_NO_THROW(validate_search_result(c.record)) << c.what;
        }
    }
}

// The new-file rows depend on c.csv, d.csv, new.json and w.csv not existing, so none of them may
// be created in the setup. The link calls throw if the platform refuses to make links, which fails
// the test.
TEST(Paths, OneFileUnderEveryName)
{
    namespace fs = std::filesystem;
    test::ScratchFolder dir;
    fs::create_directory(dir / "sub");
    test::write_plain(dir / "a.json", "{}");
    // Same content as a.json, yet the two must count as different files: identity decides, not
    // what is inside.
    test::write_plain(dir / "b.json", "{}");
    fs::create_symlink(dir / "a.json", dir / "link.json");
    fs::create_symlink("new.json", dir / "dangling.json");  // relative, to a file not yet there
    // A hard link is a second name of equal standing, with no target path to follow, so resolving
    // names alone cannot match it to a.json. The file must already exist when the link is made.
    fs::create_hard_link(dir / "a.json", dir / "hard.json");
    // Lets two spellings of a file that does not exist yet meet through their folder,
    // sublink/w.csv and sub/w.csv.
    fs::create_directory_symlink(dir / "sub", dir / "sublink");

    const struct {
        const char* what;
        fs::path a, b;
        bool same;
    } cases[] = {
        {"one name", dir / "a.json", dir / "a.json", true},
        {"through . and ..", dir / "a.json", dir / "sub/.././a.json", true},
        {"a symbolic link", dir / "link.json", dir / "a.json", true},
        {"a hard link", dir / "hard.json", dir / "a.json", true},
        {"a link to a file a write would create", dir / "dangling.json", dir / "new.json", true},
        {"a new file behind a linked folder", dir / "sublink/w.csv", dir / "sub/w.csv", true},
        {"two new files of one name", dir / "c.csv", dir / "./c.csv", true},
        {"two files", dir / "a.json", dir / "b.json", false},
        {"two new files", dir / "c.csv", dir / "d.csv", false},
        {"same name, other folder", dir / "a.json", dir / "sub/a.json", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(same_file(c.a, c.b), c.same) << c.what;
        // Asked again with the arguments swapped, since the answer must not depend on which path
        // is the link or the missing file.
        EXPECT_EQ(same_file(c.b, c.a), c.same) << c.what;
    }
}

// The row with x first and ./x last has an unrelated file between them, so comparing neighbouring
// outputs, or the bare spelling of the paths, would miss the clash.
TEST(Paths, ClashesAreNamed)
{
    test::ScratchFolder dir;
    test::write_plain(dir / "p.json", "{}");
    const NamedPath project{"--project", dir / "p.json"};
    const struct {
        const char* what;
        std::vector<NamedPath> outputs;
        const char* clash;  // nullptr: none
    } cases[] = {
        {"files of their own",
         {{"--record", dir / "r.json"}, {"--csv", dir / "w.csv"}, {"--report", dir / "e.txt"}},
         nullptr},
        {"two outputs", {{"--record", dir / "x"}, {"--csv", dir / "x"}}, "--record "},
        {"first and last output",
         {{"--record", dir / "x"}, {"--csv", dir / "w.csv"}, {"--report", dir / "./x"}},
         "name the same file"},
        {"an output over the project",
         {{"--record", dir / "r.json"}, {"--csv", dir / "p.json"}},
         "names the file that --project reads"},
    };
    for (const auto& c : cases) {
        // Files that are read go in the first list and files to be written in the second; the
        // result is empty when there is no clash, otherwise a text describing it.
        const auto clash = clashing_paths({project}, c.outputs);
        if (!c.clash) {
            // The text is dereferenced only if the expectation fails, which is exactly when there
            // is one, because the framework evaluates the streamed part on failure alone.
            EXPECT_FALSE(clash.has_value()) << c.what << ": " << *clash;
            continue;
        }
        // Fatal, unlike the other checks in this loop: the next line dereferences the result, so
        // an empty one has to end the test here, leaving later rows unrun.
        ASSERT_TRUE(clash.has_value()) << c.what;
        EXPECT_NE(clash->find(c.clash), std::string::npos) << c.what << ": " << *clash;
    }
}

}  // namespace
}  // namespace vantorel
