/*
 * Pins the exact text record_to_json gives for a Record, then shows that nothing is lost in it by
 * rebuilding the record through nlohmann's parser. The first two tests compare whole strings, so
 * entry order, indentation and number spelling are all fixed. The last one goes by values instead,
 * turning each parsed member back into an entry of its own kind.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include <nlohmann/json.hpp>

#include "io/record_json.h"

namespace vantorel {
namespace {

TEST(RecordJson, EveryKindInRecordOrder)
{
    // The offset is -(2^53 + 1), which no double can hold: a detour through double would end in
    // 992 instead of 993.
    const Record record{
        {"Max Angle", 33.5},
        {"contour_x", Sequence{0.0, 1.5, 1e-05, 1e16}},
        {"n", 40},
        {"Error_TOP_main", true},
        {"Error_no_exit_point", false},
        {"offset", std::int64_t{-9007199254740993}},
        {"Exit_P", RecordValue()},
        {"empty", Sequence{}},
        {"label", "TIC \"short\" \xc3\xa9"},
        {"CC_P", 20600000.0},
    };
    EXPECT_EQ(record_to_json(record),
              "{\n"
              "    \"Max Angle\": 33.5,\n"
              "    \"contour_x\": [0.0, 1.5, 1e-05, 1e+16],\n"
              "    \"n\": 40,\n"
              "    \"Error_TOP_main\": true,\n"
              "    \"Error_no_exit_point\": false,\n"
              "    \"offset\": -9007199254740993,\n"
              "    \"Exit_P\": null,\n"
              "    \"empty\": [],\n"
              "    \"label\": \"TIC \\\"short\\\" \\u00e9\",\n"
              "    \"CC_P\": 20600000.0\n"
              "}");
    EXPECT_EQ(record_to_json(Record{}), "{}");
}

TEST(RecordJson, NonFiniteRealsAreWrittenAsNull)
{
    const double nan = std::nan(""), inf = std::numeric_limits<double>::infinity();
    // Inside a sequence each non-finite value is replaced in place, so the four elements keep
    // their positions.
    const Record record{{"a", nan}, {"b", -inf}, {"wall", Sequence{1.0, inf, nan, 2.0}}};
    EXPECT_EQ(record_to_json(record),
              "{\n"
              "    \"a\": null,\n"
              "    \"b\": null,\n"
              "    \"wall\": [1.0, null, null, 2.0]\n"
              "}");
}

// An independent reader gets back every entry exactly: kinds, order, digits, texts.
TEST(RecordJson, IndependentReaderGetsTheSameRecord)
{
    const Record record{
        {"z_first", 0.1},
        {"a_second", Sequence{0.30000000000000004, -0.0, 5e-324, 1.7976931348623157e308, 123456789.125}},
        {"count", std::int64_t{9223372036854775807}},
        {"note", "line1\nline2\t\x01 \xf0\x9f\x9a\x80 \\"},
        {"missing", RecordValue()},
        {"ok", true},
    };
    // ordered_json keeps the members as written; plain json would sort a_second before z_first.
    const auto json = nlohmann::ordered_json::parse(record_to_json(record));
    ASSERT_EQ(json.size(), record.size());

    Record back;
    for (const auto& [key, value] : json.items()) {
        // The parser holds the non-negative count as unsigned, and is_number_integer accepts that
        // too.
        if (value.is_null())
            back.set(key, RecordValue());
        else if (value.is_boolean())
            back.set(key, value.get<bool>());
        else if (value.is_number_integer())
            back.set(key, value.get<std::int64_t>());
        else if (value.is_number_float())
            back.set(key, value.get<double>());
        else if (value.is_string())
            back.set(key, value.get<std::string>());
        else
            back.set(key, value.get<Sequence>());
    }
    EXPECT_EQ(back, record);
    // -0.0 == 0.0 holds, so the comparison above cannot notice a lost sign.
    EXPECT_TRUE(std::signbit(back.sequence("a_second")[1]));
}

}  // namespace
}  // namespace vantorel
