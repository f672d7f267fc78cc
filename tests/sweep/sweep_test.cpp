// Trade studies: axes, design order and shards, the rows against direct evaluations, failed
// designs, the propellant's gas per design, the files and their merge, threads and progress.

#include "sweep/sweep.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "core/build_info.h"
#include "core/console.h"
#include "core/errors.h"
#include "io/atomic_file.h"
#include "io/design_from_store.h"
#include "io/parameters.h"
#include "io/propellants.h"
#include "io/set_option.h"
#include "optimization/optimization.h"
#include "performance/cf_main.h"
#include "test_support.h"

namespace vantorel {
namespace {

using test::throws_with;

// Numbers equal, NaN equal to NaN: a row read back holds exactly what was written.
bool same_number(double a, double b) { return (std::isnan(a) && std::isnan(b)) || a == b; }

// A coarse net keeps the studies quick; every comparison below is against the same net.
SweepStudy coarse_study(std::vector<std::string> axes, SweepMethod method = SweepMethod::TIC)
{
    SweepStudy study;
    study.base = {{"n_lines", Value(12)}};
    study.method = method;
    for (const std::string& text : axes) study.axes.push_back(parse_sweep_axis(text));
    return study;
}

SweepTable table_of(const SweepStudy& study, const std::vector<SweepRow>& rows)
{
    SweepTable table{sweep_comment(study), {}, rows};
    for (const SweepAxis& axis : study.axes) table.axis_keys.push_back(axis.key);
    return table;
}

TEST(SweepAxis, ReadsRangesAndLists)
{
    struct Case {
        const char* text;
        const char* key;
        std::vector<double> values;
    };
    const Case cases[] = {
        {"Mach_exit=3:5:5", "Mach_exit", {3.0, 3.5, 4.0, 4.5, 5.0}},
        {"max_length_percent=100:50:3", "max_length_percent", {100.0, 75.0, 50.0}},  // descending
        {"CC_P=7e6:7e6:1", "CC_P", {7e6}},                                           // one value
        {"propellant_OF=2.0,2.6,3.2", "propellant_OF", {2.0, 2.6, 3.2}},
        {"n_lines=20", "n_lines", {20.0}},
        {"epsilon=10,20", "epsilon", {10.0, 20.0}},  // boolean default, numeric range
        {"Env_P=-0.0,1e-05", "Env_P", {-0.0, 1e-05}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const SweepAxis axis = parse_sweep_axis(c.text);
        EXPECT_EQ(axis.key, c.key);
        EXPECT_EQ(axis.values, c.values);
    }
}

TEST(SweepAxis, RefusesWhatIsNoAxis)
{
    struct Case {
        const char* text;
        const char* fragment;
    };
    const Case cases[] = {
        {"Mach_exit", "expected KEY=FROM:TO:COUNT"},
        {"=1,2", "expected KEY=FROM:TO:COUNT"},
        {"Mach=3:5:3", "Mach is not a parameter"},
        {"TIC=0,1", "TIC is not a numeric parameter"},                // a switch
        {"propellant=1,2", "propellant is not a numeric parameter"},  // text
        {"Mach_exit=", "no values"},
        {"Mach_exit=3:5", "expected KEY=FROM:TO:COUNT"},
        {"Mach_exit=3:5:0", "COUNT \"0\""},
        {"Mach_exit=3:5:2.5", "COUNT \"2.5\""},
        {"Mach_exit=3:5:-1", "COUNT \"-1\""},
        {"Mach_exit=3:5:1", "FROM and TO must be equal"},
        {"Mach_exit=3:nan:4", "\"nan\" is not a finite number"},
        {"Mach_exit=3,,4", "\"\" is not a finite number"},
        {"Mach_exit=3,1e999", "\"1e999\" is not a finite number"},
        {"Mach_exit=1:2:3:4", "expected KEY=FROM:TO:COUNT"},
        {"Mach_exit=3:5:9999999", "from 1 to 1000000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_TRUE(throws_with<UsageError>([&] { parse_sweep_axis(c.text); }, c.fragment));
    }
}

TEST(SweepStudy, LastAxisVariesFastest)
{
    const SweepStudy study = coarse_study({"Mach_exit=3,4", "max_length_percent=50,75,100", "CC_P=1e6,2e6"});
    ASSERT_EQ(study.design_count(), 12u);
    EXPECT_EQ(study.values_of(0), (std::vector<double>{3, 50, 1e6}));
    EXPECT_EQ(study.values_of(1), (std::vector<double>{3, 50, 2e6}));
    EXPECT_EQ(study.values_of(2), (std::vector<double>{3, 75, 1e6}));
    EXPECT_EQ(study.values_of(6), (std::vector<double>{4, 50, 1e6}));
    EXPECT_EQ(study.values_of(11), (std::vector<double>{4, 100, 2e6}));
    EXPECT_EQ(SweepStudy{}.design_count(), 1u);
}

TEST(SweepShard, EveryDesignInExactlyOneShard)
{
    for (int count : {1, 2, 3, 7}) {
        std::vector<int> holders(23, 0);
        for (int index = 1; index <= count; ++index) {
            const SweepShard shard = parse_sweep_shard(std::to_string(index) + "/" + std::to_string(count));
            for (std::size_t d = 0; d < holders.size(); ++d) holders[d] += shard.holds(d) ? 1 : 0;
        }
        for (std::size_t d = 0; d < holders.size(); ++d) EXPECT_EQ(holders[d], 1) << "design " << d << " of /" << count;
    }
    for (const char* bad : {"0/3", "4/3", "1/0", "1", "1/2/3", "a/3", "1/3x", "-1/3", ""})
        EXPECT_TRUE(throws_with<UsageError>([&] { parse_sweep_shard(bad); }, "expected I/N")) << bad;
}

// A null wall angle of the parabola ("from the angle table") is part of the design a study starts
// from: its rows are the direct evaluations of that design, not of the default angle's.
TEST(RunSweep, ANullWallAngleOfTheBaseStaysNull)
{
    Parameters store;  // the default net: a coarse one misses the mass flow of this wall
    store.set("theta_max_deg", Value());
    SweepStudy study;
    study.base = sweep_base_of(store);
    study.method = SweepMethod::TOP;
    study.axes.push_back(parse_sweep_axis("Mach_exit=3.5"));
    const std::vector<SweepRow> rows = run_sweep(study);
    ASSERT_EQ(rows.size(), 1u);
    ASSERT_FALSE(rows[0].failed()) << rows[0].error;

    store.set("Mach_exit", 3.5);
    const ThreadConsoleRedirect quiet([](std::string_view) {});
    const PerformanceEvaluation table = evaluate_TOP(design_from_store(store), std::nullopt, false);
    store.set("theta_max_deg", 33.0);
    const PerformanceEvaluation by_default = evaluate_TOP(design_from_store(store), std::nullopt, false);
    ASSERT_NE(table.result.Cf, by_default.result.Cf);  // the two designs differ
    EXPECT_EQ(rows[0].Cf, table.result.Cf);
}

TEST(RunSweep, TicRowsAreTheDirectEvaluations)
{
    const SweepStudy study = coarse_study({"Mach_exit=3:4:3", "max_length_percent=60,80,100"});
    const std::vector<SweepRow> rows = run_sweep(study);
    ASSERT_EQ(rows.size(), 9u);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const SweepRow& row = rows[i];
        SCOPED_TRACE("design " + std::to_string(i));
        ASSERT_FALSE(row.failed()) << row.error;
        EXPECT_EQ(row.index, i);
        EXPECT_EQ(row.varied, study.values_of(i));

        Parameters store;
        store.set("n_lines", 12);
        store.set("Mach_exit", row.varied[0]);
        store.set("max_length_percent", row.varied[1]);
        const ThreadConsoleRedirect quiet([](std::string_view) {});
        const PerformanceEvaluation ev = evaluate_TIC(design_from_store(store), std::nullopt, false);
        const Performance& r = ev.result;
        EXPECT_EQ(row.Cf, r.Cf);
        EXPECT_EQ(row.Isp_s, r.Isp);
        EXPECT_EQ(row.Cf_vac, r.Cf_vac);
        EXPECT_EQ(row.Isp_vac_s, r.Isp_vac);
        EXPECT_EQ(row.expansion_ratio, r.ExpansionRatio);
        EXPECT_EQ(row.length_mm, r.nozzle_length);
        EXPECT_EQ(row.divergence_loss_percent, r.divergence_loss_percent);
        EXPECT_EQ(row.friction_loss_percent, 0.0);
        // The lip is the wall's widest point, and its radius gives the expansion ratio.
        EXPECT_EQ(row.exit_radius_mm, r.y_wall.back());
        const double r_t = store.get_real("rad_throat");
        EXPECT_TRUE(test::close(row.expansion_ratio, std::pow(row.exit_radius_mm / r_t, 2), 1e-9));
        // The full-length ideal wall ends axial; a truncated one still opens.
        if (row.varied[1] == 100.0)
            EXPECT_LT(std::abs(row.exit_wall_angle_deg), 1.0);
        else
            EXPECT_GT(row.exit_wall_angle_deg, 1.0);
    }
    // Longer walls at one exit Mach number expand further and lose less to divergence.
    EXPECT_LT(rows[0].divergence_loss_percent, 100.0);
    EXPECT_LT(rows[0].expansion_ratio, rows[2].expansion_ratio);
    EXPECT_GT(rows[0].divergence_loss_percent, rows[2].divergence_loss_percent);
}

TEST(RunSweep, IdealIsTheTicAtFullLengthAndFrictionCostsThrust)
{
    SweepStudy ideal = coarse_study({"Mach_exit=3,4"}, SweepMethod::Ideal);
    ideal.base.emplace_back("max_length_percent", Value(30));  // the ideal contour ignores it
    SweepStudy full = coarse_study({"Mach_exit=3,4", "max_length_percent=100"});
    const std::vector<SweepRow> a = run_sweep(ideal), b = run_sweep(full);
    ASSERT_EQ(a.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        ASSERT_FALSE(a[i].failed()) << a[i].error;
        EXPECT_EQ(a[i].Cf, b[i].Cf);
        EXPECT_EQ(a[i].length_mm, b[i].length_mm);
    }

    ideal.boundary_layer = true;
    const std::vector<SweepRow> rough = run_sweep(ideal);
    for (std::size_t i = 0; i < 2; ++i) {
        ASSERT_FALSE(rough[i].failed()) << rough[i].error;
        EXPECT_LT(rough[i].Cf, a[i].Cf);
        EXPECT_GT(rough[i].friction_loss_percent, 0.0);
        // A share of the vacuum thrust, where the ambient pressure cannot make it change sign.
        EXPECT_TRUE(
            test::close(rough[i].friction_loss_percent, 100.0 * (1.0 - rough[i].Isp_vac_s / a[i].Isp_vac_s), 1e-9));
    }
    // Over-expanded at sea level (the ideal contour to exit Mach 4 from a 1 MPa chamber): the
    // ambient thrust is negative, the friction loss still a small positive share.
    SweepStudy low = coarse_study({"Mach_exit=4"}, SweepMethod::Ideal);
    low.base.emplace_back("CC_P", Value(1.0e6));
    low.boundary_layer = true;
    const std::vector<SweepRow> over = run_sweep(low);
    ASSERT_FALSE(over[0].failed()) << over[0].error;
    EXPECT_LT(over[0].Cf, 0.0);
    EXPECT_GT(over[0].friction_loss_percent, 0.0);
    EXPECT_LT(over[0].friction_loss_percent, 5.0);
}

TEST(RunSweep, AFailedDesignIsARowAndTheOthersRun)
{
    // Mach 25 lies above the accepted range; n_lines 1 below it.
    const SweepStudy study = coarse_study({"Mach_exit=3,25,4", "n_lines=12,1"});
    const std::vector<SweepRow> rows = run_sweep(study);
    ASSERT_EQ(rows.size(), 6u);
    for (const SweepRow& row : rows) {
        const bool bad = row.varied[0] == 25.0 || row.varied[1] == 1.0;
        EXPECT_EQ(row.failed(), bad) << row.index << ": " << row.error;
        if (bad) {
            EXPECT_TRUE(std::isnan(row.Cf));
            EXPECT_FALSE(row.summerfield_ok);
            EXPECT_EQ(row.error.find('\n'), std::string::npos);
        }
    }
    EXPECT_NE(rows[2].error.find("Mach_exit = 25.0"), std::string::npos) << rows[2].error;
    EXPECT_NE(rows[1].error.find("n_lines = 1"), std::string::npos) << rows[1].error;
}

TEST(RunSweep, ShardsOfATopStudyHoldTheirDesignsWithFailureForms)
{
    // At Mach 3 the coarse net of these parabolas loses mass flow (the failure form); an exit
    // angle equal to theta_max_deg (33) is refused input. Both are rows, not stops.
    const SweepStudy study = coarse_study({"Mach_exit=3,4", "theta_exit_deg=5,33,8"}, SweepMethod::TOP);
    const std::vector<SweepRow> second = run_sweep(study, parse_sweep_shard("2/2"));
    ASSERT_EQ(second.size(), 3u);
    EXPECT_EQ(second[0].index, 1u);
    EXPECT_NE(second[0].error.find("Invalid parameter theta_exit_deg = 33.0"), std::string::npos) << second[0].error;
    for (const SweepRow* row : {&second[1], &second[2]}) {
        EXPECT_FALSE(row->failed()) << row->error;
        EXPECT_EQ(row->varied[0], 4.0);
    }
    const std::vector<SweepRow> first = run_sweep(study, parse_sweep_shard("1/2"));
    ASSERT_EQ(first.size(), 3u);
    EXPECT_EQ(first[1].index, 2u);
    for (const SweepRow* row : {&first[0], &first[1]}) {
        EXPECT_NE(row->error.find("The mass flow through the exit plane"), std::string::npos) << row->error;
        EXPECT_TRUE(std::isnan(row->Isp_vac_s));
    }
}

TEST(RunSweep, TheMixtureRatioChangesTheGas)
{
    SweepStudy study = coarse_study({"propellant_OF=2.0,2.6,3.2"});
    study.base.emplace_back("CC_P", Value(7e6));
    study.base.emplace_back("propellant", Value("LOX/RP-1"));
    study.base.emplace_back("propellant_OF", Value(2.6));
    study.base.emplace_back("Mach_exit", Value(3.5));
    study.base.emplace_back("max_length_percent", Value(80));
    const std::vector<SweepRow> rows = run_sweep(study);
    ASSERT_EQ(rows.size(), 3u);
    std::set<double> isp;
    for (const SweepRow& row : rows) {
        ASSERT_FALSE(row.failed()) << row.error;
        isp.insert(row.Isp_vac_s);
        // The same design with the gas keys filled by hand from the table.
        Parameters store;
        store.set("n_lines", 12);
        store.set("Mach_exit", 3.5);
        store.set("max_length_percent", 80);
        const ChamberState state = propellant_table().state("LOX/RP-1", 7e6, row.varied[0]);
        for (const auto& [key, value] : gas_keys_of(state, 7e6, GammaModel::EquilibriumThroat))
            store.set(key, Value(value));
        const ThreadConsoleRedirect quiet([](std::string_view) {});
        const Performance r = evaluate_TIC(design_from_store(store), std::nullopt, false).result;
        EXPECT_EQ(row.Isp_vac_s, r.Isp_vac);
    }
    EXPECT_EQ(isp.size(), 3u);
    // A gas key the propellant fills cannot be varied beside it.
    SweepStudy over_gamma = study;
    over_gamma.axes = {parse_sweep_axis("gamma=1.2,1.3")};
    EXPECT_TRUE(throws_with<UsageError>([&] { run_sweep(over_gamma); }, "the propellant LOX/RP-1 fills gamma"));
    // Without a propellant the O/F is read by nothing: a study over it would repeat one design.
    const SweepStudy without = coarse_study({"propellant_OF=2.0,2.6"});
    EXPECT_TRUE(throws_with<UsageError>([&] { run_sweep(without); }, "no propellant is chosen"));
}

TEST(RunSweep, ThreadCountDoesNotChangeTheFile)
{
    const SweepStudy study = coarse_study({"Mach_exit=3:4.5:4", "max_length_percent=50,90"});
    set_optimization_threads(1);
    const std::string one = sweep_csv_text(table_of(study, run_sweep(study)));
    set_optimization_threads(2);
    const std::string two = sweep_csv_text(table_of(study, run_sweep(study)));
    set_optimization_threads(0);
    EXPECT_EQ(one, two);
}

TEST(RunSweep, ProgressGrowsToTheTotalAndCanStopTheRun)
{
    const SweepStudy study = coarse_study({"Mach_exit=3:4.5:4", "max_length_percent=50,90"});
    std::vector<std::size_t> seen;
    const auto rows = run_sweep(study, {}, [&](std::size_t done, std::size_t total) {
        EXPECT_EQ(total, 8u);
        seen.push_back(done);
        return true;
    });
    ASSERT_EQ(rows.size(), 8u);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back(), 8u);
    for (std::size_t k = 1; k < seen.size(); ++k) EXPECT_GT(seen[k], seen[k - 1]);

    // Stopped at the first report, a one-thread run returns the designs done, in order.
    set_optimization_threads(1);
    const auto stopped = run_sweep(study, {}, [](std::size_t, std::size_t) { return false; });
    set_optimization_threads(0);
    ASSERT_FALSE(stopped.empty());
    EXPECT_LT(stopped.size(), 8u);
    for (std::size_t k = 0; k < stopped.size(); ++k) EXPECT_EQ(stopped[k].index, k);
}

// A table with every kind of field: numbers, NaN, verdicts, and errors that need quoting.
SweepTable awkward_table()
{
    SweepTable t;
    t.comment = "Vantorel sweep of 4 designs: method TIC, boundary layer off, axes Mach_exit 3.0 to 4.0 in 4 values";
    t.axis_keys = {"Mach_exit"};
    SweepRow good;
    good.index = 0;
    good.varied = {3.0};
    good.expansion_ratio = 4.2345678901234567;
    good.length_mm = 1e-05;
    good.exit_radius_mm = 1e+16;
    good.exit_wall_angle_deg = -0.0;
    good.Cf = 1.6;
    good.Isp_s = 300.0;
    good.Cf_vac = 1.8;
    good.Isp_vac_s = 0.1 + 0.2;
    good.divergence_loss_percent = 1.5;
    good.friction_loss_percent = 0.0;
    good.summerfield_ok = true;
    SweepRow quoted;
    quoted.index = 3;
    quoted.varied = {4.0};
    quoted.error = "Invalid parameter theta = \"x\": a, b";
    SweepRow plain;
    plain.index = 1;
    plain.varied = {3.3333333333333335};
    plain.error = "no exit point";
    plain.envelope_ok = true;
    t.rows = {good, quoted, plain};
    return t;
}

TEST(SweepFiles, CsvReadsBackExactly)
{
    const SweepTable t = awkward_table();
    const std::string text = sweep_csv_text(t);
    EXPECT_EQ(text.substr(0, text.find('\n', text.find('\n') + 1) + 1),
              "# " + t.comment +
                  "\nindex,Mach_exit,expansion_ratio,length_mm,exit_radius_mm,exit_wall_angle_deg,Cf,Isp_s,Cf_vac,"
                  "Isp_vac_s,divergence_loss_percent,friction_loss_percent,summerfield_ok,envelope_ok,error\n");
    EXPECT_NE(text.find("\n3,4.0,,,,,,,,,,,0,0,\"Invalid parameter theta = \"\"x\"\": a, b\"\n"), std::string::npos)
        << text;
    const SweepTable back = read_sweep_csv(text);
    EXPECT_EQ(back.comment, t.comment);
    EXPECT_EQ(back.axis_keys, t.axis_keys);
    ASSERT_EQ(back.rows.size(), t.rows.size());
    for (std::size_t i = 0; i < t.rows.size(); ++i) {
        for (const std::string& column : sweep_result_columns())
            EXPECT_TRUE(same_number(sweep_value(back, back.rows[i], column), sweep_value(t, t.rows[i], column)))
                << "row " << i << " " << column;
        EXPECT_EQ(back.rows[i].error, t.rows[i].error);
        EXPECT_EQ(back.rows[i].index, t.rows[i].index);
        EXPECT_EQ(back.rows[i].varied, t.rows[i].varied);
    }
    EXPECT_TRUE(std::signbit(back.rows[0].exit_wall_angle_deg));
    EXPECT_EQ(sweep_csv_text(back), text);
}

TEST(SweepFiles, ReadingNamesTheLineOfAFault)
{
    const std::string good = sweep_csv_text(awkward_table());
    const std::string header = good.substr(0, good.find('\n', good.find('\n') + 1) + 1);
    struct Case {
        std::string text;
        const char* fragment;
    };
    const Case cases[] = {
        {"index,Mach_exit\n", "line 1: a sweep file starts with"},
        {"# c\n", "line 2: the header is missing"},
        {"# c\nindex,Mach_exit,Cf,error\n", "line 2: the header is not"},
        {header + "0,3.0,1,1,1,1,1,1,1,1,1,1,1,\n", "line 3: 14 fields where the header has 15"},
        {header + "x,3.0,1,1,1,1,1,1,1,1,1,1,1,1,\n", "line 3: index \"x\""},
        // Text of the file reaches a terminal escaped: no control sequence of it is sent.
        {header + "\x1b[2J,3.0,1,1,1,1,1,1,1,1,1,1,1,1,\n", "line 3: index \"\\x1b[2J\""},
        {header + "0,3.0,1,1,1,1,1,1,1,1,1,1,2,1,\n", "line 3: summerfield_ok \"2\" is not 0 or 1"},
        {header + "0,,1,1,1,1,1,1,1,1,1,1,1,1,\n", "line 3: Mach_exit has no value"},
        {header + "0,3.0,1,1,1,1,1,1,1x,1,1,1,1,1,\n", "line 3: Cf_vac \"1x\" is not a number"},
        {header + "0,3.0,1,1,1,1,1,1,1,1,1,1,1,1,\"open\n", "line 3: a quote is not closed"},
        {header + "0,3.0,1,1,1,1,1,1,1,1,1,1,1,1,x", "line 3: the file ends inside a line"},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(throws_with<FileError>([&] { read_sweep_csv(c.text); }, c.fragment)) << c.text;
}

TEST(SweepFiles, JsonLinesHoldTheCommentAxesAndRows)
{
    const std::string text = sweep_jsonl_text(awkward_table());
    const std::string first = text.substr(0, text.find('\n'));
    EXPECT_EQ(first,
              "{\"comment\":\"Vantorel sweep of 4 designs: method TIC, boundary layer off, axes Mach_exit 3.0 "
              "to 4.0 in 4 values\",\"axes\":[\"Mach_exit\"]}");
    EXPECT_NE(text.find("{\"index\":3,\"Mach_exit\":4.0,\"expansion_ratio\":null,"), std::string::npos) << text;
    EXPECT_NE(text.find("\"envelope_ok\":false,\"error\":\"Invalid parameter theta = \\\"x\\\": a, b\"}\n"),
              std::string::npos);
    EXPECT_NE(text.find("\"summerfield_ok\":true,\"envelope_ok\":false,\"error\":null}\n"), std::string::npos);
}

TEST(SweepFiles, ShardsMergeIntoTheWholeStudyByteForByte)
{
    const SweepStudy study = coarse_study({"Mach_exit=3:4:3", "max_length_percent=50,100"});
    const std::string whole = sweep_csv_text(table_of(study, run_sweep(study)));
    std::vector<SweepFile> parts;
    for (int i = 1; i <= 3; ++i) {
        const SweepShard shard = parse_sweep_shard(std::to_string(i) + "/3");
        parts.push_back(
            {"part" + std::to_string(i) + ".csv", sweep_csv_text(table_of(study, run_sweep(study, shard)))});
    }
    EXPECT_NE(parts[0].text, whole);
    // In any order of the files.
    EXPECT_EQ(merge_sweep_files({parts[2], parts[0], parts[1]}), whole);

    // A shard's file given twice in place of another: designs found twice.
    EXPECT_TRUE(throws_with<FileError>(
        [&] {
            merge_sweep_files({parts[0], parts[1], {"again.csv", parts[0].text}});
        },
        "design 0 is in both part1.csv and again.csv"));
    // The second shard's rows missing, its file empty or left out: its designs are named, by
    // shard (N is the step of the indices in the files given).
    const std::string empty_part = parts[1].text.substr(0, parts[1].text.find('\n', parts[1].text.find('\n') + 1) + 1);
    for (const std::vector<SweepFile>& given : {std::vector<SweepFile>{parts[0], {"empty.csv", empty_part}, parts[2]},
                                                std::vector<SweepFile>{parts[0], parts[2]}})
        EXPECT_TRUE(
            throws_with<FileError>([&] { merge_sweep_files(given); }, "rows of shard 2/3 missing (2 designs: 1, 4)"));
    // Shards of one design each do not tell the split: the design is named alone.
    std::vector<SweepFile> singles;
    for (int i = 1; i <= 5; ++i)
        singles.push_back(
            {"single" + std::to_string(i) + ".csv",
             sweep_csv_text(table_of(study, run_sweep(study, parse_sweep_shard(std::to_string(i) + "/6"))))});
    EXPECT_TRUE(throws_with<FileError>([&] { merge_sweep_files(singles); }, "designs missing (1 design: 5)"));
    // A shard of another study.
    SweepStudy other = study;
    other.method = SweepMethod::Ideal;
    const SweepFile stranger{"other.csv", sweep_csv_text(table_of(other, {}))};
    EXPECT_TRUE(throws_with<FileError>(
        [&] {
            merge_sweep_files({parts[0], parts[1], stranger});
        },
        "other.csv: its comment line differs from part1.csv's"));
    EXPECT_TRUE(throws_with<FileError>(
        [&] {
            merge_sweep_files({parts[0], {"broken.csv", "x"}});
        },
        "broken.csv: line 1"));
}

TEST(SweepFiles, ValueOfAnUnknownColumnIsRefused)
{
    const SweepTable t = awkward_table();
    EXPECT_EQ(sweep_value(t, t.rows[0], "Mach_exit"), 3.0);
    EXPECT_EQ(sweep_value(t, t.rows[0], "summerfield_ok"), 1.0);
    EXPECT_EQ(sweep_value(t, t.rows[0], "envelope_ok"), 0.0);
    EXPECT_TRUE(throws_with<UsageError>([&] { sweep_value(t, t.rows[0], "Cf_max"); }, "no column \"Cf_max\""));
}

TEST(SweepFiles, CommentNamesTheStudyAndItsDesignCount)
{
    SweepStudy study = coarse_study({"Mach_exit=3:5:21", "max_length_percent=50:100:11"}, SweepMethod::TOP);
    study.boundary_layer = true;
    const std::string comment = sweep_comment(study);
    const std::string described =
        "Vantorel sweep of 231 designs: method TOP, boundary layer on, axes Mach_exit 3.0 to 5.0 in 21 "
        "values; max_length_percent 50.0 to 100.0 in 11 values. ";
    ASSERT_TRUE(comment.starts_with(described)) << comment;
    EXPECT_EQ(design_count_of_comment(comment), 231u);
    EXPECT_EQ(design_count_of_comment("a sweep"), std::nullopt);

    // Then the provenance: the same study gives the same line, and any change of its input
    // (a base value, an axis's values, the method) another hash.
    const std::string provenance = comment.substr(described.size());
    EXPECT_TRUE(provenance.starts_with("Vantorel " + std::string(program_version()) + ", commit " +
                                       std::string(build_commit()) + ", input sha256 "))
        << provenance;
    EXPECT_EQ(sweep_comment(study), comment);
    const auto hash = [](const SweepStudy& s) { return sweep_comment(s).substr(sweep_comment(s).rfind(' ') + 1); };
    SweepStudy changed = study;
    changed.base.emplace_back("CC_P", Value(3.0e6));
    EXPECT_NE(hash(changed), hash(study)) << "a base value";
    changed = study;
    changed.axes[0].values[1] += 1e-9;  // the description (first and last values) stays the same
    EXPECT_NE(hash(changed), hash(study)) << "an axis value";
    changed = study;
    changed.method = SweepMethod::TIC;
    EXPECT_NE(hash(changed), hash(study)) << "the method";
}

}  // namespace
}  // namespace vantorel
