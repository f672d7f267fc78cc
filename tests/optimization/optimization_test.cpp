#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <thread>

#include "app/entries.h"
#include "core/console.h"
#include "figures/figure.h"
#include "io/design_from_store.h"
#include "io/result_records.h"
#include "optimization/optimization.h"
#include "performance/cf_main.h"
#include "test_support.h"

namespace vantorel {
namespace {

// Everything a search shows: its console lines, its progress calls, what its two figures
// hold at the end, and its record.
struct SearchRun {
    std::vector<std::string> lines;
    int callback_calls = 0;
    std::optional<Record> record;
    AxesSnapshot geometry, history;
};

// `during(call)` runs at every progress call, as the window's edits would.
SearchRun search(int threads, int cancel_at_call = -1, const std::function<void(int)>& during = {})
{
    set_optimization_threads(threads);
    SearchRun run;
    Figure fig;
    Axes* geom = fig.add_axes();
    Axes* cf = fig.add_axes();
    {
        ThreadConsoleRedirect capture([&](std::string_view l) { run.lines.emplace_back(l); });
        run.record = main_opt(geom, cf, [&] {
            ++run.callback_calls;
            if (during) during(run.callback_calls);
            return run.callback_calls != cancel_at_call;
        });
    }
    run.geometry = geom->snapshot();
    run.history = cf->snapshot();
    set_optimization_threads(0);
    return run;
}

void expect_identical(const SearchRun& a, const SearchRun& b)
{
    EXPECT_EQ(a.lines, b.lines);
    EXPECT_EQ(a.callback_calls, b.callback_calls);
    EXPECT_EQ(a.record, b.record);
    EXPECT_EQ(a.geometry.scatters.size(), b.geometry.scatters.size());
    ASSERT_EQ(a.history.lines.size(), b.history.lines.size());
    // Undefined values (a design whose flow broke down) count as equal.
    auto same = [](const std::vector<double>& p, const std::vector<double>& q) {
        if (p.size() != q.size()) return false;
        for (std::size_t i = 0; i < p.size(); ++i)
            if (!(p[i] == q[i] || (std::isnan(p[i]) && std::isnan(q[i])))) return false;
        return true;
    };
    for (std::size_t i = 0; i < a.history.lines.size(); ++i)
        EXPECT_TRUE(same(a.history.lines[i].y, b.history.lines[i].y));
    ASSERT_EQ(a.geometry.lines.size(), b.geometry.lines.size());
    for (std::size_t i = 0; i < a.geometry.lines.size(); ++i) EXPECT_EQ(a.geometry.lines[i].x, b.geometry.lines[i].x);
}

// The geometric envelope of the search settings, as the search applies it.
struct Envelope {
    const SearchSettings& s;
    bool exceeded_by(const Performance& r) const
    {
        if (!s.envelope_active) return false;
        return *std::max_element(r.x_wall.begin(), r.x_wall.end()) > s.envelope_max_length ||
               *std::max_element(r.y_wall.begin(), r.y_wall.end()) > s.envelope_max_width;
    }
};

std::size_t count(const std::vector<std::string>& lines, const std::string& line)
{
    return static_cast<std::size_t>(std::count(lines.begin(), lines.end(), line));
}

std::size_t count_starting(const std::vector<std::string>& lines, const std::string& start)
{
    return static_cast<std::size_t>(
        std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.starts_with(start); }));
}

// A small one-level TOP search with friction at a coarse net, in which some Mach 3 walls miss
// the throat's mass flow at the exit (their flows fail). The method switch is the caller's.
void set_small_top_search_with_friction()
{
    parameters().set("optimization_depth", 1);
    parameters().set("optimization_resolution", 2);
    parameters().set("include_blasius_boundary_layer", true);
    parameters().set("n_lines", 20);
    parameters().set("Mach_distribution_from", 3.0);
    parameters().set("Mach_distribution_to", 4.0);
}

class Search : public test::FreshStore {
protected:
    void SetUp() override
    {
        parameters().set("n_lines", 16);
        parameters().set("optimization_depth", 2);
        parameters().set("optimization_resolution", 3);
    }
};

TEST_F(Search, TicOnTwoThreadsIsTheOneThreadSearch)
{
    parameters().set("optimize_TIC", 1);
    // The envelope cuts some inner loops short: skipped designs must not show.
    parameters().set("opt_geometric_envelope_active", true);
    parameters().set("opt_geometric_envelope_max_length", 3000);
    const SearchRun one = search(1), two = search(2), three = search(3);
    expect_identical(one, two);
    expect_identical(one, three);

    ASSERT_TRUE(one.record);
    EXPECT_FALSE(one.record->is_null("Cf_max"));
    EXPECT_GT(count(one.lines, "design exceeds geometric envelope"), 0u);
    // Two progress calls per evaluated design; each evaluation prints its block.
    EXPECT_EQ(static_cast<std::size_t>(one.callback_calls), 2 * count(one.lines, "TIC Nozzle"));
    EXPECT_EQ(one.lines.front(), "starting optimization calculation TIC");
    EXPECT_EQ(one.lines.back(), "end of program");
}

TEST_F(Search, TopOnTwoThreadsIsTheOneThreadSearch)
{
    parameters().set("optimize_TOP", 1);
    set_small_top_search_with_friction();
    const SearchRun one = search(1), two = search(2);
    expect_identical(one, two);
    ASSERT_TRUE(one.record);
    EXPECT_EQ(one.record->sequence("Error_TOP_main").front(), 0.0);
    // Two callback calls after each evaluated design. At n 20 the Mach 3 walls of 35/2 and 35/8
    // degrees miss the throat's mass flow at the exit by 4.8 % and 8.0 %, the 45 degree walls
    // leave the nozzle, and the Mach 4 35/8 wall misses by 2.3 %: those have no valid flow and
    // are skipped with the rest of their exit-angle loop.
    EXPECT_EQ(static_cast<std::size_t>(one.callback_calls), 2 * count_starting(one.lines, "current theta_exit:"));
    EXPECT_GT(count(one.lines, "no exit point found for current design, skipping to next design"), 0u);
}

// The TIC search and then the TOP search in one run: the figures end showing the TOP search
// alone, as when it runs by itself (its history does not continue the TIC's).
TEST_F(Search, FiguresOfTheLastOfTwoSearchesAreItsOwn)
{
    set_small_top_search_with_friction();
    parameters().set("optimize_TOP", 1);
    const SearchRun top_alone = search(2);
    parameters().set("optimize_TIC", 1);
    const SearchRun both = search(2);
    EXPECT_EQ(both.lines.front(), "starting optimization calculation TIC");
    ASSERT_FALSE(top_alone.history.lines.empty());
    ASSERT_EQ(both.history.lines.size(), top_alone.history.lines.size());
    for (std::size_t i = 0; i < both.history.lines.size(); ++i) {
        EXPECT_EQ(both.history.lines[i].x, top_alone.history.lines[i].x);
        EXPECT_EQ(both.history.lines[i].y, top_alone.history.lines[i].y);
    }
    EXPECT_EQ(both.history.title, top_alone.history.title);
    ASSERT_EQ(both.geometry.lines.size(), top_alone.geometry.lines.size());
    EXPECT_EQ(both.geometry.lines[0].x, top_alone.geometry.lines[0].x);
}

class DefaultTopSearch : public test::FreshStore {
protected:
    void SetUp() override
    {
        test::FreshStore::SetUp();
        parameters().set("optimize_TIC", 0);
        parameters().set("optimize_TOP", 1);
    }
};

// The default TIC search ends on the last level's grid edge at a truncation of
// 98.16326530612245 %: the note gives it to six digits, not the seventeen of a round trip.
class DefaultTicSearch : public test::FreshStore {};

TEST_F(DefaultTicSearch, NoteGivesAGridValueToSixDigits)
{
    parameters().set("optimize_TIC", 1);
    const SearchRun run = search(2);
    ASSERT_TRUE(run.record);
    EXPECT_EQ(run.record->text("search_notes"),
              "The optimum of truncation (98.1633) lies on the edge of the last level's grid: a better design may "
              "lie beyond it.");
}

TEST_F(DefaultTopSearch, NotesWhereTheOptimumLiesAndReCentringReachesIt)
{
    // The default first-pass ranges (35-45 / 2-8 degrees) lie above the best wall angles: the
    // narrowing search creeps toward them one step per level and ends outside the ranges, and
    // says so, naming the variables.
    const SearchRun narrowing = search(2);
    ASSERT_TRUE(narrowing.record);
    const std::string notes = narrowing.record->text("search_notes");
    EXPECT_NE(notes.find("The optimum of theta_initial"), std::string::npos) << notes;
    EXPECT_NE(notes.find("lies outside its first-pass range 35.0 to 45.0"), std::string::npos) << notes;
    EXPECT_NE(notes.find("lies on the edge of the last level's grid"), std::string::npos) << notes;
    EXPECT_NE(std::find(narrowing.lines.begin(), narrowing.lines.end(), notes.substr(0, notes.find('\n'))),
              narrowing.lines.end());  // the console says it too

    // Re-centring on the grid's edge reaches, within 0.1 %, the best thrust coefficient of a
    // dense scan over wall angles 20-40 / 2-12 degrees at the exit Mach number it reports
    // (measured 1.69889 against 1.69895).
    parameters().set("opt_recentre_on_edge", true);
    const SearchRun recentred = search(2);
    ASSERT_TRUE(recentred.record);
    const double Cf = recentred.record->real("Cf_max"), M = recentred.record->real("Ma_max");
    EXPECT_GT(Cf, narrowing.record->real("Cf_max"));
    double dense = 0.0;
    {
        ThreadConsoleRedirect quiet([](std::string_view) {});
        for (double ti = 20.0; ti <= 40.0 + 1e-9; ti += 0.5)
            for (double te = 2.0; te <= 12.0 + 1e-9; te += 0.5) {
                const Record r = record_of(evaluate_TOP(test::stored_design(), TopPoint{M, ti, te}, false));
                if (r.has("Cf")) dense = std::max(dense, r.real("Cf"));
            }
    }
    EXPECT_GT(Cf, dense * (1 - 1e-3)) << Cf << " vs " << dense;
}

TEST_F(Search, ReCentringGivesTheSameSearchOnAnyNumberOfThreads)
{
    parameters().set("optimize_TOP", 1);
    parameters().set("opt_recentre_on_edge", true);
    parameters().set("n_lines", 20);
    const SearchRun one = search(1), two = search(2);
    expect_identical(one, two);
    EXPECT_GT(std::count_if(one.lines.begin(), one.lines.end(),
                            [](const std::string& l) { return l.starts_with("optimum of "); }),
              0);
}

TEST_F(Search, CancelStopsAtTheSameDesignOnAnyNumberOfThreadsAndGivesTheBestSoFar)
{
    parameters().set("optimize_TIC", 1);
    // The second call of the third design says stop: two designs were evaluated, Mach 2.0
    // (the first of the grid 2.0, 4.5, 7.0) at truncations 10 and 55 %.
    const SearchRun one = search(1, 6), two = search(2, 6);
    expect_identical(one, two);
    EXPECT_EQ(count(one.lines, "TIC Nozzle"), 2u);
    EXPECT_EQ(one.lines.back(), "end of program");
    ASSERT_TRUE(one.record.has_value());
    EXPECT_TRUE(one.record->boolean("cancelled"));
    EXPECT_EQ(one.record->integer("designs_taken"), 2);
    EXPECT_EQ(one.record->integer("designs_planned"), 2 * 3 * 3);  // depth 2, resolution 3

    double best_Cf = 0.0, best_truncation = 0.0;
    {
        ThreadConsoleRedirect quiet([](std::string_view) {});
        for (const double truncation : {10.0, 55.0}) {
            const double Cf = evaluate_TIC(test::stored_design(), TicPoint{2.0, truncation}, false).result.Cf;
            if (Cf >= best_Cf) best_Cf = Cf, best_truncation = truncation;
        }
    }
    EXPECT_EQ(one.record->real("Cf_max"), best_Cf);
    EXPECT_EQ(one.record->real("Ma_max"), 2.0);
    EXPECT_EQ(one.record->real("truncation_max"), best_truncation);

    // A TOP search judges the design it has evaluated before it hears the request.
    parameters().set("optimize_TIC", 0);
    parameters().set("optimize_TOP", 1);
    const SearchRun top = search(2, 4);
    ASSERT_TRUE(top.record.has_value());
    EXPECT_EQ(top.record->integer("designs_taken"), 2);
    EXPECT_EQ(top.record->integer("designs_planned"), 2 * 3 * 3 * 3);
    EXPECT_EQ(count_starting(top.lines, "current theta_exit:"), 2u);
}

// After each design the observer sees the history up to and including that design: a value
// for a design that counts, a gap (never a zero) for one that failed, was excluded or is
// implausible.
TEST_F(Search, HistoryHasOneEntryPerDesignWithGapsWhereDesignsDoNotCount)
{
    struct Case {
        const char* what;
        bool top;
        void (*setup)();
    };
    const Case cases[] = {
        {"TIC, some designs outside the envelope", false,
         [] {
             parameters().set("opt_geometric_envelope_active", true);
             parameters().set("opt_geometric_envelope_max_length", 3000);
         }},
        {"TIC, every thrust coefficient implausible", false, [] { parameters().set("massflow", 22000.0); }},
        // At n 20 some Mach 3 walls miss the throat's mass flow at the exit (see above).
        {"TOP with friction, some flows failing", true, [] { set_small_top_search_with_friction(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScopedFreshParameters fresh;
        parameters().set("n_lines", 16);
        parameters().set("optimization_depth", 2);
        parameters().set("optimization_resolution", 3);
        c.setup();
        const NozzleDesign design = test::stored_design();
        const SearchSettings settings = search_settings_from_store(parameters());
        const Envelope envelope{settings};
        std::size_t calls = 0, gaps = 0;
        SearchObserver observer;
        observer.evaluated = [&](const PerformanceEvaluation& ev, std::span<const std::optional<double>> history) {
            ++calls;
            ASSERT_EQ(history.size(), calls);
            const Performance& r = ev.result;
            const double ranked = settings.friction ? r.net_Cf : r.Cf;
            const bool counts = !ev.failed() && r.error_top_main == 0 && !envelope.exceeded_by(r) && ranked >= 0.0 &&
                                r.Cf < 3.0 && r.net_Cf < 3.0;
            if (counts) {
                ASSERT_TRUE(history.back().has_value());
                EXPECT_EQ(*history.back(), ranked);
            } else {
                EXPECT_FALSE(history.back().has_value());
                ++gaps;
            }
        };
        ThreadConsoleRedirect quiet([](std::string_view) {});
        const SearchResult found =
            c.top ? run_optimize_TOP(design, settings, observer) : run_optimize_TIC(design, settings, observer);
        EXPECT_FALSE(found.cancelled);
        EXPECT_GT(gaps, 0u);
        EXPECT_EQ(gaps == calls, !found.optimum.has_value());
    }
}

TEST_F(Search, ImplausibleOrExcludedDesignsLeaveNoOptimum)
{
    parameters().set("optimize_TIC", 1);
    parameters().set("optimization_depth", 1);
    parameters().set("optimization_resolution", 2);
    // A mass flow ten times the throat's: every thrust coefficient is far above 3.
    parameters().set("massflow", 22000.0);
    SearchRun r = search(2);
    EXPECT_EQ(*r.record, (Record{{"Cf_max", nullptr}, {"truncation_max", nullptr}, {"Ma_max", nullptr}}));
    EXPECT_EQ(count(r.lines, "No valid design found within given geometric parameters"), 1u);
    // The history leaves gaps for those designs: no line at all, and never a thrust
    // coefficient of 0.
    EXPECT_TRUE(r.history.lines.empty());
    EXPECT_FALSE(r.history.title.empty());  // drawn, up to the last design

    // An envelope that the very first design exceeds: one evaluation, then the Mach loop
    // stops because no thrust coefficient was recorded.
    parameters().set("massflow", 0.0);
    parameters().set("opt_geometric_envelope_active", true);
    parameters().set("opt_geometric_envelope_max_width", 10);
    r = search(1);
    EXPECT_EQ(count(r.lines, "TIC Nozzle"), 1u);
    EXPECT_TRUE(r.record->is_null("Cf_max"));
}

TEST_F(Search, WorksOnItsOwnCopyOfTheDesignWhateverTheStoreGetsMeanwhile)
{
    // The window writes the store on every keystroke while a search runs on its worker thread.
    // Those edits (unchecked, and arriving mid-search) must not reach the running search: it
    // evaluates the design as it was when it started.
    for (const char* method : {"optimize_TIC", "optimize_TOP"}) {
        ScopedFreshParameters fresh;
        parameters().set("optimize_TIC", 0);
        parameters().set(method, 1);
        parameters().set("n_lines", 16);
        parameters().set("optimization_resolution", 3);
        parameters().set("optimization_depth", 2);
        const SearchRun undisturbed = search(2);
        const SearchRun edited = search(2, -1, [](int call) {
            if (call != 3) return;
            parameters().set("gamma", 1.4);
            parameters().set("n_lines", 30);
            parameters().set("CC_T", 2000.0);
            parameters().set("Mach_distribution_to", 3.0);
            parameters().set("show_points", false);
        });
        ASSERT_TRUE(undisturbed.record) << method;
        expect_identical(undisturbed, edited);
        // The edits did land in the store: a search started now sees them.
        parameters().set("n_lines", 16);
        parameters().set("show_points", true);
        const SearchRun after = search(2);
        ASSERT_TRUE(after.record) << method;
        EXPECT_NE(after.record->real("Cf_max"), undisturbed.record->real("Cf_max")) << method;
    }
}

TEST_F(Search, SummerfieldRejectsAnExitPressureOfFortyPercentOfAmbient)
{
    parameters().set("optimize_TIC", 1);
    parameters().set("optimization_depth", 1);
    parameters().set("optimization_resolution", 1);  // one design: the lower ends
    ThreadConsoleRedirect quiet([](std::string_view) {});
    const double p_exit = evaluate_TIC(test::stored_design(), TicPoint{2.0, 10.0}, false).result.Exit_P_Summerfield;
    parameters().set("include_summerfield_criterion", true);
    // Ambient pressure so that 0.4 Env_P equals the exit pressure exactly: rejected.
    double Env_P = p_exit / 0.4;
    while (0.4 * Env_P < p_exit) Env_P = std::nextafter(Env_P, 1e300);
    while (0.4 * Env_P > p_exit) Env_P = std::nextafter(Env_P, 0.0);
    ASSERT_EQ(0.4 * Env_P, p_exit);
    parameters().set("Env_P", Env_P);
    SearchRun r = search(1);
    EXPECT_EQ(count(r.lines, "Nozzle does not fulfill Summerfield Criterion"), 1u);
    // Slightly below: accepted.
    parameters().set("Env_P", std::nextafter(Env_P, 0.0));
    r = search(1);
    EXPECT_EQ(count(r.lines, "Nozzle does not fulfill Summerfield Criterion"), 0u);
    EXPECT_EQ(r.record->real("Ma_max"), 2.0);
    EXPECT_EQ(r.record->real("truncation_max"), 10.0);
}

TEST_F(Search, NarrowingUsesTwoOverNOfTheSpan)
{
    parameters().set("optimize_TIC", 1);
    parameters().set("optimization_resolution", 7);  // the defaults' spans: m = 90/7, l = 5/7
    parameters().set("optimization_depth", 2);
    parameters().set("n_lines", 12);
    const SearchRun r = search(2);
    ASSERT_TRUE(r.record);
    std::vector<std::string> grids;
    for (const auto& l : r.lines)
        if (l.rfind("Ma ", 0) == 0 || l.rfind("truncation ", 0) == 0) grids.push_back(l);
    ASSERT_EQ(grids.size(), 4u);
    // The second level's truncation grid starts at max(truncation_max - 90/7, 8) of the first
    // level's optimum; its Mach grid at max(Ma_max - 5/7, 1.2).
    const double t_first = std::stod(grids[3].substr(11, grids[3].find(' ', 11) - 11));
    const double M_first = std::stod(grids[2].substr(3, grids[2].find(' ', 3) - 3));
    bool matched = false;
    for (double t : {10.0, 25.0, 40.0, 55.0, 70.0, 85.0, 100.0})
        for (double M = 2.0; M <= 7.0; M += 5.0 / 6.0)
            matched = matched || (t_first == std::max(t - 90.0 / 7.0, 8.0) &&
                                  std::abs(M_first - std::max(M - 5.0 / 7.0, 1.2)) < 1e-12);
    EXPECT_TRUE(matched) << grids[2] << " / " << grids[3];
}

// Sets VANTOREL_THREADS (or removes it, for nullptr) while alive; the previous value returns.
class ThreadsVariable {
public:
    explicit ThreadsVariable(const char* value)
    {
        if (const char* old = std::getenv("VANTOREL_THREADS")) previous_ = old;
        if (value)
            ::setenv("VANTOREL_THREADS", value, 1);
        else
            ::unsetenv("VANTOREL_THREADS");
    }
    ~ThreadsVariable()
    {
        if (previous_)
            ::setenv("VANTOREL_THREADS", previous_->c_str(), 1);
        else
            ::unsetenv("VANTOREL_THREADS");
    }
    ThreadsVariable(const ThreadsVariable&) = delete;
    ThreadsVariable& operator=(const ThreadsVariable&) = delete;

private:
    std::optional<std::string> previous_;
};

TEST(OptimizationThreads, RequestsBeyondFourPerCoreOrTwoHundredFiftySixAreClamped)
{
    const int cores = std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
    const int most = std::min(4 * cores, 256);
    const struct {
        const char* variable;
        int expected;
    } rows[] = {
        {nullptr, cores},  // not set: one per core
        {"1", 1},
        {"3", std::min(3, most)},
        {"100000", most},                   // crashed the thread pool before it was clamped
        {"2147483648", most},               // one past the int range
        {"99999999999999999999999", most},  // beyond any integer: still "many"
        // Not a positive count: the default, as if the variable were not set.
        {"0", cores},
        {"-4", cores},
        {"-99999999999999999999999", cores},
        {"abc", cores},
        {"4x", cores},
        {"", cores},
    };
    for (const auto& r : rows) {
        const ThreadsVariable variable(r.variable);
        EXPECT_EQ(optimization_threads(), r.expected) << (r.variable ? r.variable : "(unset)");
    }
    // A count set by the program is bounded the same way.
    set_optimization_threads(100000);
    EXPECT_EQ(optimization_threads(), most);
    set_optimization_threads(0);
}

// The request that crashed the pool now runs the search, and still as the one-thread search.
TEST_F(Search, AHundredThousandThreadsRunAsTheLargestPoolAllowed)
{
    parameters().set("optimize_TIC", 1);
    parameters().set("optimization_depth", 1);
    const ThreadsVariable variable("100000");
    const SearchRun one = search(1), many = search(0);
    expect_identical(one, many);
    ASSERT_TRUE(many.record);
}

}  // namespace
}  // namespace vantorel
