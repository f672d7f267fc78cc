#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "core/record.h"
#include "io/efficiency_report.h"

namespace vantorel {
namespace {

// A TIC evaluation record with values chosen so that each line shows its rounding. It has no
// `divergence_loss_percent` (a record from before that entry), so the divergence loss is
// F_div / Thrust × 100 = 25 / 2500 × 100 = 1 %.
Record tic_record()
{
    return Record{
        {"method", "TIC"},
        {"Mach_exit", 4.75},
        {"P_Env", 101325.0},
        {"truncation", 80.0},
        {"nozzle_length", 123.4567},
        {"ExpansionRatio", 25.12345},
        {"massflow", 1.2345678},
        {"Thrust", 2500.0},
        {"F_pressure", -12.345678},
        {"F_pressure_percent", -0.4938},
        {"F_div", 25.0},
        {"net_ER", 24.5},
        {"F_b", 12.5},
        {"net_Thrust", 2487.5},
        {"Isp", 310.123456},
        {"Cf", 1.7654321},
        {"net_Isp", 308.9},
        {"net_Cf", 1.758},
    };
}

// The same evaluation as TOP, with the contour's angles instead of the truncation.
Record top_record()
{
    Record r = tic_record();
    r.set("method", "TOP");
    r.set("Max Angle", 35.5);
    r.set("Exit Angle", 8.25);
    r.set("Error_no_exit_point", false);
    r.set("Error_too_high_mach", false);
    return r;
}

const std::string kTicReport =
    "EFFICIENCY EVALUATION\n"
    "=====================\n"
    "\n"
    "Method: TIC\n"
    "Design Mach: 4.750\n"
    "Ambient Pressure: 101325.000 Pa\n"
    "Relative truncation: 80.000 %\n"
    "Nozzle length: 123.457 mm\n"
    "\n"
    "IDEAL:\n"
    "-----\n"
    "Expansion Ratio: 25.123\n"
    "Massflow: 1.234568 kg/s\n"
    "Thrust: 2500.00 N\n"
    "Thrust - Pressure term: -12.3457 N\n"
    "Thrust - Pressure term percentage: -0.494 %\n"
    "\n"
    "DIVERGENCE LOSS:\n"
    "---------------\n"
    "Divergence force: 25.0000 N\n"
    "Divergence loss: 1.000 %\n"
    "\n"
    "BOUNDARY LAYER LOSSES:\n"
    "--------------------\n"
    "Expansion ratio incl. Boundary Layer: 24.500\n"
    "Friction force: 12.5000 N\n"
    "Friction loss: 0.500 %\n"
    "Thrust incl. Boundary Layer: 2487.500 N\n"
    "\n"
    "OVERALL EFFICIENCY:\n"
    "------------------\n"
    "Isp: 310.123 s\n"
    "Thrust coefficient: 1.76543";

const std::string kTopReport =
    "EFFICIENCY EVALUATION\n"
    "=====================\n"
    "\n"
    "Method: TOP\n"
    "Design Mach: 4.750\n"
    "Ambient Pressure: 101325.000 Pa\n"
    "Maximum Contour Angle: 35.500 \xc2\xb0\n"
    "Contour Exit Angle: 8.250 \xc2\xb0\n"
    "Nozzle length: 123.457 mm\n"
    "\n"
    "IDEAL:\n"
    "-----\n"
    "Expansion Ratio: 25.123\n"
    "Massflow: 1.234568 kg/s\n"
    "Thrust: 2500.00 N\n"
    "Thrust - Pressure term: -12.3457 N\n"
    "Thrust - Pressure term percentage: -0.494 %\n"
    "\n"
    "DIVERGENCE LOSS:\n"
    "---------------\n"
    "Divergence force: 25.0000 N\n"
    "Divergence loss: 1.000 %\n"
    "\n"
    "BOUNDARY LAYER LOSSES:\n"
    "--------------------\n"
    "Expansion ratio incl. Boundary Layer: 24.500\n"
    "Friction force: 12.5000 N\n"
    "Friction loss: 0.500 %\n"
    "Thrust incl. Boundary Layer: 2487.500 N\n"
    "\n"
    "OVERALL EFFICIENCY:\n"
    "------------------\n"
    "Isp: 310.123 s\n"
    "Thrust coefficient: 1.76543";

const std::string kBoundaryLayerLines =
    "Isp incl. Boundary Layer: 308.900 s\n"
    "Thrust coefficient incl. Boundary Layer: 1.75800\n";

const std::string kTopError =
    "ERROR: No valid exit point found for TOP method. Efficiency evaluation cannot be completed.\n"
    "TIP: Try one of the following:\n"
    "- reduce the Exit Mach Number\n"
    "- increase the Max. wall angle\n"
    "- increase the Resolution\n";

const std::string kNoData = "No efficiency data available. Please use either method TIC or TOP.";

TEST(EfficiencyReport, Paragraphs)
{
    EXPECT_EQ(tic_report(tic_record()), kTicReport);
    EXPECT_EQ(top_report(top_record()), kTopReport);
    EXPECT_EQ(std::count(kTopReport.begin(), kTopReport.end(), '\n') + 1, 34);
    EXPECT_EQ(boundary_layer_lines(tic_record()), kBoundaryLayerLines);
    EXPECT_EQ(top_error_text(Record{{"Error_no_exit_point", true}}), kTopError);
    // The evaluation's reason, where it gives one, follows the first line.
    const std::string with_reason =
        top_error_text(Record{{"Error_no_exit_point", true}, {"failure_reason", "The net folds."}});
    EXPECT_EQ(with_reason,
              "ERROR: No valid exit point found for TOP method. Efficiency evaluation cannot be "
              "completed.\nReason: The net folds.\n" +
                  kTopError.substr(kTopError.find("TIP")));
}

// `text` with the whole line that starts with `start` replaced by `line`.
std::string with_line(std::string text, const std::string& start, const std::string& line)
{
    const std::size_t at = text.find("\n" + start);
    EXPECT_NE(at, std::string::npos) << start;
    if (at == std::string::npos) return text;
    const std::size_t end = text.find('\n', at + 1);
    return text.replace(at + 1, (end == std::string::npos ? text.size() : end) - at - 1, line);
}

TEST(EfficiencyReport, DivergenceLossIsTheRecordsPercentage)
{
    // The loss over the ideal momentum thrust, as recorded; F_div / Thrust (1 %) is not used.
    Record tic = tic_record(), top = top_record();
    tic.set("divergence_loss_percent", 0.3456);
    top.set("divergence_loss_percent", 0.3456);
    EXPECT_EQ(tic_report(tic), with_line(kTicReport, "Divergence loss: ", "Divergence loss: 0.346 %"));
    EXPECT_EQ(top_report(top), with_line(kTopReport, "Divergence loss: ", "Divergence loss: 0.346 %"));
}

TEST(EfficiencyReport, DiscretisationErrorsFollowTheirValues)
{
    // Each estimate with the decimals of its value, between the value and the unit; the
    // magnitude of a negative estimate. Values of tic_record(): length 123.4567 mm, expansion
    // ratio 25.12345, Cf 1.7654321.
    const struct {
        const char* what;
        std::vector<std::pair<const char*, double>> errors;
        std::vector<std::pair<const char*, const char*>> lines;  // line start, whole line
    } cases[] = {
        {"all three",
         {{"nozzle_length_error", 2.0714}, {"ExpansionRatio_error", 0.0421}, {"Cf_error", 0.000123}},
         {{"Nozzle length: ", "Nozzle length: 123.457 \xc2\xb1 2.071 mm"},
          {"Expansion Ratio: ", "Expansion Ratio: 25.123 \xc2\xb1 0.042"},
          {"Thrust coefficient: ", "Thrust coefficient: 1.76543 \xc2\xb1 0.00012"}}},
        {"one, negative",
         {{"Cf_error", -0.000123}},
         {{"Thrust coefficient: ", "Thrust coefficient: 1.76543 \xc2\xb1 0.00012"}}},
        {"not finite",
         {{"nozzle_length_error", std::numeric_limits<double>::quiet_NaN()}},
         {{"Nozzle length: ", "Nozzle length: 123.457 \xc2\xb1 n/a mm"}}},
    };
    for (const auto& c : cases) {
        Record tic = tic_record(), top = top_record();
        std::string tic_expected = kTicReport, top_expected = kTopReport;
        for (const auto& [key, error] : c.errors) tic.set(key, error), top.set(key, error);
        for (const auto& [start, line] : c.lines) {
            tic_expected = with_line(tic_expected, start, line);
            top_expected = with_line(top_expected, start, line);
        }
        EXPECT_EQ(tic_report(tic), tic_expected) << c.what;
        EXPECT_EQ(top_report(top), top_expected) << c.what;
    }

    // A value that is not finite reads "n/a" alone, whatever its estimate.
    Record r = tic_record();
    r.set("Cf", std::numeric_limits<double>::quiet_NaN());
    r.set("Cf_error", 0.000123);
    EXPECT_EQ(tic_report(r), with_line(kTicReport, "Thrust coefficient: ", "Thrust coefficient: n/a"));
}

TEST(EfficiencyReport, NegativeThrustIsExplainedOnALineOfItsOwn)
{
    // Only a thrust below zero gets the line, right after the thrust; every other line stays.
    const struct {
        double thrust;
        const char* thrust_line;
        bool explained;
    } cases[] = {
        {-1500.0, "Thrust: -1500.00 N", true},
        {-0.004, "Thrust: -0.00 N", true},  // negative, though it rounds to zero
        {0.0, "Thrust: 0.00 N", false},
        {-0.0, "Thrust: -0.00 N", false},  // zero with a sign bit is no thrust either way
        {2500.0, "Thrust: 2500.00 N", false},
    };
    const std::string note = "negative thrust: nozzle strongly overexpanded";
    for (const auto& c : cases) {
        for (const bool angles : {false, true}) {
            Record r = angles ? top_record() : tic_record();
            r.set("Thrust", c.thrust);
            const std::string line = std::string(c.thrust_line) + (c.explained ? "\n" + note : "");
            // The two loss percentages are computed from the thrust; they are not the subject here.
            std::string expected = with_line(angles ? kTopReport : kTicReport, "Thrust: ", line);
            std::string got = angles ? top_report(r) : tic_report(r);
            for (const char* start : {"Divergence loss: ", "Friction loss: "}) {
                expected = with_line(expected, start, start);
                got = with_line(got, start, start);
            }
            EXPECT_EQ(got, expected) << c.thrust << (angles ? " TOP" : " TIC");
        }
    }
}

TEST(EfficiencyReport, AssembledAsTheWindowShowsIt)
{
    const Record tic = tic_record();
    const Record top = top_record();
    const Record top_error{{"Error_no_exit_point", true}, {"Error_too_high_mach", true}};
    const Record too_high_mach_only{{"Error_no_exit_point", false}, {"Error_too_high_mach", true}};
    const Record no_exit_point_only{{"Error_no_exit_point", true}, {"Error_too_high_mach", false}};
    struct Case {
        const char* what;
        const Record* record;
        bool ideal, tic, top, boundary_layer;
        std::string text;
        bool exportable;
    };
    const Case cases[] = {
        {"TIC", &tic, false, true, false, false, kTicReport, true},
        {"TIC with boundary layer", &tic, false, true, false, true, kTicReport + "\n" + kBoundaryLayerLines, true},
        {"TOP", &top, false, false, true, false, kTopReport, true},
        {"TOP with boundary layer", &top, false, false, true, true, kTopReport + "\n" + kBoundaryLayerLines, true},
        {"TOP error", &top_error, false, false, true, true, kTopError, false},
        {"TOP error: too high Mach", &too_high_mach_only, false, false, true, false, kTopError, false},
        {"TOP error: no exit point", &no_exit_point_only, false, false, true, false, kTopError, false},
        {"no record", nullptr, false, true, false, false, kNoData, false},
        {"ideal nozzle", &tic, true, true, false, true, kNoData, false},
        {"ideal nozzle without record", nullptr, true, false, false, false, kNoData, false},
    };
    for (const Case& c : cases) {
        const EfficiencyReport report = efficiency_report(c.record, c.ideal, c.tic, c.top, c.boundary_layer);
        EXPECT_EQ(report.text, c.text) << c.what;
        EXPECT_EQ(report.exportable, c.exportable) << c.what;
    }
}

TEST(EfficiencyReport, NumbersThatAreNotFiniteReadNotAvailable)
{
    constexpr double kInf = std::numeric_limits<double>::infinity();
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

    // A Thrust of 0: the divergence loss of a record without its percentage is 25 / 0
    // (infinite), the friction loss 0 / 0.
    Record r = tic_record();
    r.set("Thrust", 0.0);
    r.set("F_b", 0.0);
    r.set("Isp", kInf);
    r.set("Cf", kNaN);
    r.set("net_Cf", -kInf);
    const std::string text = efficiency_report(&r, false, true, false, true).text;

    const std::string expected_lines[] = {
        "\nThrust: 0.00 N\n",
        "\nDivergence loss: n/a\n",
        "\nFriction force: 0.0000 N\n",
        "\nFriction loss: n/a\n",
        "\nIsp: n/a\n",
        "\nThrust coefficient: n/a\n",
        "\nThrust coefficient incl. Boundary Layer: n/a\n",
    };
    for (const std::string& line : expected_lines) EXPECT_NE(text.find(line), std::string::npos) << line;
    EXPECT_EQ(text.find("inf"), std::string::npos);
    EXPECT_EQ(text.find("nan"), std::string::npos);
}

TEST(EfficiencyReport, MissingEntryIsNamed)
{
    Record r = tic_record();
    Record without_cf;
    for (const auto& [name, value] : r.entries())
        if (name != "Cf") without_cf.set(name, value);
    try {
        (void)tic_report(without_cf);
        FAIL() << "nothing was thrown";
    } catch (const std::out_of_range& e) {
        EXPECT_NE(std::string(e.what()).find("'Cf'"), std::string::npos) << e.what();
    }
}

}  // namespace
}  // namespace vantorel
