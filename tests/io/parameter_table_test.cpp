#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "io/parameter_table.h"

namespace vantorel {
namespace {

// A refusal quotes the row's text, while the check uses the row's bounds: where the text names
// a range ("(0, 1e+09]", "from 2 to 1000"), it must be the one checked, or a changed bound
// would be refused with a message that names the old one.
TEST(ParameterTable, RangeNamedInTheTextIsTheOneChecked)
{
    const std::regex interval(R"(([\[(])(-?[0-9.]+(?:e[-+][0-9]+)?), (-?[0-9.]+(?:e[-+][0-9]+)?)([\])]))");
    const std::regex whole_numbers(R"(from (-?[0-9]+) to (-?[0-9]+))");
    int named = 0;
    for (const ParameterRow& row : parameter_table()) {
        const AcceptedRange& r = row.range;
        EXPECT_EQ(r.checked(), !row.accepted.empty()) << row.key << ": a checked key needs a text, and only it";
        const std::string text(row.accepted);
        std::smatch m;
        if (std::regex_search(text, m, interval)) {
            ++named;
            EXPECT_EQ(r.rule, AcceptedRange::Rule::Interval) << row.key;
            EXPECT_EQ(std::stod(m[2]), r.lower) << row.key << ": " << text;
            EXPECT_EQ(std::stod(m[3]), r.upper) << row.key << ": " << text;
            EXPECT_EQ(m[1] == "(", r.open_below) << row.key << ": " << text;
            EXPECT_EQ(m[4] == ")", r.open_above) << row.key << ": " << text;
            // A zero accepted outside the interval is told in the text: "(0: ...)".
            if (r.or_zero) {
                EXPECT_NE(text.find("0: "), std::string::npos) << row.key << ": " << text;
            }
        } else if (std::regex_search(text, m, whole_numbers)) {
            ++named;
            EXPECT_EQ(r.rule, AcceptedRange::Rule::Whole) << row.key;
            EXPECT_EQ(std::stod(m[1]), r.lower) << row.key << ": " << text;
            EXPECT_EQ(std::stod(m[2]), r.upper) << row.key << ": " << text;
        }
    }
    EXPECT_GT(named, 0);  // the patterns still match the way the texts are written
}

}  // namespace
}  // namespace vantorel
