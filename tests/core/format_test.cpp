/*
 * Checks how numbers become text. format_real must give a text that reads back to the same double
 * and still looks like a real, while format_general and format_fixed must match printf. Tables of
 * exact texts pin the edge cases, and seeded random values cover the magnitudes between them. The
 * last test joins console_print to a redirected sink and shows that its reals take the format_real
 * form.
 */
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <random>

#include "core/console.h"
#include "core/format.h"

namespace vantorel {
namespace {

TEST(FormatReal, ExactTexts)
{
    // Exponent form starts at 1e16 and below 0.0001: 9999999999999998.0, the last double before
    // 1e16, is still written out. Whole values in fixed form end in ".0", and exponents have at
    // least two digits. The sum 0.1 + 0.2 needs all 17 digits to differ from 0.3.
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {30.0, "30.0"},
        {1e-05, "1e-05"},
        {1.12e-05, "1.12e-05"},
        {20600000.0, "20600000.0"},
        {1e16, "1e+16"},
        {0.0001, "0.0001"},
        {-0.0, "-0.0"},
        {0.0, "0.0"},
        {1.2, "1.2"},
        {461.52, "461.52"},
        {0.1 + 0.2, "0.30000000000000004"},
        {1e15, "1000000000000000.0"},
        {9999999999999998.0, "9999999999999998.0"},
        {123456.789e10, "1234567890000000.0"},
        {1.5e-4, "0.00015"},
        {-2.5e-7, "-2.5e-07"},
        {1.7976931348623157e308, "1.7976931348623157e+308"},
        {5e-324, "5e-324"},
        {std::numeric_limits<double>::infinity(), "inf"},
        {std::nan(""), "nan"},
    };
    for (const auto& c : cases) EXPECT_EQ(format_real(c.value), c.text) << c.text;
}

TEST(FormatReal, ReadsBackToTheSameDouble)
{
    std::mt19937_64 rng(7);
    std::uniform_real_distribution<double> mantissa(-10.0, 10.0);
    std::uniform_int_distribution<int> exponent(-12, 20);
    for (int i = 0; i < 20000; ++i) {
        // Magnitudes run up to 1e21, so both fixed and exponent texts are read back.
        const double x = mantissa(rng) * std::pow(10.0, exponent(rng));
        const std::string s = format_real(x);
        // from_chars leaves its target alone when it can't parse, so an unreadable text shows up
        // as 0 against x.
        double back = 0;
        std::from_chars(s.data(), s.data() + s.size(), back);
        // No tolerance here: one digit too few would already give a neighbouring double.
        ASSERT_EQ(back, x) << s;
    }
}

TEST(FormatGeneral, ExactTexts)
{
    // Six significant digits, trailing zeros dropped. Exponent form begins once the value needs a
    // seventh digit before the point: 100000 stays, 1e6 becomes 1e+06.
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {-261.0, "-261"},
        {391.5, "391.5"},
        {100000.0, "100000"},
        {1e6, "1e+06"},
        {1e9, "1e+09"},
        {20600000.0, "2.06e+07"},
        {1.12e-05, "1.12e-05"},
        {0.0001, "0.0001"},
        {8314.5, "8314.5"},
        {0.0, "0"},
        {123456789.0, "1.23457e+08"},
        {1.0 / 3.0, "0.333333"},
        {22.6577, "22.6577"},
        {std::numeric_limits<double>::infinity(), "inf"},
        {std::nan(""), "nan"},
    };
    for (const auto& c : cases) EXPECT_EQ(format_general(c.value), c.text) << c.text;
}

// The window's fields show numbers by printf's "%g"; texts written for the window show them the
// same way, whatever the magnitude.
TEST(FormatGeneral, AgreesWithPrintfG)
{
    std::mt19937_64 rng(11);
    std::uniform_real_distribution<double> mantissa(-10.0, 10.0);
    std::uniform_int_distribution<int> exponent(-12, 20);
    char expected[64];
    for (int i = 0; i < 20000; ++i) {
        const double x = mantissa(rng) * std::pow(10.0, exponent(rng));
        std::snprintf(expected, sizeof expected, "%g", x);
        ASSERT_EQ(format_general(x), expected) << x;
    }
}

// Other precisions: figure labels with four significant digits, titles and reports with fixed
// decimals, as printf's "%.*g" and "%.*f" in the C locale (the window's process runs in the
// user's, where printf may write a decimal comma).
TEST(FormatGeneral, DigitsAndFixedAgreeWithPrintf)
{
    std::mt19937_64 rng(12);
    std::uniform_real_distribution<double> mantissa(-10.0, 10.0);
    std::uniform_int_distribution<int> exponent(-8, 12);
    char expected[512];
    for (int i = 0; i < 5000; ++i) {
        const double x = mantissa(rng) * std::pow(10.0, exponent(rng));
        for (int digits : {1, 4, 15}) {
            std::snprintf(expected, sizeof expected, "%.*g", digits, x);
            ASSERT_EQ(format_general(x, digits), expected) << x;
        }
        for (int decimals : {0, 1, 4}) {
            std::snprintf(expected, sizeof expected, "%.*f", decimals, x);
            ASSERT_EQ(format_fixed(x, decimals), expected) << x;
        }
    }
    EXPECT_EQ(format_fixed(-0.5, 1), "-0.5");
    EXPECT_EQ(format_fixed(std::numeric_limits<double>::infinity(), 2), "inf");
    EXPECT_EQ(format_fixed(std::nan(""), 2), "nan");
    // 309 digits before the point, the point and one decimal make 311 characters.
    EXPECT_EQ(format_fixed(1.7976931348623157e308, 1).size(), 311u);  // the largest double, whole
}

TEST(Console, PrintsValuesSeparatedByBlanksThroughTheSink)
{
    // Declared before the redirect, so that it outlives the sink writing into it.
    std::vector<std::string> lines;
    // The sink gets a view, so each line is copied into a string of its own.
    ThreadConsoleRedirect capture([&](std::string_view l) { lines.emplace_back(l); });
    console_print("massflow", 3.0, "kg/s", 42, true);
    console_print("end of program");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "massflow 3.0 kg/s 42 True");
    EXPECT_EQ(lines[1], "end of program");
}

}  // namespace
}  // namespace vantorel
