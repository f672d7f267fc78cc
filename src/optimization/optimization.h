#pragma once
// The design search: grid searches with successive refinement for the contour of highest
// thrust coefficient, over exit Mach number and truncation (TIC) or exit Mach number and the
// parabola's two wall angles (TOP).
//
// Designs are evaluated ahead of the search order on several threads and then taken in
// exactly the order of the one-thread search: console lines, progress calls, figures,
// rejections and the optimum are those of the one-thread search, line by line.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/design.h"
#include "core/record.h"
#include "performance/cf_main.h"

namespace vantorel {

// Called twice per evaluated design; false asks the search to stop (it then returns the best
// design taken so far).
using ProgressCallback = std::function<bool()>;

// The search's own settings: grid resolution and depth, the constraints a design must meet,
// and the first-pass ranges of the searched variables.
struct SearchSettings {
    struct Range {
        double from = 0, to = 0;
    };
    int resolution = 0;            // grid points per variable and level
    int depth = 0;                 // levels
    bool friction = false;         // rank by the net thrust coefficient, with the friction loss
    bool summerfield = false;      // refuse designs whose exit pressure falls below 40 % of ambient
    bool envelope_active = false;  // refuse designs longer or wider than the envelope
    double envelope_max_length = 0, envelope_max_width = 0;  // mm
    bool recentre_on_edge = false;
    Range Mach, truncation, theta_initial, theta_exit;
};

// The two criteria a design must meet to be taken by a search (when they are switched on) and
// that a trade study reports for every design.
//
// Summerfield's criterion: the flow separates from the wall where the wall pressure at the exit
// falls to 40 % of the ambient pressure or below.
bool separates_by_summerfield(const Performance& r, double ambient_pressure);
// The geometric envelope: a wall longer than `max_length` or wider than `max_width` (mm)
// leaves it; nothing leaves an envelope that is not active.
bool outside_envelope(const Performance& r, const SearchSettings& search);

// What a search reports as it goes: every design in search order, once it was judged, with the
// thrust-coefficient history up to and including it (for a live figure), and its progress
// (which may ask it to stop). The history holds one entry per design taken: the coefficient the
// search ranks it by, or none where the design does not count (its evaluation failed, its
// coefficient is implausible, or the envelope or the Summerfield criterion excluded it). The
// evaluation is handed over: the search has no further use for it, and an observer that keeps
// one (to draw it later) need not copy its net.
struct SearchObserver {
    std::function<void(PerformanceEvaluation&&, std::span<const std::optional<double>> Cf_history)> evaluated;
    ProgressCallback progress;
};

// What a search found: the design of highest thrust coefficient (net of friction when the
// search ranks by it), or none when every design failed a test.
struct SearchResult {
    enum class Method { TIC, TOP };
    struct Optimum {
        double Cf_max = 0, Ma_max = 0;
        double truncation_max = 0;                         // TIC, percent
        double theta_initial_max = 0, theta_exit_max = 0;  // TOP, degrees
    };
    // A search stopped on request: how many designs it had taken of the count its grids hold
    // (every grid point of every level).
    struct Cancelled {
        std::int64_t designs_taken = 0, designs_planned = 0;  // depth x resolution^3 exceeds an int
    };
    Method method = Method::TIC;
    std::optional<Optimum> optimum;  // when cancelled: the best of the designs taken
    std::optional<Cancelled> cancelled;
    std::vector<double> error_top;  // TOP: the wall flag of every recorded design, after a placeholder 0
    std::string notes;              // what the user should know about the optimum, one per line
};

// The searches over exit Mach number and truncation (TIC) or exit Mach number and the
// parabola's two wall angles (TOP), on the design's gas, throat and net. They print the search's
// console lines and return what they found; when the observer asked them to stop, the best of
// the designs taken so far, marked as cancelled (without notes).
SearchResult run_optimize_TIC(const NozzleDesign& design, const SearchSettings& search, const SearchObserver& observer);
SearchResult run_optimize_TOP(const NozzleDesign& design, const SearchSettings& search, const SearchObserver& observer);

// Threads that evaluate designs ahead: the count set by set_optimization_threads (a command
// line's choice), else the environment's VANTOREL_THREADS, else all cores; at most 4 per core
// and 256 (more only crowd the pool).
// 1 evaluates each design when the search reaches it.
int optimization_threads();
void set_optimization_threads(int threads);  // 0 restores the default

}  // namespace vantorel
