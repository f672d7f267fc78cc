#include "optimization/optimization.h"

#include <oneapi/tbb/parallel_for.h>
#include <oneapi/tbb/task_arena.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <limits>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include "core/console.h"
#include "core/format.h"
#include "core/numeric.h"
#include "core/vector_state.h"
#include "performance/cf_main.h"
#include "performance/summary.h"

namespace vantorel {

namespace {

std::atomic<int> g_threads{0};

const char* const kRule = "-------------------------------------------";

void print_grid(const char* label, const std::vector<double>& grid)
{
    std::string line = label;
    for (double v : grid) line += " " + format_real(v);
    console_write_line(line);
}

// Evaluations of one search level, computed ahead of the search order in small batches on
// the worker threads, each with its console lines kept for the moment the search takes it.
class Lookahead {
public:
    using Evaluate = std::function<PerformanceEvaluation(std::size_t design)>;

    Lookahead(std::size_t designs, Evaluate evaluate)
        : evaluate_(std::move(evaluate)), slots_(designs), threads_(optimization_threads()),
          batch_(threads_ > 1 ? 2 * static_cast<std::size_t>(threads_) : 1)
    {
    }

    // The evaluation of `design`, its console lines written first; an error of the
    // evaluation is raised here, where the one-thread search would have raised it.
    PerformanceEvaluation take(std::size_t design)
    {
        if (!slots_[design].done.load(std::memory_order_acquire)) compute_from(design);
        Slot& s = slots_[design];
        for (const std::string& line : s.lines) console_write_line(line);
        if (s.error) std::rethrow_exception(s.error);
        PerformanceEvaluation taken = std::move(s.evaluation);
        s.lines.clear();
        s.lines.shrink_to_fit();  // taken once; the search never asks again
        return taken;
    }

private:
    struct Slot {
        PerformanceEvaluation evaluation;
        std::vector<std::string> lines;
        std::exception_ptr error;
        // Set by the thread that evaluated the design, after everything above: the search
        // thread reads the slot only once it sees this.
        std::atomic<bool> done{false};
    };

    void run(std::size_t design)
    {
        // The thread may come from a window's thread with its vector state left in use, which
        // halves the speed of the math library.
        clear_upper_vector_state();
        Slot& s = slots_[design];
        ThreadConsoleRedirect capture([&s](std::string_view line) { s.lines.emplace_back(line); });
        try {
            s.evaluation = evaluate_(design);
        } catch (...) {
            s.error = std::current_exception();
        }
        s.done.store(true, std::memory_order_release);
    }

    // The requested design and the next ones in search order that are not done yet; designs
    // the search then skips are simply never taken.
    void compute_from(std::size_t design)
    {
        std::vector<std::size_t> todo;
        for (std::size_t d = design; d < slots_.size() && todo.size() < batch_; ++d)
            if (!slots_[d].done.load(std::memory_order_acquire)) todo.push_back(d);
        if (threads_ <= 1 || todo.size() == 1) {
            run(todo.front());
            return;
        }
        arena_.execute([&] { tbb::parallel_for(std::size_t{0}, todo.size(), [&](std::size_t i) { run(todo[i]); }); });
    }

    Evaluate evaluate_;
    std::vector<Slot> slots_;
    int threads_;
    std::size_t batch_;
    tbb::task_arena arena_{threads_};
};

// Recorded evaluations of a search, each list after a placeholder 0, and the history of every
// design taken.
struct Recorded {
    std::vector<double> Cf{0}, Isp{0}, Thrust{0}, ER{0}, net_Cf{0}, net_Isp{0}, net_Thrust{0};
    std::vector<std::optional<double>> history;

    // History and recording of one design; returns false when its thrust coefficient is
    // implausible (at or above 3), which zeroes both entries and bars it from the optimum.
    // A coefficient outside [0, 3) is no physical result: the history shows a gap for it.
    bool record(const Performance& r, bool BL)
    {
        const double ranked = BL ? r.net_Cf : r.Cf;
        history.push_back(ranked >= 0.0 && ranked < 3.0 ? std::optional<double>(ranked) : std::nullopt);
        Cf.push_back(r.Cf);
        Isp.push_back(r.Isp);
        Thrust.push_back(r.Thrust);
        ER.push_back(r.ExpansionRatio);
        net_Cf.push_back(r.net_Cf);
        net_Isp.push_back(r.net_Isp);
        net_Thrust.push_back(r.net_Thrust);
        if (Cf.back() >= 3.0 || net_Cf.back() >= 3.0) {
            Cf.back() = 0.0;
            net_Cf.back() = 0.0;
            return false;
        }
        return true;
    }
    // A design that failed or was excluded: a gap in the history, nothing recorded.
    void exclude() { history.emplace_back(std::nullopt); }
    bool no_positive_cf() const
    {
        return std::all_of(Cf.begin(), Cf.end(), [](double c) { return c <= 0.0; });
    }
};

// The geometric envelope and the Summerfield criterion shared by both searches, as each
// search's settings switch them on.
struct Limits {
    const SearchSettings& search;
    double Env_P;

    bool outside_envelope(const Performance& r) const { return vantorel::outside_envelope(r, search); }
    bool separates(const Performance& r) const { return search.summerfield && separates_by_summerfield(r, Env_P); }
};

// One searched variable: the name it is printed under, the first-pass range the user gave, the
// physical limits of its grids, the grid of the current level and the half-width of the next
// narrowed span (formed with n, so each level keeps 2/n of the span).
struct SearchVariable {
    const char* name;
    double first_lo, first_hi;
    double lower_limit, upper_limit;
    std::vector<double> grid;
    double half;
    std::vector<double> searched;  // the grid of the level before the last move, for the notes

    // `limits`: the physical bounds of the variable (either may be infinite).
    SearchVariable(const char* name_, SearchSettings::Range first_pass, SearchSettings::Range limits, int n)
        : name(name_), first_lo(first_pass.from), first_hi(first_pass.to), lower_limit(limits.from),
          upper_limit(limits.to), grid(linspace(first_pass.from, first_pass.to, n)),
          half((first_pass.to - first_pass.from) / n)
    {
    }

    bool on_edge(const std::vector<double>& g, double best) const
    {
        return g.size() > 1 && (best == g.front() || best == g.back());
    }

    // The next level's grid around the level's best value. With re-centring on and the best
    // value on the grid's edge, the grid keeps its span, centred on it and clamped to the limits;
    // otherwise it narrows to best +- half, clamped to the limits.
    void next_level(double best, int n, bool recentre)
    {
        searched = grid;
        if (recentre && on_edge(grid, best)) {
            const double centre_half = 0.5 * (grid.back() - grid.front());
            const double lo = std::max(best - centre_half, lower_limit), hi = std::min(best + centre_half, upper_limit);
            if (lo != grid.front() || hi != grid.back()) {  // not already against a limit
                grid = linspace(lo, hi, n);
                console_print("optimum of " + std::string(name) + " on the edge of its grid: next grid centred on",
                              best, "without narrowing");
                return;
            }
        }
        double lo = best - half, hi = best + half;
        if (lo <= lower_limit) lo = lower_limit;
        if (hi >= upper_limit) hi = upper_limit;
        console_print("making " + std::string(name) + " span smaller");
        grid = linspace(lo, hi, n);
        half = (hi - lo) / n;
    }

    // What the user should know about the optimum: outside the first-pass range, or on the
    // edge of the last level's grid where that edge is not a physical limit.
    void note(double best, std::vector<std::string>& notes) const
    {
        // The optimum is a grid value (98.16326530612245 % of the length): six digits tell it;
        // the range ends are shown as typed.
        const std::string optimum = format_general(best);
        if (best < first_lo || best > first_hi)
            notes.push_back("The optimum of " + std::string(name) + " (" + optimum +
                            ") lies outside its first-pass range " + format_real(first_lo) + " to " +
                            format_real(first_hi) + ".");
        const bool at_limit = best <= lower_limit || best >= upper_limit;
        if (on_edge(searched, best) && !at_limit)
            notes.push_back("The optimum of " + std::string(name) + " (" + optimum +
                            ") lies on the edge of the last level's grid: a better design may lie beyond it.");
    }
};

// Prints the notes and joins them for the record.
std::string report_notes(const std::vector<std::string>& notes)
{
    std::string joined;
    for (const std::string& note : notes) {
        console_write_line(note);
        joined += (joined.empty() ? "" : "\n") + note;
    }
    return joined;
}

bool proceed(const ProgressCallback& callback)
{
    if (!callback) return true;
    callback();  // the first call of a design only counts progress
    return callback();
}

}  // namespace

bool separates_by_summerfield(const Performance& r, double ambient_pressure)
{
    return r.Exit_P_Summerfield <= 0.4 * ambient_pressure;
}

bool outside_envelope(const Performance& r, const SearchSettings& search)
{
    if (!search.envelope_active) return false;
    const Sequence& x = r.x_wall;
    const Sequence& y = r.y_wall;
    return *std::max_element(x.begin(), x.end()) > search.envelope_max_length ||
           *std::max_element(y.begin(), y.end()) > search.envelope_max_width;
}

int optimization_threads()
{
    const int cores = std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
    // More evaluating threads than a few per core only adds switching, and oneTBB itself breaks
    // down on an arena of many thousands of slots (100000 crashed it). Four per core still lets
    // a user oversubscribe on purpose; 256 bounds it on very large machines. A larger request,
    // from the environment or a caller, is clamped rather than refused: it asks for "many".
    const int most = std::min(4 * cores, 256);
    if (const int set = g_threads.load(); set > 0) return std::min(set, most);
    // The program never changes its environment, so no other thread writes it while this reads.
    if (const char* env = std::getenv("VANTOREL_THREADS")) {  // NOLINT(concurrency-mt-unsafe)
        // Whole text only, and without atoi's undefined behaviour beyond the int range: a
        // count of digits too large for any integer is still a request for "many".
        const std::string_view text(env);
        long long n = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), n);
        if (end == text.data() + text.size() && !text.empty() && text.front() != '-') {
            if (error == std::errc::result_out_of_range) return most;
            if (error == std::errc() && n > 0) return static_cast<int>(std::min<long long>(n, most));
        }
    }
    return cores;
}

void set_optimization_threads(int threads) { g_threads.store(std::max(0, threads)); }

SearchResult run_optimize_TIC(const NozzleDesign& design, const SearchSettings& search, const SearchObserver& observer)
{
    const bool BL = search.friction;
    const int n = search.resolution;
    const int depth = search.depth;
    const Limits limits{search, design.ambient_pressure};

    const bool recentre = search.recentre_on_edge;
    constexpr double kNoLimit = std::numeric_limits<double>::infinity();
    SearchVariable mach("Mach", search.Mach, {1.2, kNoLimit}, n);
    SearchVariable trunc("truncation", search.truncation, {8.0, 100.0}, n);
    const std::vector<double>& Mach_grid = mach.grid;
    const std::vector<double>& truncation_grid = trunc.grid;

    Recorded rec;
    double Cf_max = 0.0;
    std::optional<double> Ma_max, truncation_max;
    // The best design so far, as the search hands it back when it stops early.
    auto found_so_far = [&] {
        SearchResult found;
        found.method = SearchResult::Method::TIC;
        if (truncation_max) found.optimum = SearchResult::Optimum{Cf_max, *Ma_max, *truncation_max, 0.0, 0.0};
        found.cancelled =
            SearchResult::Cancelled{static_cast<std::int64_t>(rec.history.size()), std::int64_t{depth} * n * n};
        return found;
    };

    for (int level = 1; level <= depth; ++level) {
        console_write_line(kRule);
        print_grid("Ma", Mach_grid);
        console_write_line(kRule);
        print_grid("truncation", truncation_grid);

        const auto N = static_cast<std::size_t>(n);
        Lookahead ahead(N * N, [&, Mach_grid, truncation_grid](std::size_t d) {
            const double truncation = truncation_grid[d % N];
            PerformanceEvaluation ev = evaluate_TIC(design, TicPoint{Mach_grid[d / N], truncation}, BL);
            print_tic_summary(ev.result, format_real(truncation));
            return ev;
        });
        for (std::size_t k = 0; k < N; ++k) {
            for (std::size_t s = 0; s < N; ++s) {
                if (!proceed(observer.progress)) return found_so_far();
                PerformanceEvaluation ev = ahead.take(k * N + s);
                const Performance& r = ev.result;
                // An excluded design ends its truncation row: longer truncations only grow.
                bool ends_row = true;
                if (limits.outside_envelope(r)) {
                    console_print("design exceeds geometric envelope");
                } else if (limits.separates(r)) {
                    console_print("Nozzle does not fulfill Summerfield Criterion");
                } else {
                    ends_row = false;
                    const bool plausible = rec.record(r, BL);
                    const double candidate = BL ? rec.net_Cf.back() : rec.Cf.back();
                    if (plausible && candidate >= Cf_max) {  // ties go to the later design
                        Cf_max = candidate;
                        truncation_max = truncation_grid[s];
                        Ma_max = Mach_grid[k];
                        if (BL) {
                            console_print("Cf_max", Cf_max);
                            console_print("Cf_max_index", rec.Cf.size() - 1);
                            console_print("truncation_max", *truncation_max);
                        }
                    }
                }
                if (ends_row) rec.exclude();
                if (observer.evaluated) observer.evaluated(std::move(ev), rec.history);
                if (ends_row) break;
            }
            if (rec.no_positive_cf()) break;
        }

        if (!truncation_max) {
            console_print("No valid design found within given geometric parameters");
            return SearchResult{
                .method = SearchResult::Method::TIC, .optimum = {}, .cancelled = {}, .error_top = {}, .notes = {}};
        }

        trunc.next_level(*truncation_max, n, recentre);
        mach.next_level(*Ma_max, n, recentre);
    }

    console_write_line(kRule);
    console_print("Cf_max", Cf_max);
    console_print("truncation_max", *truncation_max);
    console_print("Ma_max", *Ma_max);
    std::vector<std::string> notes;
    mach.note(*Ma_max, notes);
    trunc.note(*truncation_max, notes);
    SearchResult found;
    found.method = SearchResult::Method::TIC;
    found.optimum = SearchResult::Optimum{Cf_max, *Ma_max, *truncation_max, 0.0, 0.0};
    found.notes = report_notes(notes);
    return found;
}

SearchResult run_optimize_TOP(const NozzleDesign& design, const SearchSettings& search, const SearchObserver& observer)
{
    const bool BL = search.friction;
    const int n = search.resolution;
    const int depth = search.depth;
    const Limits limits{search, design.ambient_pressure};

    const bool recentre = search.recentre_on_edge;
    constexpr double kNoLimit = std::numeric_limits<double>::infinity();
    SearchVariable mach("Mach", search.Mach, {1.2, kNoLimit}, n);
    SearchVariable initial("theta_initial", search.theta_initial, {-kNoLimit, 80.0}, n);
    SearchVariable exit("theta_exit", search.theta_exit, {0.0, kNoLimit}, n);
    const std::vector<double>& Mach_grid = mach.grid;
    const std::vector<double>& ti_grid = initial.grid;
    const std::vector<double>& te_grid = exit.grid;

    Recorded rec;
    std::vector<double> error_top{0};
    double Cf_max = 0.0;
    std::optional<double> Ma_max, ti_max, te_max;
    // The best design so far, as the search hands it back when it stops early.
    auto found_so_far = [&] {
        SearchResult found;
        found.method = SearchResult::Method::TOP;
        if (te_max) found.optimum = SearchResult::Optimum{Cf_max, *Ma_max, 0.0, *ti_max, *te_max};
        found.cancelled =
            SearchResult::Cancelled{static_cast<std::int64_t>(rec.history.size()), std::int64_t{depth} * n * n * n};
        found.error_top = error_top;
        return found;
    };

    for (int level = 1; level <= depth; ++level) {
        console_write_line(kRule);
        print_grid("Ma", Mach_grid);
        console_write_line(kRule);
        print_grid("theta_initial", ti_grid);
        console_write_line(kRule);
        print_grid("theta_exit", te_grid);

        const auto N = static_cast<std::size_t>(n);
        Lookahead ahead(N * N * N, [&, Mach_grid, ti_grid, te_grid](std::size_t d) {
            return evaluate_TOP(design, TopPoint{Mach_grid[d / (N * N)], ti_grid[(d / N) % N], te_grid[d % N]}, BL);
        });
        for (std::size_t h = 0; h < N; ++h) {
            console_print("current Mach:", Mach_grid[h]);
            for (std::size_t k = 0; k < N; ++k) {
                for (std::size_t s = 0; s < N; ++s) {
                    console_print("current theta_initial:", ti_grid[k]);
                    console_print("current theta_exit:", te_grid[s]);
                    PerformanceEvaluation ev = ahead.take((h * N + k) * N + s);
                    const Performance& r = ev.result;
                    // A design without a valid flow, or an excluded one, ends its exit-angle row.
                    bool ends_row = true;
                    if (ev.failed()) {
                        console_print("no exit point found for current design, skipping to next design");
                    } else if (r.error_top_main != 0) {
                        console_print("TOP main calculation error for current design, skipping to next design");
                    } else if (limits.outside_envelope(r)) {
                        console_print("Design exceeds geometric envelope");
                    } else if (limits.separates(r)) {
                        console_print("Nozzle does not fulfill Summerfield Criterion");
                    } else {
                        ends_row = false;
                        const bool plausible = rec.record(r, BL);
                        error_top.push_back(static_cast<double>(r.error_top_main));
                        const double candidate = BL ? rec.net_Cf.back() : rec.Cf.back();
                        if (plausible && candidate >= Cf_max) {
                            Cf_max = candidate;
                            Ma_max = Mach_grid[h];
                            ti_max = ti_grid[k];
                            te_max = te_grid[s];
                        }
                    }
                    if (ends_row) rec.exclude();
                    if (observer.evaluated) observer.evaluated(std::move(ev), rec.history);
                    // The design is complete, and judged, before a cancel request is heard.
                    if (!proceed(observer.progress)) return found_so_far();
                    if (ends_row) break;
                }
                if (rec.no_positive_cf()) break;
            }
        }

        if (!te_max) {
            console_print("No valid design found within given geometric parameters");
            return SearchResult{
                .method = SearchResult::Method::TOP, .optimum = {}, .cancelled = {}, .error_top = {}, .notes = {}};
        }

        exit.next_level(*te_max, n, recentre);
        initial.next_level(*ti_max, n, recentre);
        mach.next_level(*Ma_max, n, recentre);
    }

    console_write_line(kRule);
    console_print("Cf_max", Cf_max);
    console_print("Ma_max", *Ma_max);
    console_print("theta_initial_max", *ti_max);
    console_print("theta_exit_max", *te_max);
    std::vector<std::string> notes;
    mach.note(*Ma_max, notes);
    initial.note(*ti_max, notes);
    exit.note(*te_max, notes);
    SearchResult found;
    found.method = SearchResult::Method::TOP;
    found.optimum = SearchResult::Optimum{Cf_max, *Ma_max, 0.0, *ti_max, *te_max};
    found.error_top = std::move(error_top);
    found.notes = report_notes(notes);
    return found;
}

}  // namespace vantorel
