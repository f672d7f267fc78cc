#include <gtest/gtest.h>

#include <limits>
#include <string>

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
        {"D\xc3\xbc" "se", "D\xc3\xbc" "se"},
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
        {"plot_contour=false", "plot_contour", false},
        {"theta_exit_deg=null", "theta_exit_deg", Value()},
        {"note=a=b", "note", "a=b"},
        {"epsilon=", "epsilon", ""},
        {"Mach_exit= 4", "Mach_exit", " 4"},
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
    };
    for (const auto& c : cases)
        EXPECT_TRUE(test::throws_with<UsageError>([&] { parse_set_option(c.option); }, c.message)) << c.option;
}

}  // namespace
}  // namespace vantorel
