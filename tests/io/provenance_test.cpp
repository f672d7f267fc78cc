#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/build_info.h"
#include "core/format.h"
#include "core/sha256.h"
#include "io/dxf.h"
#include "io/parameter_table.h"
#include "io/parameters.h"
#include "io/provenance.h"
#include "io/record_json.h"
#include "io/stl.h"
#include "io/wall_csv.h"

namespace vantorel {
namespace {

std::vector<std::string> lines_of(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Every key of the store once, in character-code order, with the value a read gives; the
// run requests are no part of a design.
TEST(Provenance, DesignInputTextIsTheWholeStoreInKeyOrder)
{
    Parameters store;
    store.set("n_lines", 64);
    store.set("CC_P", 1.12e-05);
    const std::vector<std::string> lines = lines_of(design_input_text(store));
    std::vector<std::string> keys;
    for (const std::string& line : lines) keys.push_back(line.substr(0, line.find('=')));
    std::vector<std::string> expected_keys;
    for (const auto& [key, value] : store.list_values())
        if (!is_run_request(key)) expected_keys.push_back(key);
    EXPECT_EQ(keys, expected_keys);
    EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
    EXPECT_GT(keys.size(), 60u);
    for (const char* request : {"abort", "General_flow", "Get_Cf_TIC", "Get_Cf_TOP"})
        EXPECT_EQ(std::count(keys.begin(), keys.end(), request), 0) << request;
    // Reals in the program's shortest round-trip format, integers as digits.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "CC_P=1.12e-05"), 1);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "n_lines=64"), 1);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "CC_T=" + format_real(store.get_real("CC_T"))), 1);
}

TEST(Provenance, SameDesignSameHashWhateverTheOrderOfWriting)
{
    Parameters a, b;
    a.set("n_lines", 80);
    a.set("Mach_exit", 3.5);
    a.set("rad_throat", 12.5);
    b.set("rad_throat", 12.5);
    b.set("Mach_exit", 3.5);
    b.set("n_lines", 80);
    b.set("Get_Cf_TIC", 1);  // a request for one run, not a design value
    EXPECT_EQ(provenance_of(a), provenance_of(b));

    const struct {
        const char* key;
        Value value;
    } changes[] = {
        {"Mach_exit", 3.5000000000000004},  // the next double: the hash sees every digit
        {"n_lines", 81},
        {"convergent_section", true},  // read only by the geometry exports, still design input
        {"TIC", 1},
    };
    for (const auto& c : changes) {
        Parameters changed;
        changed.set("n_lines", 80);
        changed.set("Mach_exit", 3.5);
        changed.set("rad_throat", 12.5);
        changed.set(c.key, c.value);
        EXPECT_NE(provenance_of(changed).input_hash, provenance_of(a).input_hash) << c.key;
    }

    // A whole number typed for a real key (--set CC_P=2000000, a project's integer) is the design
    // the window's field writes as a real; an integer key keeps its kind.
    Parameters typed, field;
    typed.set("CC_P", Value(std::int64_t{2000000}));
    typed.set("n_lines", Value(std::int64_t{80}));
    field.set("CC_P", Value(2.0e6));
    field.set("n_lines", Value(std::int64_t{80}));
    EXPECT_EQ(provenance_of(typed), provenance_of(field));
    EXPECT_NE(design_input_text(typed).find("\nn_lines=80\n"), std::string::npos);
}

TEST(Provenance, ThisBuildAndTheLine)
{
    const Provenance p = provenance_of_text("abc");
    EXPECT_EQ(p.version, program_version());
    EXPECT_EQ(p.version, "0.1");
    EXPECT_EQ(p.commit, build_commit());
    // `git describe --always --dirty --abbrev=12`: 12 hex digits (after a tag, if any), or unknown.
    EXPECT_TRUE(std::regex_match(p.commit, std::regex("unknown|(.+-g)?[0-9a-f]{12}(-dirty)?"))) << p.commit;
    EXPECT_EQ(p.input_hash, "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    Parameters store;
    EXPECT_EQ(provenance_of(store).input_hash, sha256_hex(design_input_text(store)));
    EXPECT_EQ(provenance_line({"0.1", "1a2b3c4d5e6f", std::string(64, '9')}),
              "Vantorel 0.1, commit 1a2b3c4d5e6f, input sha256 " + std::string(64, '9'));
}

// Each writer carries the provenance in the form its format allows, and the rest of its output
// is what it writes without one.
TEST(Provenance, EveryWriterCarriesIt)
{
    const Provenance p{"0.1", "1a2b3c4d5e6f-dirty", sha256_hex("design")};
    const std::string line = provenance_line(p);
    const std::vector<double> x{0.0, 10.0, 40.0}, y{5.0, 7.0, 12.0};
    Record wall;
    wall.set("contour_x", Sequence(x.begin(), x.end()));
    wall.set("contour_y", Sequence(y.begin(), y.end()));
    wall.set("Cf", 1.7);
    const GeneralFlowResult general{{0.0, 1.0}, {2.0, 3.0}, {1.5, 2.5}, {10.0, 5.0}, {}, {}, {}, {}, {}};

    using Make = std::function<std::string(const std::optional<Provenance>&)>;
    using Check = std::function<void(const std::string& with, const std::string& without)>;
    const auto json_member = [&](const std::string& with, const std::string& without) {
        auto a = nlohmann::ordered_json::parse(with);
        const auto b = nlohmann::ordered_json::parse(without);
        EXPECT_EQ(a.back(),
                  (nlohmann::ordered_json{{"version", "0.1"}, {"commit", p.commit}, {"input_sha256", p.input_hash}}));
        a.erase(std::prev(a.end()));
        EXPECT_EQ(a, b);
    };
    const struct {
        const char* name;
        Make make;
        Check check;
    } writers[] = {
        {"record JSON", [&](const auto& q) { return record_to_json(wall, q); },
         [&](const auto& with, const auto& without) {
             json_member(with, without);
             EXPECT_EQ(nlohmann::ordered_json::parse(with).back(), nlohmann::ordered_json::parse(with)["provenance"]);
         }},
        {"empty record JSON", [&](const auto& q) { return record_to_json(Record{}, q); }, json_member},
        {"general flow JSON", [&](const auto& q) { return general_flow_to_json(general, q); },
         [&](const auto& with, const auto& without) {
             json_member(with, without);
             EXPECT_EQ(nlohmann::json::parse(with).size(), 10u);
         }},
        {"wall CSV", [&](const auto& q) { return wall_to_csv(x, y, q); },
         [&](const auto& with, const auto& without) { EXPECT_EQ(with, "# " + line + "\n" + without); }},
        {"wall table CSV", [&](const auto& q) { return wall_table_csv(*wall_table_of(wall), q); },
         [&](const auto& with, const auto& without) { EXPECT_EQ(with, "# " + line + "\n" + without); }},
        {"DXF", [&](const auto& q) { return contour_dxf_text(x, y, DxfOptions{}, q); },
         [&](const auto& with, const auto& without) { EXPECT_EQ(with, "999\n" + line + "\n" + without); }},
        {"STL", [&](const auto& q) { return stl_binary(x, y, 0.5, 1.0, q); },
         [&](const auto& with, const auto& without) {
             ASSERT_EQ(with.size(), without.size());
             EXPECT_EQ(with.substr(80), without.substr(80));
             // As much of the hash as the 80 bytes hold; never "solid", the ASCII STL mark.
             const std::string expected = "Vantorel 0.1 1a2b3c4d5e6f-dirty " + p.input_hash;
             EXPECT_EQ(with.substr(0, 80), expected.substr(0, 80));
             EXPECT_NE(with.substr(0, 80), without.substr(0, 80));
         }},
    };
    for (const auto& w : writers) {
        SCOPED_TRACE(w.name);
        w.check(w.make(p), w.make(std::nullopt));
    }
}

TEST(Provenance, RecordWithAnEntryOfTheSameNameIsRefused)
{
    const Record clash{{"provenance", "mine"}};
    EXPECT_THROW((void)record_to_json(clash, provenance_of_text("")), std::invalid_argument);
    EXPECT_EQ(record_to_json(clash), "{\n    \"provenance\": \"mine\"\n}");
}

}  // namespace
}  // namespace vantorel
