#include <gtest/gtest.h>

#include <filesystem>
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

// The convergent shorthands are --set options in their place: a later --set overrides them.
TEST(HeadlessOptions, ConvergentShorthandsAreSetOptionsInOrder)
{
    const HeadlessOptions o =
        parse_headless_arguments({"--set", "chamber_radius=400.0", "--convergent", "--chamber-radius", "600",
                                  "--convergent-angle", "37.5", "--set", "convergent_section=0", "--stl", "a.stl"});
    const std::vector<std::pair<std::string, Value>> expected = {{"chamber_radius", 400.0},
                                                                 {"convergent_section", true},
                                                                 {"chamber_radius", 600.0},
                                                                 {"convergent_half_angle_deg", 37.5},
                                                                 {"convergent_section", false}};
    EXPECT_EQ(o.sets, expected);
    EXPECT_EQ(o.stl, std::filesystem::path("a.stl"));
    EXPECT_EQ(o.chord_tolerance, 0.05);
    EXPECT_EQ(parse_headless_arguments({"--chord-tolerance", "0.2", "--stl", "b.stl"}).chord_tolerance, 0.2);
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
        {{"--stl"}, "option --stl needs an argument"},
        {{"--stl", "a.stl", "--chord-tolerance", "0"}, "--chord-tolerance needs a positive number of mm, got 0"},
        {{"--stl", "a.stl", "--chord-tolerance", "-1"}, "needs a positive number of mm, got -1"},
        {{"--stl", "a.stl", "--chord-tolerance", "fine"}, "--chord-tolerance needs a number, got \"fine\""},
        {{"--chord-tolerance", "0.1"}, "--chord-tolerance applies to --stl"},
        {{"--chamber-radius", "wide"}, "--chamber-radius needs a number, got \"wide\""},
        {{"--convergent-angle", "true"}, "--convergent-angle needs a number"},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(test::throws_with<UsageError>([&] { parse_headless_arguments(c.args); }, c.message)) << c.message;
}

}  // namespace
}  // namespace vantorel
