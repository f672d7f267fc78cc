/*
 * Checks a store of named calculation parameters, where written values lie over a fixed table of
 * defaults. The store tests go through the reference that parameters() returns, so a write made
 * through it is what later reads, listings and listeners see. They follow a key from its default
 * through a write, a listing and a notification to a reset. One test runs a writer thread against
 * a reader, and another compares Value objects without touching the store.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <thread>

#include "core/errors.h"
#include "io/parameters.h"
#include "test_support.h"

namespace vantorel {
namespace {

using test::FreshStore;

TEST_F(FreshStore, DefaultsHaveTheirKindsAndValues)
{
    const auto defaults = parameter_defaults();
    EXPECT_EQ(defaults.size(), 81u);
    std::set<std::string_view> keys;
    for (const auto& d : defaults) EXPECT_TRUE(keys.insert(d.key).second) << "duplicate key " << d.key;

    const Parameters& p = parameters();
    const struct {
        const char* key;
        Value value;
    } samples[] = {
        {"abort", false},
        {"ideal", 1},
        {"CC_P", 20600000.0},
        {"gamma", 1.2},
        {"R_spec", 461.52},
        {"rad_arc", 391.5},
        {"n_lines", 40},
        {"Mach_IVL", 1.1},
        {"Error_tolerance", 1e-05},
        {"Mach_exit", 4.75},
        {"epsilon", false},
        {"max_length_percent", 20},
        {"mu_0", 1.12e-05},
        {"S", 1064.0},
        {"optimization_depth", 3},
        {"Mach_distribution_to", 7.0},
        {"plot_contour", true},
        {"show_point_index", false},
        {"R_univ", 8314.462},
        {"n_lines_optimize", 40},
        {"opt_geometric_envelope_max_width", 400},
        {"theta_exit_deg", 0.0},
    };
    for (const auto& s : samples) EXPECT_EQ(p.get(s.key), s.value) << s.key;
    // The default is the plain number 391.5, which equals 1.5 times the default throat radius of
    // 261.
    EXPECT_EQ(p.get("rad_arc").as_real(), 1.5 * 261.0);
    EXPECT_TRUE(p.list_set_values().empty());
}

TEST_F(FreshStore, WritesShadowDefaultsWithoutChangingThem)
{
    Parameters& p = parameters();
    p.set("rad_throat", 100.0);
    EXPECT_EQ(p.get("rad_throat").as_real(), 100.0);
    EXPECT_EQ(p.get("rad_arc").as_real(), 1.5 * 261.0);  // no link inside the store
    EXPECT_EQ(p.default_value("rad_throat")->as_real(), 261.0);

    // A key without default is accepted and readable from then on.
    EXPECT_FALSE(p.has("new_key"));
    p.set("new_key", "text");
    EXPECT_TRUE(p.has("new_key"));
    EXPECT_EQ(p.get("new_key").as_text(), "text");

    // A value keeps the kind it was written with.
    p.set("n_lines", 12.0);
    // The key's default is the integer 40, but the written 12.0 replaces its kind as well as its
    // value. The integer getter still accepts it because 12.0 is whole.
    EXPECT_EQ(p.get("n_lines").kind(), ValueKind::Real);
    EXPECT_EQ(p.get_int("n_lines"), 12);
}

TEST_F(FreshStore, ReadOfUnknownKeyNamesIt)
{
    EXPECT_TRUE(test::throws_with<CalculationError>([] { parameters().get("Exit_P"); }, "Exit_P"));
    // The failed read must not create the key as a side effect.
    EXPECT_FALSE(parameters().has("Exit_P"));
}

TEST_F(FreshStore, ListSetValuesOrdersByCharacterCodesAndSkipsUnderscoreAndNull)
{
    Parameters& p = parameters();
    p.set("ideal", 0);
    p.set("abort", false);
    p.set("TIC", 1);
    p.set("_x", 1.0);
    p.set("theta_max_deg", nullptr);  // a project file's null: read back as no value
    p.set("Boundary_Layer_displacement", 1);
    p.set("TOPflow", 0);
    p.set("CC_P", 20600000.0);  // equal to the default, still a set value

    const auto listed = p.list_set_values();
    std::vector<std::string> keys;
    for (const auto& [k, v] : listed) keys.push_back(k);
    EXPECT_EQ(keys,
              (std::vector<std::string>{"Boundary_Layer_displacement", "CC_P", "TIC", "TOPflow", "abort", "ideal"}));
    EXPECT_EQ(listed[2].second, Value(1));
    EXPECT_EQ(listed[2].second.kind(), ValueKind::Integer);

    // Keys left out of the listing can still be read. The null is returned by the plain getter,
    // while the typed getter throws and names the key.
    EXPECT_EQ(p.get("_x").as_real(), 1.0);
    EXPECT_TRUE(p.get("theta_max_deg").is_null());
    EXPECT_TRUE(test::throws_with<CalculationError>([&] { p.get_real("theta_max_deg"); }, "theta_max_deg"));
}

TEST_F(FreshStore, ListValuesGivesEveryKeyWithTheValueReadNow)
{
    Parameters& p = parameters();
    p.set("rad_throat", 100.0);
    p.set("designer", "someone");  // a key without default
    p.set("_x", 1.0);
    p.set("theta_max_deg", nullptr);
    const auto listed = p.list_values();
    // Only designer adds an entry, giving 81 + 1 = 82. The other two listed writes shadow keys
    // that have defaults, and _x is left out. Unlike in list_set_values, a key set to null stays
    // in this listing.
    EXPECT_EQ(listed.size(), parameter_defaults().size() + 1);
    EXPECT_TRUE(
        std::is_sorted(listed.begin(), listed.end(), [](const auto& a, const auto& b) { return a.first < b.first; }));
    for (const auto& [key, value] : listed) EXPECT_EQ(value, p.get(key)) << key;
    EXPECT_TRUE(std::none_of(listed.begin(), listed.end(), [](const auto& kv) { return kv.first == "_x"; }));
}

// Back at the defaults, every key that had a set value is heard once; the defaults and the
// listeners stay.
TEST_F(FreshStore, ResetToDefaultsForgetsEverySetValue)
{
    Parameters& p = parameters();
    p.set("rad_throat", 100.0);
    p.set("TIC", 1);
    p.set("designer", "someone");
    std::vector<std::string> heard;
    // Registered after the three writes, so the list holds only what the reset announces.
    p.add_change_listener([&](std::string_view key) { heard.emplace_back(key); });
    p.reset_to_defaults();
    // The keys arrive in character-code order, not in the order they were written, which was
    // rad_throat, TIC, designer.
    EXPECT_EQ(heard, (std::vector<std::string>{"TIC", "designer", "rad_throat"}));
    EXPECT_TRUE(p.list_set_values().empty());
    EXPECT_EQ(p.get("rad_throat"), Value(261.0));
    EXPECT_EQ(p.get("TIC"), Value(0));
    EXPECT_FALSE(p.has("designer"));
    // A write after the reset shows that the listener is still registered.
    p.set("n_lines", 20);
    EXPECT_EQ(heard.back(), "n_lines");
}

TEST(Value, BooleansAndNumbersCompareNumerically)
{
    EXPECT_TRUE(Value(true).equals(1));
    EXPECT_TRUE(Value(1).equals(1));
    EXPECT_TRUE(Value(1.0).equals(1));
    EXPECT_TRUE(Value(0.0).equals(0));
    EXPECT_TRUE(Value(false).equals(0));
    EXPECT_FALSE(Value(true).equals(0));
    EXPECT_FALSE(Value(2).equals(1));
    // Text is not parsed as a number, and null does not count as zero.
    EXPECT_FALSE(Value("1").equals(1));
    EXPECT_FALSE(Value(nullptr).equals(0));
}

TEST_F(FreshStore, SingleCallsAreSafeAcrossTwoThreads)
{
    Parameters& p = parameters();
    constexpr int kRounds = 20000;
    std::thread writer([&] {
        for (int i = 0; i < kRounds; ++i) {
            p.set("n_lines", i);
            // The remainder limits the writer to 50 different keys, key_0 to key_49, however many
            // rounds run.
            p.set("key_" + std::to_string(i % 50), static_cast<double>(i));
        }
    });
    std::size_t listed = 0;
    for (int i = 0; i < kRounds; ++i) {
        const Value v = p.get("n_lines");
        // Holds whichever thread gets ahead, since both the default 40 and every value the writer
        // stores are integers.
        ASSERT_EQ(v.kind(), ValueKind::Integer);
        ASSERT_TRUE(p.has("gamma"));
        if (i % 100 == 0) listed = std::max(listed, p.list_set_values().size());
    }
    // The exact checks below need the writer to be finished; its last round stores 19999.
    writer.join();
    EXPECT_EQ(p.get("n_lines"), Value(kRounds - 1));
    // The 50 numbered keys plus n_lines make 51. Keys are only added during the run, so no listing
    // taken meanwhile can be longer.
    EXPECT_EQ(p.list_set_values().size(), 51u);
    EXPECT_LE(listed, 51u);
}

TEST_F(FreshStore, ListenersHearEveryWriteAfterItIsVisibleUntilRemoved)
{
    Parameters& p = parameters();
    std::vector<std::pair<std::string, Value>> heard;
    // The listener reads the key back from inside the callback, so the recorded value shows that
    // the write was already visible. It also requires that the store can be read during a
    // notification.
    const int id = p.add_change_listener([&](std::string_view key) { heard.emplace_back(key, p.get(key)); });
    p.set("rad_throat", 100.0);
    p.set("rad_throat", 100.0);  // a write of the same value is still a write
    p.set("TIC", 1);
    p.remove_change_listener(id);
    p.set("TIC", 0);
    // Four writes give three entries, because the last one comes after the removal.
    const std::vector<std::pair<std::string, Value>> expected = {
        {"rad_throat", Value(100.0)}, {"rad_throat", Value(100.0)}, {"TIC", Value(1)}};
    EXPECT_EQ(heard, expected);
}

}  // namespace
}  // namespace vantorel
