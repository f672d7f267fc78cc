#pragma once
// The live figures of a design search: the contour of the design just taken and the history
// of thrust coefficients, drawn from the search's thread.
//
// A window repaints a changed figure at most ten times a second, on its own thread, which shares
// the cores with the search: every repaint of the contour (some thousand net points) takes it
// several milliseconds. So the figures are drawn at most every kSearchRedrawInterval (five a
// second is still a live view), the first time one interval after the start (a search that
// ends sooner shows only its end), and finish() draws what came after the last drawing: the
// figures end the same, design for design, however fast the search ran.

#include <chrono>
#include <optional>
#include <span>
#include <vector>

#include "figures/plot_options.h"
#include "performance/cf_main.h"

namespace vantorel {

class Axes;

inline constexpr std::chrono::milliseconds kSearchRedrawInterval{200};

class SearchFigures {
public:
    // `ax_geom` receives the contour, `ax_cf` the history (either may be null).
    SearchFigures(Axes* ax_geom, Axes* ax_cf, const PlotOptions& options, std::chrono::milliseconds interval);

    // After each design the search took, with the history up to and including it (one search's:
    // a new search draws with a SearchFigures of its own).
    // The evaluation is kept (moved) when it is the one to draw at the end.
    void step(PerformanceEvaluation ev, std::span<const std::optional<double>> Cf_history);
    // Draws the last drawable design and the whole history, where they were not drawn yet, and
    // clears the contour axes when no design could be drawn. Until then the axes keep what
    // they showed before: the first drawing replaces it whole.
    void finish();

private:
    using Clock = std::chrono::steady_clock;
    void draw(const PerformanceEvaluation& ev);

    Axes* ax_geom_;
    Axes* ax_cf_;
    PlotOptions options_;
    Clock::duration interval_;
    Clock::time_point last_drawn_;                  // or the start, before the first drawing
    std::vector<std::optional<double>> history_;    // as the search has it so far
    std::optional<PerformanceEvaluation> undrawn_;  // the last drawable design not drawn yet
    bool top_ = false;                              // the designs are parabolas
    bool history_drawn_ = true;                     // the history figure shows history_
    bool contour_drawn_ = false;                    // the contour figure shows a design of this search
};

}  // namespace vantorel
