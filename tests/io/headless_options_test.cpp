/*
 * Checks how a command line becomes a HeadlessOptions, or a UsageError when it cannot be accepted.
 * Parameter assignments, typed as --set or as a convergent shorthand, gather in one ordered list,
 * while the export and propellant choices land in fields of their own. The accepted lines are
 * compared field by field, including the defaults of options left out. The refused ones stand in a
 * table, each with the message it must give.
 */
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
    // Both n_lines entries stay: the parser does not merge duplicates, so applying the list in
    // order ends at 30. The word true given for TIC is expected as 1.
    const std::vector<std::pair<std::string, Value>> expected = {{"n_lines", 20}, {"TIC", 1}, {"n_lines", 30}};
    EXPECT_EQ(o.sets, expected);
    EXPECT_FALSE(o.figures);
}

TEST(HeadlessOptions, DxfOptionsAreRead)
{
    // With the file name alone, the wall is a polyline, axis and throat are left out and the chord
    // tolerance is 0.05 mm.
    const HeadlessOptions plain = parse_headless_arguments({"--dxf", "wall.dxf"});
    EXPECT_EQ(plain.dxf, std::filesystem::path("wall.dxf"));
    EXPECT_EQ(plain.dxf_wall, WallForm::Polyline);
    EXPECT_FALSE(plain.dxf_axis || plain.dxf_throat);
    EXPECT_EQ(plain.chord_tolerance_mm, 0.05);

    // Here --dxf comes last, after the options that depend on it, so whether it is present can
    // only be judged once the whole line has been read.
    const HeadlessOptions all = parse_headless_arguments(
        {"--dxf-axis", "--dxf-wall", "dense", "--chord-tolerance", "2e-3", "--dxf-throat", "--dxf", "w.dxf"});
    EXPECT_EQ(all.dxf_wall, WallForm::DensePolyline);
    EXPECT_TRUE(all.dxf_axis && all.dxf_throat);
    EXPECT_EQ(all.chord_tolerance_mm, 2e-3);
    EXPECT_EQ(parse_headless_arguments({"--dxf", "w.dxf", "--dxf-wall", "spline"}).dxf_wall, WallForm::Spline);
}

// The convergent shorthands are --set options in their place: a later --set overrides them.
TEST(HeadlessOptions, ConvergentShorthandsAreSetOptionsInOrder)
{
    const HeadlessOptions o =
        parse_headless_arguments({"--set", "chamber_radius=400.0", "--convergent", "--chamber-radius", "600",
                                  "--convergent-angle", "37.5", "--set", "convergent_section=0", "--stl", "a.stl"});
    // Applied from first to last, this leaves chamber_radius at 600 and convergent_section off:
    // the shorthand beats the --set before it and loses to the one after it.
    const std::vector<std::pair<std::string, Value>> expected = {{"chamber_radius", 400.0},
                                                                 {"convergent_section", true},
                                                                 {"chamber_radius", 600.0},
                                                                 {"convergent_half_angle_deg", 37.5},
                                                                 {"convergent_section", false}};
    EXPECT_EQ(o.sets, expected);
    EXPECT_EQ(o.stl, std::filesystem::path("a.stl"));
    // STL export shares the chord tolerance with DXF, with the same default, and below it is
    // accepted ahead of --stl.
    EXPECT_EQ(o.chord_tolerance_mm, 0.05);
    EXPECT_EQ(parse_headless_arguments({"--chord-tolerance", "0.2", "--stl", "b.stl"}).chord_tolerance_mm, 0.2);
}

// The propellant reads the chamber pressure it may be given with --set, and fills the rest.
TEST(HeadlessOptions, PropellantOptionsAreRead)
{
    const HeadlessOptions o = parse_headless_arguments(
        {"--set", "CC_P=1e7", "--propellant", "LOX/LH2", "--of", "5.5", "--gamma-model", "frozen"});
    EXPECT_EQ(o.propellant, "LOX/LH2");
    EXPECT_EQ(o.of, 5.5);
    EXPECT_EQ(o.gamma_model, GammaModel::Frozen);
    // The order of --of and --propellant does not matter, and without --gamma-model the
    // equilibrium throat value is used.
    EXPECT_EQ(parse_headless_arguments({"--of", "2", "--propellant", "LOX/RP-1"}).gamma_model,
              GammaModel::EquilibriumThroat);
    // Listing needs neither --propellant nor --of, which otherwise require each other.
    EXPECT_TRUE(parse_headless_arguments({"--list-propellants"}).list_propellants);
}

// The entries turn a UsageError into exit status 2 before anything runs, so a misspelt key or
// a switch value the dispatcher would read as "off" stops the run instead of changing it.
TEST(HeadlessOptions, BadArgumentsAreUsageErrorsShownEscaped)
{
    // The table covers unknown names, missing or malformed values, and options that conflict or
    // lack their partner. The nan case matters because every ordered comparison with NaN is false,
    // so a check for "zero or less" alone would let it through. A parameter the propellant fills
    // is refused on either side of --propellant: gamma is set before it, T_ref after it. The
    // control bytes in the --bogus-like case must come back as visible \x1b and \x07.
    const struct {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{"--set", "n_linez=40"}, "unknown parameter \"n_linez\""},
        {{"--set", "n_lines=20", "--set", "TIC=2"}, "\"TIC\" is a switch"},
        {{"--bogus"}, "unknown option \"--bogus\""},
        {{"--\x1b]0;owned\x07"}, "unknown option \"--\\x1b]0;owned\\x07\""},
        {{"--project"}, "option --project needs an argument"},
        {{"--dxf", "w.dxf", "--dxf-wall", "nurbs"}, "--dxf-wall takes polyline, spline or dense, not \"nurbs\""},
        {{"--dxf", "w.dxf", "--chord-tolerance", "0"}, "--chord-tolerance takes a positive number"},
        {{"--dxf", "w.dxf", "--chord-tolerance", "0.05mm"}, "not \"0.05mm\""},
        {{"--dxf", "w.dxf", "--chord-tolerance", "nan"}, "--chord-tolerance takes a positive number"},
        {{"--dxf-axis"}, "need --dxf FILE"},
        {{"--dxf-wall", "spline"}, "need --dxf FILE"},
        {{"--stl"}, "option --stl needs an argument"},
        {{"--stl", "a.stl", "--chord-tolerance", "0"}, "--chord-tolerance takes a positive number"},
        {{"--stl", "a.stl", "--chord-tolerance", "-1"}, "--chord-tolerance takes a positive number"},
        {{"--stl", "a.stl", "--chord-tolerance", "fine"}, "not \"fine\""},
        {{"--chord-tolerance", "0.1"}, "--chord-tolerance applies to --stl or --dxf"},
        {{"--chamber-radius", "wide"}, "--chamber-radius needs a number, got \"wide\""},
        {{"--convergent-angle", "true"}, "--convergent-angle needs a number"},
        {{"--propellant", "LOX/LH2"}, "--propellant and --of go together"},
        {{"--of", "6"}, "--propellant and --of go together"},
        {{"--propellant", "LOX/LH2", "--of", "six"}, "--of needs a number, got \"six\""},
        {{"--gamma-model", "frozen"}, "--gamma-model applies to --propellant"},
        {{"--propellant", "LOX/LH2", "--of", "6", "--gamma-model", "shifting"},
         "--gamma-model takes equilibrium or frozen, not \"shifting\""},
        {{"--set", "gamma=1.2", "--propellant", "LOX/LH2", "--of", "6"}, "the propellant fills gamma"},
        {{"--propellant", "LOX/LH2", "--of", "6", "--set", "T_ref=300"}, "the propellant fills T_ref"},
    };
    // A failing case does not stop the loop. It is named by its expected message, which holds the
    // escaped form, so raw control bytes from the arguments are not printed here.
    for (const auto& c : cases)
        EXPECT_TRUE(test::throws_with<UsageError>([&] { parse_headless_arguments(c.args); }, c.message)) << c.message;
}

}  // namespace
}  // namespace vantorel
