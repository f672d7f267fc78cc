#include <gtest/gtest.h>

#include <cctype>
#include <limits>
#include <map>
#include <regex>
#include <set>
#include <sstream>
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

TEST(ParameterTable, RangesInWords)
{
    const struct {
        AcceptedRange range;
        const char* words;
    } cases[] = {
        {{.rule = AcceptedRange::Rule::Interval, .lower = 0, .upper = 1e5, .open_below = true},
         "it must be greater than 0 and at most 100000"},
        {{.rule = AcceptedRange::Rule::Interval, .lower = 0, .upper = 90, .open_above = true},
         "it must be at least 0 and less than 90"},
        {{.rule = AcceptedRange::Rule::Interval,
          .lower = 1,
          .upper = std::numeric_limits<double>::infinity(),
          .open_below = true},
         "it must be greater than 1"},
        {{.rule = AcceptedRange::Rule::Interval, .lower = 1, .upper = 20, .or_zero = true},
         "it must be at least 1 and at most 20, or 0"},
        {{.rule = AcceptedRange::Rule::Interval, .lower = 0, .upper = 1e9}, "it must be at least 0 and at most 1e+09"},
        {{.rule = AcceptedRange::Rule::Whole, .lower = 2, .upper = 1000}, "it must be a whole number from 2 to 1000"},
        {{.rule = AcceptedRange::Rule::Number}, "it must be a number"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.range.in_words(), c.words);
}

// Labels: sentence case, a unit in brackets for every number ("[-]" for none), none for a switch.
TEST(ParameterTable, LabelsAreSentenceCaseWithTheirUnit)
{
    // Names that keep their capital inside a label.
    const std::set<std::string> proper = {"Mach", "Sutherland", "TIC", "TOP"};
    int labelled = 0;
    for (const ParameterRow& row : parameter_table()) {
        if (row.label.empty()) continue;
        ++labelled;
        const std::string label(row.label);
        EXPECT_TRUE(std::isupper(static_cast<unsigned char>(label[0]))) << label;
        std::istringstream words(label.substr(0, label.find('[')));
        std::string word;
        words >> word;
        while (words >> word) {
            const std::string bare = word.substr(word.starts_with('(') ? 1 : 0);
            EXPECT_TRUE(!std::isupper(static_cast<unsigned char>(bare[0])) || proper.contains(bare))
                << label << ": " << word;
        }
        const bool number = row.value.kind() != ValueKind::Boolean && !std::string(row.key).starts_with("show_") &&
                            !std::string(row.key).starts_with("plot_");
        if (number) {
            EXPECT_TRUE(label.ends_with("]")) << label;
        } else {
            EXPECT_EQ(label.find('['), std::string::npos) << label;
        }
    }
    EXPECT_GT(labelled, 20);
}

// One wording per quantity: two keys share a label exactly where they hold one quantity.
TEST(ParameterTable, OneLabelPerQuantity)
{
    const std::set<std::set<std::string>> same_quantity = {
        {"theta_exit_deg", "exit_angle"},
        {"max_length", "opt_geometric_envelope_max_length"},
        {"max_width", "opt_geometric_envelope_max_width"},
    };
    std::map<std::string, std::set<std::string>> keys_of_label;
    for (const ParameterRow& row : parameter_table())
        if (!row.label.empty()) keys_of_label[std::string(row.label)].insert(std::string(row.key));
    std::set<std::set<std::string>> shared;
    for (const auto& [label, keys] : keys_of_label)
        if (keys.size() > 1) shared.insert(keys);
    EXPECT_EQ(shared, same_quantity);
    EXPECT_EQ(parameter_label("theta_exit_deg"), "Exit wall angle [°]");
    EXPECT_EQ(parameter_label("g_0"), "g_0");  // no label: the key
}

}  // namespace
}  // namespace vantorel
