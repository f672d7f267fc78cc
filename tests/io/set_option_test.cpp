#include <gtest/gtest.h>

#include <limits>
#include <set>
#include <string>
#include <string_view>

#include "io/parameters.h"
#include "io/set_option.h"
#include "test_support.h"

namespace vantorel {
namespace {

TEST(SetOption, ValueKindIsReadOffTheText)
{
    const struct {
        std::string text;
        Value value;
    } cases[] = {
        // integers
        {"40", 40},
        {"-3", -3},
        {"+7", 7},
        {"007", 7},
        {"-0", 0},
        {"9223372036854775807", std::int64_t{9223372036854775807}},
        {"-9223372036854775808", std::numeric_limits<std::int64_t>::min()},
        // one past the 64-bit range: still a number, as a real
        {"9223372036854775808", 9223372036854775808.0},
        // reals
        {"1.5", 1.5},
        {"20600000.0", 20600000.0},
        {"1e-05", 1e-05},
        {"-2.5E3", -2500.0},
        {"+0.5", 0.5},
        {".5", 0.5},
        {"5.", 5.0},
        {"1e5", 100000.0},
        {"-0.0", -0.0},
        // booleans and null, exact spelling only
        {"true", true},
        {"false", false},
        {"null", Value()},
        // everything else is text, unchanged
        {"True", "True"},
        {"NULL", "NULL"},
        {"", ""},
        {"Ideal Nozzle", "Ideal Nozzle"},
        {"nan", "nan"},
        {"inf", "inf"},
        {"-infinity", "-infinity"},
        {"1e999", "1e999"},
        {"0x10", "0x10"},
        {"1,5", "1,5"},
        {" 5", " 5"},
        {"5 ", "5 "},
        {"+", "+"},
        {"-", "-"},
        {"++1", "++1"},
        {"+-1", "+-1"},
        {"1e", "1e"},
        {"D\xc3\xbc"
         "se",
         "D\xc3\xbc"
         "se"},
    };
    for (const auto& c : cases) EXPECT_EQ(parse_set_value(c.text), c.value) << '"' << c.text << '"';
}

TEST(SetOption, SplitsAtTheFirstEqualsSign)
{
    const struct {
        std::string option;
        std::string key;
        Value value;
    } cases[] = {
        {"CC_P=5e6", "CC_P", 5e6},
        {"n_lines=20", "n_lines", 20},
        {"theta_exit_deg=null", "theta_exit_deg", Value()},
        {"theta_max_deg=a=b", "theta_max_deg", "a=b"},
        {"epsilon=", "epsilon", ""},
        {"Mach_exit= 4", "Mach_exit", " 4"},
        // Not switches, whatever their default: the calculation checks their range.
        {"epsilon=12.5", "epsilon", 12.5},
        {"delta=2", "delta", 2},
        {"max_length=1", "max_length", 1},
        {"gamma=abc", "gamma", "abc"},
        // A switch is written in the kind of its default, as the window writes it.
        {"TIC=1", "TIC", 1},
        {"TIC=true", "TIC", 1},
        {"Boundary_Layer_displacement=false", "Boundary_Layer_displacement", 0},
        {"plot_contour=false", "plot_contour", false},
        {"show_points=1", "show_points", true},
        {"abort=0", "abort", false},
    };
    for (const auto& c : cases) {
        const auto [key, value] = parse_set_option(c.option);
        EXPECT_EQ(key, c.key) << c.option;
        EXPECT_EQ(value, c.value) << c.option;
    }
}

TEST(SetOption, MalformedOptionsAreUsageErrors)
{
    const struct {
        std::string option;
        std::string message;
    } cases[] = {
        {"CC_P", "--set expects KEY=VALUE, got \"CC_P\" (no '=')"},
        {"", "--set expects KEY=VALUE, got \"\" (no '=')"},
        {"=5", "--set expects KEY=VALUE, got \"=5\" (the key is empty)"},
        {"=", "(the key is empty)"},
        // Keys the store has no default for: written, they would never be read.
        {"n_linez=40", "--set: unknown parameter \"n_linez\" (did you mean \"n_lines\"?)"},
        {"Gamma=1.3", "unknown parameter \"Gamma\" (did you mean \"gamma\"?)"},
        {"method=TIC", "unknown parameter \"method\""},
        {"_x=1", "unknown parameter \"_x\""},
        // Switches take 0, 1, true or false and nothing else.
        {"TIC=2", "--set: \"TIC\" is a switch and takes 0, 1, true or false, not \"2\""},
        {"TIC=abc", "\"TIC\" is a switch and takes 0, 1, true or false, not \"abc\""},
        {"TIC=1.0", "not \"1.0\""},
        {"TIC=+1", "not \"+1\""},
        {"TIC=", "not \"\""},
        {"TIC=null", "not \"null\""},
        {"show_points=yes", "\"show_points\" is a switch"},
        {"abort=True", "\"abort\" is a switch"},
        // Outside text in a message has its control characters escaped.
        {"\x1b[2J=1", "unknown parameter \"\\x1b[2J\""},
        {"TOP=1\n", "not \"1\\n\""},
        {"a\tb", "got \"a\\tb\" (no '=')"},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(test::throws_with<UsageError>([&] { parse_set_option(c.option); }, c.message)) << c.option;
}

// A guess is offered only when it is close: a short or far-off key gets none, rather than a
// misleading one.
TEST(SetOption, UnknownKeysFarFromEveryKeyGetNoGuess)
{
    for (const char* option : {"designer=x", "XY=1", "Q=1", "temperature=3000"}) {
        try {
            parse_set_option(option);
            ADD_FAILURE() << option << " was accepted";
        } catch (const UsageError& e) {
            EXPECT_EQ(std::string(e.what()).find("did you mean"), std::string::npos) << e.what();
        }
    }
}

// Exactly the method and stage switches and the boolean flags refuse a value other than 0, 1,
// true or false; every other key of the store takes it (its range is the calculation's check).
TEST(SetOption, TheSwitchesAreTheMethodAndStageSwitchesAndTheFlags)
{
    const std::set<std::string_view> switches = {
        "ideal",
        "TIC",
        "TOP",
        "TOPflow",
        "General_flow",
        "Get_Cf_TIC",
        "Get_Cf_TOP",
        "Boundary_Layer_displacement",
        "optimize_TIC",
        "optimize_TOP",
        "abort",
        "include_blasius_boundary_layer",
        "include_summerfield_criterion",
        "opt_geometric_envelope_active",
        "opt_recentre_on_edge",
        "convergent_section",
        "propellant_exact",
        "plot_contour",
        "show_points",
        "show_point_index",
        "show_mach",
        "show_point_mach",
        "show_velocity",
        "show_point_velocity",
        "show_temp",
        "show_point_temp",
        "show_pressure",
        "show_point_pressure",
        "show_density",
        "show_point_density",
        "show_isolines",
    };
    std::size_t seen = 0;
    for (const auto& d : parameter_defaults()) {
        const std::string key(d.key);
        bool refused = false;
        try {
            parse_set_option(key + "=2");
        } catch (const UsageError&) {
            refused = true;
        }
        EXPECT_EQ(refused, switches.contains(d.key)) << key;
        EXPECT_EQ(is_switch_key(d.key), switches.contains(d.key)) << key;
        seen += switches.contains(d.key) ? 1 : 0;
    }
    EXPECT_EQ(seen, switches.size());  // every switch above is a key of the store
}

}  // namespace
}  // namespace vantorel
