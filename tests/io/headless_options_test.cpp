#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "io/headless_options.h"
#include "io/set_option.h"
#include "test_support.h"

namespace vantorel {
namespace {

TEST(HeadlessOptions, SetOptionsAreKeptInOrderWithTheirKinds)
{
    const HeadlessOptions o =
        parse_headless_arguments({"--set", "n_lines=20", "--no-figures", "--set", "TIC=true", "--set", "n_lines=30"});
    const std::vector<std::pair<std::string, Value>> expected = {{"n_lines", 20}, {"TIC", 1}, {"n_lines", 30}};
    EXPECT_EQ(o.sets, expected);
    EXPECT_FALSE(o.figures);
}

// The entries turn a UsageError into exit status 2 before anything runs, so a misspelt key or
// a switch value the dispatcher would read as "off" stops the run instead of changing it.
TEST(HeadlessOptions, BadArgumentsAreUsageErrorsShownEscaped)
{
    const struct {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{"--set", "n_linez=40"}, "unknown parameter \"n_linez\""},
        {{"--set", "n_lines=20", "--set", "TIC=2"}, "\"TIC\" is a switch"},
        {{"--bogus"}, "unknown option \"--bogus\""},
        {{"--\x1b]0;owned\x07"}, "unknown option \"--\\x1b]0;owned\\x07\""},
        {{"--project"}, "option --project needs an argument"},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(test::throws_with<UsageError>([&] { parse_headless_arguments(c.args); }, c.message)) << c.message;
}

}  // namespace
}  // namespace vantorel
