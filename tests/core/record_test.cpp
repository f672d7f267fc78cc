/*
 * Checks that Record keeps named values of mixed types in insertion order, and that its typed
 * accessors refuse a missing or wrongly typed entry with a message that names it.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "core/record.h"
#include "test_support.h"

namespace vantorel {
namespace {

TEST(Record, KeepsInsertionOrderAndTellsNullFromAbsent)
{
    Record r{{"Cf_max", nullptr}, {"Ma_max", 3.5}, {"method", "TIC"}};
    r.set("contour_x", Sequence{0.0, 1.0});
    r.set("Error", 1);
    // Setting an existing name changes the value but not its position: Ma_max stays second in the
    // order checked below.
    r.set("Ma_max", 4.0);  // replaced in place

    std::vector<std::string> names;
    for (const auto& [n, v] : r.entries()) names.push_back(n);
    EXPECT_EQ(names, (std::vector<std::string>{"Cf_max", "Ma_max", "method", "contour_x", "Error"}));

    EXPECT_TRUE(r.has("Cf_max"));
    EXPECT_TRUE(r.is_null("Cf_max"));
    // Null reads as an empty optional, though has() still reports the entry as present.
    EXPECT_FALSE(r.optional_real("Cf_max").has_value());
    EXPECT_FALSE(r.has("truncation_max"));
    EXPECT_EQ(r.real("Ma_max"), 4.0);
    EXPECT_EQ(r.real("Error"), 1.0);  // an integer reads as a real
    EXPECT_EQ(r.integer("Error"), 1);
    EXPECT_EQ(r.text("method"), "TIC");
    EXPECT_EQ(r.sequence("contour_x").size(), 2u);
}

TEST(Record, AccessorsNameTheEntryOnFailure)
{
    const Record r{{"Cf", 1.5}, {"Error_no_exit_point", false}};
    EXPECT_TRUE(test::throws_with<std::out_of_range>([&] { r.real("Isp"); }, "'Isp'"));
    EXPECT_TRUE(test::throws_with<std::out_of_range>([&] { r.sequence("Cf"); }, "'Cf' is real"));
    // Reading is not fully lenient: an integer passes as a real, but a boolean does not pass as an
    // integer.
    EXPECT_TRUE(test::throws_with<std::out_of_range>([&] { r.integer("Error_no_exit_point"); },
                                                     "'Error_no_exit_point' is boolean"));
}

TEST(GeneralFlowResult, AnswersAbsentForEveryName)
{
    // Even "x", which is a member of this type, is not an entry by name.
    const GeneralFlowResult g{};
    EXPECT_FALSE(g.has("contour_x"));
    EXPECT_FALSE(g.has("x"));
}

}  // namespace
}  // namespace vantorel
