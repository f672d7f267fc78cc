#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include <nlohmann/json.hpp>

#include "io/json_text.h"

namespace vantorel {
namespace {

TEST(JsonText, StringsAreEscapedToPureAscii)
{
    const struct {
        std::string text;
        std::string json;
    } cases[] = {
        {"", R"("")"},
        {"plain / text ~\x7f", "\"plain / text ~\x7f\""},
        {"say \"hi\"", R"("say \"hi\"")"},
        {"C:\\dir", R"("C:\\dir")"},
        {"\b\f\n\r\t", R"("\b\f\n\r\t")"},
        {std::string("\x00\x01\x1f", 3), R"("\u0000\u0001\u001f")"},
        {"D\xc3\xbc"
         "se",
         R"("D\u00fcse")"},                         // U+00FC, two bytes
        {"\xe2\x82\xac", R"("\u20ac")"},            // U+20AC, three bytes
        {"\xef\xbf\xbf", R"("\uffff")"},            // last code point without a pair
        {"\xf0\x9f\x9a\x80", R"("\ud83d\ude80")"},  // U+1F680 as a surrogate pair
        {"\xf4\x8f\xbf\xbf", R"("\udbff\udfff")"},  // U+10FFFF, the last one
        // Ill-formed UTF-8: one replacement character per byte that cannot be decoded.
        {"a\xff"
         "b",
         R"("a\ufffdb")"},                                      // never valid
        {"\x80", R"("\ufffd")"},                                // lone continuation byte
        {"\xc0\xaf", R"("\ufffd\ufffd")"},                      // overlong '/'
        {"\xed\xa0\x80", R"("\ufffd\ufffd\ufffd")"},            // encoded surrogate
        {"\xf4\x90\x80\x80", R"("\ufffd\ufffd\ufffd\ufffd")"},  // beyond U+10FFFF
        {"\xe2\x82", R"("\ufffd\ufffd")"},                      // cut short at the end
        {"\xe2\x82x", R"("\ufffd\ufffdx")"},                    // cut short in the middle
    };
    for (const auto& c : cases) EXPECT_EQ(json_string(c.text), c.json) << c.json;
}

TEST(JsonText, WellFormedTextReadsBackUnchanged)
{
    const std::string text =
        "Ma \xe2\x89\xa5 4.75 \xe2\x80\x94 \"D\xc3\xbc"
        "se\" \xf0\x9f\x9a\x80\n\t\\ end";
    const std::string json = json_string(text);
    for (char c : json) EXPECT_LT(static_cast<unsigned char>(c), 0x80u);
    EXPECT_EQ(nlohmann::json::parse(json).get<std::string>(), text);
}

TEST(JsonText, RealsAreJsonNumbersAndNonFiniteIsNull)
{
    const double reals[] = {0.0,
                            -0.0,
                            30.0,
                            0.1,
                            1e-05,
                            1.12e-05,
                            1e16,
                            1e15,
                            123456789012345.6,
                            20600000.0,
                            -2.5e-300,
                            std::numeric_limits<double>::max(),
                            std::numeric_limits<double>::denorm_min()};
    for (double x : reals) {
        const nlohmann::json parsed = nlohmann::json::parse(json_real(x));
        ASSERT_TRUE(parsed.is_number_float()) << json_real(x);  // a point or an exponent, never an integer
        EXPECT_EQ(parsed.get<double>(), x) << json_real(x);
        EXPECT_EQ(std::signbit(parsed.get<double>()), std::signbit(x)) << json_real(x);
    }
    EXPECT_EQ(json_real(std::nan("")), "null");
    EXPECT_EQ(json_real(std::numeric_limits<double>::infinity()), "null");
    EXPECT_EQ(json_real(-std::numeric_limits<double>::infinity()), "null");
}

// Text from a file or a command line shown in a message: nothing in it may act on the
// terminal or on how the message reads, and every escape is unambiguous.
TEST(JsonText, PrintableTextEscapesWhatWouldActInsteadOfBeingRead)
{
    const struct {
        std::string text;
        std::string shown;
    } cases[] = {
        {"n_lines", "n_lines"},
        {"", ""},
        {"say \"hi\" ~", "say \"hi\" ~"},                           // quotes are for the caller
        {"\x1b[2J\x1b]0;title\x07", "\\x1b[2J\\x1b]0;title\\x07"},  // erase screen, set window title
        {"a\nb\rc\td", "a\\nb\\rc\\td"},
        {std::string("nul\0end", 7), "nul\\x00end"},
        {"\x7f", "\\x7f"},         // DEL
        {"C:\\x1b", "C:\\\\x1b"},  // a typed backslash is not an escape
        {"D\xc3\xbc"
         "se \xe2\x82\xac \xf0\x9f\x9a\x80",
         "D\xc3\xbc"
         "se \xe2\x82\xac \xf0\x9f\x9a\x80"},
        {"\xc2\x9b"
         "31m",
         "\\u009b31m"},            // C1 CSI, obeyed by some terminals
        {"\xc2\x85", "\\u0085"},   // C1 next line
        {"\xc2\xa0", "\xc2\xa0"},  // no-break space: just a space
        {"abc\xe2\x80\xae"
         "fdp.json",
         "abc\\u202efdp.json"},                            // right-to-left override
        {"\xe2\x81\xa6x\xe2\x81\xa9", "\\u2066x\\u2069"},  // isolates
        {"a\xe2\x80\xa8"
         "b",
         "a\\u2028b"},  // line separator
        {"zero\xe2\x80\x8bwidth", "zero\\u200bwidth"},
        {"\xef\xbb\xbf{", "\\ufeff{"},               // byte order mark
        {"\xef\xbf\xbd", "\xef\xbf\xbd"},            // a real U+FFFD stays
        {"bad \xff\xfe end", "bad \\xff\\xfe end"},  // not UTF-8 at all
        {"\xc3", "\\xc3"},                           // cut off after the lead byte
        {"\xc0\xaf", "\\xc0\\xaf"},                  // overlong '/'
        {"\xed\xa0\x80", "\\xed\\xa0\\x80"},         // a surrogate
    };
    for (const auto& c : cases) {
        const std::string shown = printable_text(c.text);
        EXPECT_EQ(shown, c.shown) << c.shown;
        for (char ch : shown) EXPECT_FALSE(static_cast<unsigned char>(ch) < 0x20 || ch == 0x7f) << c.shown;
    }
}

}  // namespace
}  // namespace vantorel
