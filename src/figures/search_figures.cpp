#include "figures/search_figures.h"

#include <utility>

#include "figures/figure.h"
#include "figures/nozzle_figures.h"
#include "figures/performance_figures.h"

namespace vantorel {

SearchFigures::SearchFigures(Axes* ax_geom, Axes* ax_cf, const PlotOptions& options, std::chrono::milliseconds interval)
    : ax_geom_(ax_geom), ax_cf_(ax_cf), options_(options), interval_(interval), last_drawn_(Clock::now())
{
}

void SearchFigures::step(PerformanceEvaluation ev, std::span<const std::optional<double>> Cf_history)
{
    // The search's history only grows: the entries not seen yet are appended.
    history_.insert(history_.end(), Cf_history.begin() + static_cast<std::ptrdiff_t>(history_.size()),
                    Cf_history.end());
    top_ = ev.top;
    history_drawn_ = false;
    const Clock::time_point now = Clock::now();
    if (now - last_drawn_ >= interval_) {
        last_drawn_ = now;
        draw(ev);
        return;
    }
    // A failed design has no contour: the last drawable one stays the one to show.
    if (ev.drawable()) undrawn_ = std::move(ev);
}

void SearchFigures::finish()
{
    if (undrawn_) {
        draw(*undrawn_);
    } else if (!history_drawn_ && ax_cf_) {
        Figure aside;
        Axes* cf = aside.add_axes();
        update_Cf(cf, top_ ? Nozzle::TOP : Nozzle::TIC, history_);
        ax_cf_->restore(cf->snapshot());
        history_drawn_ = true;
    }
    // A search without a drawable design leaves no contour of an earlier one behind.
    if (ax_geom_ && !contour_drawn_) ax_geom_->clear();
}

void SearchFigures::draw(const PerformanceEvaluation& ev)
{
    // Drawn aside and put in place at once: a window painting from its own thread never shows
    // a figure cleared but not yet drawn again.
    Figure aside;
    Axes* geom = aside.add_axes();
    Axes* cf = aside.add_axes();
    draw_search_step(geom, cf, ev, history_, options_);
    if (ax_geom_ && ev.drawable()) {
        ax_geom_->restore(geom->snapshot());
        contour_drawn_ = true;
        undrawn_.reset();  // a failed design leaves the one held for the contour in place
    }
    if (ax_cf_) ax_cf_->restore(cf->snapshot());
    history_drawn_ = true;
}

}  // namespace vantorel
