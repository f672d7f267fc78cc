#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "core/record.h"
#include "io/efficiency_report.h"

namespace vantorel {
namespace {

// A TIC evaluation record with values chosen so that each line shows its rounding. The thrusts
// round so that the difference of the rounded totals (2600.0 - 20.1 - 2500.0 = 79.9) is not
// the rounded difference (80.047 -> 80.0): the ledger must print the former to add up.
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
        {"massflow_1D", 1.2444444},
        {"c_star", 1790.0987},
        {"Thrust_1D", 2600.049},
        {"F_massflow", 20.051},
        {"Thrust", 2499.951},
        {"F_pressure", -12.345678},
        {"net_ER", 24.5},
        {"F_b", 12.5},
        {"net_Thrust", 2487.451},
        {"Cf", 1.7654321},
        {"Isp", 310.123456},
        {"Cf_vac", 1.8012345},
        {"Isp_vac", 316.4321},
        {"Cf_1D", 1.8361234},
        {"Isp_1D", 320.5555},
        {"Cf_1D_vac", 1.8723456},
        {"Isp_1D_vac", 326.8765},
        {"net_Cf", 1.758},
        {"net_Isp", 308.9},
        {"net_Cf_vac", 1.7937},
        {"net_Isp_vac", 315.2},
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
    "Design Mach number: 4.750\n"
    "Ambient pressure: 101325.0 Pa\n"
    "Truncation (of the ideal length): 80.000 %\n"
    "Nozzle length: 123.457 mm\n"
    "Expansion ratio: 25.123\n"
    "Mass flow: 1.234568 kg/s\n"
    "1-D choked mass flow: 1.244444 kg/s\n"
    "c* (p0 A_t / mass flow): 1790.1 m/s\n"
    "\n"
    "THRUST AT AMBIENT PRESSURE\n"
    "--------------------------\n"
    "1-D: same expansion ratio, choked flow; % of its thrust.\n"
    "1-D ideal thrust:             2600.0 N\n"
    "- mass flow below choked:       20.1 N  (0.773 %)\n"
    "- divergence, non-uniformity:   79.9 N  (3.073 %)\n"
    "= exit-plane (2-D) thrust:    2500.0 N\n"
    "  of which pressure term:      -12.3 N  (-0.473 %)\n"
    "Friction: not included (no boundary layer).\n"
    "\n"
    "THRUST COEFFICIENT AND SPECIFIC IMPULSE\n"
    "---------------------------------------\n"
    "                   ambient     vacuum\n"
    "1-D ideal    Cf    1.83612    1.87235\n"
    "             Isp  320.56 s   326.88 s\n"
    "exit plane   Cf    1.76543    1.80123\n"
    "             Isp  310.12 s   316.43 s\n";

// The TOP report with the boundary layer: the wall angles, the displaced wall's expansion
// ratio, the friction loss with the net thrust, and the net row of the table.
const std::string kTopReportWithBoundaryLayer =
    "EFFICIENCY EVALUATION\n"
    "=====================\n"
    "\n"
    "Method: TOP\n"
    "Design Mach number: 4.750\n"
    "Ambient pressure: 101325.0 Pa\n"
    "Maximum wall angle: 35.500 \xc2\xb0\n"
    "Exit wall angle: 8.250 \xc2\xb0\n"
    "Nozzle length: 123.457 mm\n"
    "Expansion ratio: 25.123\n"
    "Expansion ratio, displaced wall: 24.500\n"
    "Mass flow: 1.234568 kg/s\n"
    "1-D choked mass flow: 1.244444 kg/s\n"
    "c* (p0 A_t / mass flow): 1790.1 m/s\n"
    "\n"
    "THRUST AT AMBIENT PRESSURE\n"
    "--------------------------\n"
    "1-D: same expansion ratio, choked flow; % of its thrust.\n"
    "1-D ideal thrust:             2600.0 N\n"
    "- mass flow below choked:       20.1 N  (0.773 %)\n"
    "- divergence, non-uniformity:   79.9 N  (3.073 %)\n"
    "= exit-plane (2-D) thrust:    2500.0 N\n"
    "  of which pressure term:      -12.3 N  (-0.473 %)\n"
    "- friction (laminar):           12.5 N  (0.481 %)\n"
    "= net thrust:                 2487.5 N\n"
    "\n"
    "THRUST COEFFICIENT AND SPECIFIC IMPULSE\n"
    "---------------------------------------\n"
    "                   ambient     vacuum\n"
    "1-D ideal    Cf    1.83612    1.87235\n"
    "             Isp  320.56 s   326.88 s\n"
    "exit plane   Cf    1.76543    1.80123\n"
    "             Isp  310.12 s   316.43 s\n"
    "net          Cf    1.75800    1.79370\n"
    "             Isp  308.90 s   315.20 s\n";

const std::string kTopError =
    "ERROR: No valid exit point found for TOP method. Efficiency evaluation cannot be completed.\n"
    "TIP: Try one of the following:\n"
    "- reduce the Exit Mach Number\n"
    "- increase the Max. wall angle\n"
    "- increase the Resolution\n";

const std::string kNoData = "No efficiency data available. Please use either method TIC or TOP.\n";

std::vector<std::string> lines_of(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
}

// The line of `text` that starts with `start`, or "" when there is none.
std::string line_starting(const std::string& text, const std::string& start)
{
    for (const std::string& l : lines_of(text))
        if (l.rfind(start, 0) == 0) return l;
    return {};
}

// The force printed on the ledger line that starts with `start`, in tenths of a newton: the
// last digit shown, as a whole number.
long long tenths_on(const std::string& text, const std::string& start)
{
    const std::string l = line_starting(text, start);
    const std::size_t colon = l.find(':'), unit = l.find(" N", colon);
    EXPECT_TRUE(colon != std::string::npos && unit != std::string::npos) << start << " in\n" << text;
    if (colon == std::string::npos || unit == std::string::npos) return 0;
    return std::llround(std::stod(l.substr(colon + 1, unit - colon - 1)) * 10.0);
}

// Characters on screen of a UTF-8 line.
std::size_t width(const std::string& line)
{
    std::size_t n = 0;
    for (const char c : line) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}

// The rows of the coefficient table: everything after its rule.
std::vector<std::string> table_rows(const std::string& text)
{
    const std::vector<std::string> lines = lines_of(text);
    std::size_t i = 0;
    while (i < lines.size() && lines[i] != "THRUST COEFFICIENT AND SPECIFIC IMPULSE") ++i;
    return {lines.begin() + static_cast<std::ptrdiff_t>(std::min(i + 2, lines.size())), lines.end()};
}

TEST(EfficiencyReport, Layout)
{
    EXPECT_EQ(performance_report(tic_record(), false, false), kTicReport);
    EXPECT_EQ(performance_report(top_record(), true, true), kTopReportWithBoundaryLayer);
    EXPECT_EQ(top_error_text(Record{{"Error_no_exit_point", true}}), kTopError);
    // The evaluation's reason, where it gives one, follows the first line.
    const std::string with_reason =
        top_error_text(Record{{"Error_no_exit_point", true}, {"failure_reason", "The net folds."}});
    EXPECT_EQ(with_reason,
              "ERROR: No valid exit point found for TOP method. Efficiency evaluation cannot be "
              "completed.\nReason: The net folds.\n" +
                  kTopError.substr(kTopError.find("TIP")));
}

TEST(EfficiencyReport, TheThrustLedgerAddsUpToTheLastDigitShown)
{
    // Totals that round awkwardly: the printed losses are the differences of the printed
    // totals, and each printed number lies within half a unit of its last digit of the record's.
    const struct {
        const char* what;
        double one_d, massflow_deficit, thrust, net;
    } cases[] = {
        {"rounded difference differs", 2600.049, 20.051, 2499.951, 2487.451},
        {"the default nozzle's size", 6700000.04, 53000.35, 6603106.41, 6602294.06},
        {"design flow above the choked one", 6700000.04, -1234.56, 6603106.46, 6603000.04},
        {"negative thrust", 2600.049, 20.051, -1500.04, -1512.55},
        {"halves", 1000.25, 10.15, 900.05, 899.95},
    };
    for (const auto& c : cases) {
        for (const bool boundary_layer : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.what << (boundary_layer ? ", with boundary layer" : ""));
            Record r = tic_record();
            r.set("Thrust_1D", c.one_d);
            r.set("F_massflow", c.massflow_deficit);
            r.set("Thrust", c.thrust);
            r.set("net_Thrust", c.net);
            const std::string text = performance_report(r, false, boundary_layer);

            const long long one_d = tenths_on(text, "1-D ideal thrust");
            const long long massflow = tenths_on(text, "- mass flow below");
            const long long shape = tenths_on(text, "- divergence, non-uniformity");
            const long long thrust = tenths_on(text, "= exit-plane");
            EXPECT_EQ(one_d - massflow - shape, thrust) << text;
            EXPECT_LE(std::abs(one_d - c.one_d * 10), 0.5 + 1e-6);
            EXPECT_LE(std::abs(massflow - c.massflow_deficit * 10), 0.5 + 1e-6);
            EXPECT_LE(std::abs(thrust - c.thrust * 10), 0.5 + 1e-6);
            EXPECT_LE(std::abs(shape - (c.one_d - c.massflow_deficit - c.thrust) * 10), 1.5 + 1e-6);
            if (boundary_layer) {
                const long long net = tenths_on(text, "= net thrust");
                EXPECT_EQ(thrust - tenths_on(text, "- friction (laminar)"), net) << text;
                EXPECT_LE(std::abs(net - c.net * 10), 0.5 + 1e-6);
            }
        }
    }
}

TEST(EfficiencyReport, BoundaryLayerValuesOnlyWhenIncluded)
{
    // Without the boundary layer its entries are not read: a record without them is reported.
    const Record full = tic_record();
    Record r;
    for (const auto& [name, value] : full.entries())
        if (name.rfind("net_", 0) != 0 && name != "F_b") r.set(name, value);
    const std::string text = performance_report(r, false, false);
    EXPECT_NE(text.find("\nFriction: not included (no boundary layer).\n"), std::string::npos);
    for (const char* absent : {"net thrust", "\nnet ", "displaced", "friction loss ("})
        EXPECT_EQ(text.find(absent), std::string::npos) << absent;
    // With it they are.
    EXPECT_THROW((void)performance_report(r, false, true), std::out_of_range);
}

TEST(EfficiencyReport, DiscretisationErrorsFollowTheirValues)
{
    // Each estimate with the decimals of its value, between the value and the unit; the
    // magnitude of a negative estimate. Values of tic_record(): length 123.4567 mm, expansion
    // ratio 25.12345, Cf 1.7654321.
    const struct {
        const char* what;
        std::vector<std::pair<const char*, double>> errors;
        std::vector<std::pair<const char*, const char*>> lines;  // line start, text the line holds
    } cases[] = {
        {"all three",
         {{"nozzle_length_error", 2.0714}, {"ExpansionRatio_error", 0.0421}, {"Cf_error", 0.000123}},
         {{"Nozzle length: ", "Nozzle length: 123.457 \xc2\xb1 2.071 mm"},
          {"Expansion ratio: ", "Expansion ratio: 25.123 \xc2\xb1 0.042"},
          {"exit plane ", " 1.76543 \xc2\xb1 0.00012 "}}},
        {"one, negative", {{"Cf_error", -0.000123}}, {{"exit plane ", " 1.76543 \xc2\xb1 0.00012 "}}},
        {"not finite",
         {{"nozzle_length_error", std::numeric_limits<double>::quiet_NaN()}},
         {{"Nozzle length: ", "Nozzle length: 123.457 \xc2\xb1 n/a mm"}}},
    };
    for (const auto& c : cases) {
        for (const bool top : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.what << (top ? ", TOP" : ", TIC"));
            Record r = top ? top_record() : tic_record();
            for (const auto& [key, error] : c.errors) r.set(key, error);
            const std::string text = performance_report(r, top, true);
            for (const auto& [start, holds] : c.lines)
                EXPECT_NE(line_starting(text, start).find(holds), std::string::npos) << start << "\n" << text;
            // The table's columns stay aligned: every row as wide as its head.
            const std::vector<std::string> rows = table_rows(text);
            ASSERT_EQ(rows.size(), 7u);
            for (const std::string& row : rows) EXPECT_EQ(width(row), width(rows[0])) << row;
        }
    }

    // A value that is not finite reads "n/a" alone, whatever its estimate.
    Record r = tic_record();
    r.set("Cf", std::numeric_limits<double>::quiet_NaN());
    r.set("Cf_error", 0.000123);
    const std::string row = line_starting(performance_report(r, false, false), "exit plane ");
    EXPECT_NE(row.find(" n/a "), std::string::npos) << row;
    EXPECT_EQ(row.find("\xc2\xb1"), std::string::npos) << row;
}

TEST(EfficiencyReport, NegativeThrustIsExplainedOnALineOfItsOwn)
{
    // Only an exit-plane thrust below zero gets the note, right after its pressure term.
    const struct {
        double thrust;
        const char* shown;
        bool explained;
    } cases[] = {
        {-1500.0, "-1500.0 N", true}, {-0.004, "-0.0 N", true},  // negative, though it rounds to zero
        {0.0, "0.0 N", false},        {-0.0, "-0.0 N", false},   // zero with a sign bit is no thrust either way
        {2500.0, "2500.0 N", false},
    };
    const std::string note = "Negative thrust: the nozzle is strongly overexpanded.";
    for (const auto& c : cases) {
        for (const bool top : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.thrust << (top ? " TOP" : " TIC"));
            Record r = top ? top_record() : tic_record();
            r.set("Thrust", c.thrust);
            const std::vector<std::string> lines = lines_of(performance_report(r, top, true));
            std::size_t at = 0;
            while (at < lines.size() && lines[at].rfind("= exit-plane", 0) != 0) ++at;
            ASSERT_LT(at + 2, lines.size());
            EXPECT_EQ(lines[at].substr(lines[at].size() - std::string(c.shown).size()), c.shown) << lines[at];
            EXPECT_EQ(lines[at + 1].rfind("  of which pressure term:", 0), 0u);
            EXPECT_EQ(lines[at + 2] == note, c.explained) << lines[at + 2];
            EXPECT_EQ(std::count(lines.begin(), lines.end(), note), c.explained ? 1 : 0);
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
    const Provenance provenance{"0.1", "1a2b3c4d5e6f", std::string(64, 'e')};
    struct Case {
        const char* what;
        const Record* record;
        bool ideal, tic, top, boundary_layer;
        std::string text;
        bool exportable;
    };
    const Case cases[] = {
        {"TIC", &tic, false, true, false, false, kTicReport, true},
        {"TIC with boundary layer", &tic, false, true, false, true, performance_report(tic, false, true), true},
        {"TOP", &top, false, false, true, false, performance_report(top, true, false), true},
        {"TOP with boundary layer", &top, false, false, true, true, kTopReportWithBoundaryLayer, true},
        {"both", &top, false, true, true, true,
         performance_report(top, false, true) + "\n" + kTopReportWithBoundaryLayer, true},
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
        // Every text ends with exactly one line break.
        ASSERT_GE(report.text.size(), 2u) << c.what;
        EXPECT_EQ(report.text.back(), '\n') << c.what;
        EXPECT_NE(report.text[report.text.size() - 2], '\n') << c.what;
        // With a provenance a report for export ends with its line, a paragraph of its own.
        const EfficiencyReport traced =
            efficiency_report(c.record, c.ideal, c.tic, c.top, c.boundary_layer, provenance);
        EXPECT_EQ(traced.text, c.exportable ? c.text + "\n" + provenance_line(provenance) + "\n" : c.text) << c.what;
        EXPECT_EQ(traced.exportable, c.exportable) << c.what;
    }
    // With neither method requested there is nothing to report, nor to trace.
    EXPECT_EQ(efficiency_report(&tic, false, false, false, true).text, "");
    EXPECT_EQ(efficiency_report(&tic, false, false, false, true, provenance).text, "");
}

TEST(EfficiencyReport, NumbersThatAreNotFiniteReadNotAvailable)
{
    constexpr double kInf = std::numeric_limits<double>::infinity();
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

    // A 1-D reference of 0 leaves the percentages undefined; a thrust that is not a number
    // leaves the losses formed from it undefined too.
    Record r = tic_record();
    r.set("Thrust_1D", 0.0);
    r.set("Thrust", kNaN);
    r.set("Isp", kInf);
    r.set("Cf", kNaN);
    r.set("net_Cf", -kInf);
    const std::string text = efficiency_report(&r, false, true, false, true).text;

    const std::vector<std::pair<const char*, const char*>> expected = {
        {"1-D ideal thrust", " 0.0 N"},
        {"- mass flow below", " 20.1 N  (n/a)"},
        {"- divergence, non-uniformity", " n/a  (n/a)"},
        {"= exit-plane", " n/a"},
        {"- friction (laminar)", " n/a  (n/a)"},
        {"exit plane ", " n/a "},
        {"net ", " n/a "},
    };
    for (const auto& [start, holds] : expected)
        EXPECT_NE(line_starting(text, start).find(holds), std::string::npos) << start << "\n" << text;
    const std::vector<std::string> rows = table_rows(text);
    ASSERT_EQ(rows.size(), 7u);
    EXPECT_NE(rows[4].find(" n/a "), std::string::npos) << rows[4];  // the exit plane's Isp
    EXPECT_EQ(text.find("inf"), std::string::npos);
    EXPECT_EQ(text.find("nan"), std::string::npos);
}

TEST(EfficiencyReport, MissingEntryIsNamed)
{
    // A record from before the 1-D reference, or without a value the report shows.
    const Record full = tic_record();
    for (const std::string missing : {"Cf", "Thrust_1D", "c_star"}) {
        Record r;
        for (const auto& [name, value] : full.entries())
            if (name != missing) r.set(name, value);
        try {
            (void)performance_report(r, false, false);
            ADD_FAILURE() << "nothing was thrown without " << missing;
        } catch (const std::out_of_range& e) {
            EXPECT_NE(std::string(e.what()).find("'" + missing + "'"), std::string::npos) << e.what();
        }
    }
}

}  // namespace
}  // namespace vantorel
