/*
 * Wraps a single main_opt search in a worker object: main_opt calls back into on_progress, which
 * counts steps, limits how often reports go out and passes a cancel request on, and run turns a
 * returned record or a standard exception into the one finished signal.
 */
#include "ui/optimization_worker.h"

#include <cmath>
#include <exception>

#include "app/entries.h"
#include "ui/room_support.h"

namespace vantorel {

OptimizationWorker::OptimizationWorker(Axes* ax_geom, Axes* ax_cf, double total_steps, QObject* parent, Clock clock)
    : QObject(parent), ax_geom_(ax_geom), ax_cf_(ax_cf), total_steps_(total_steps),
      clock_(clock ? std::move(clock) : Clock(steady_seconds)), start_time_(clock_())
{
    // A queued signal needs its argument's type registered; the static does this once per program.
    static const int registered = qRegisterMetaType<std::optional<vantorel::Record>>();
    (void)registered;
}

bool OptimizationWorker::on_progress()
{
    if (cancel_requested_.load()) return false;
    completed_steps_ += 0.5;  // the search calls twice per design
    const double now = clock_();
    if (last_reported_ && now - *last_reported_ < kReportInterval) return true;
    last_reported_ = now;
    const double average = (now - start_time_) / completed_steps_;
    // With 10 of 100 steps done in 5 s, the average is 0.5 s and 45 s remain.
    const double remaining = average * (total_steps_ - completed_steps_);
    emit progress(static_cast<int>(100.0 * completed_steps_ / total_steps_));
    emit eta(duration_text(std::max(remaining, 0.0)));
    return true;
}

void OptimizationWorker::run()
{
    start_time_ = clock_();
    try {
        // A cancelled search gives its best design so far, marked as cancelled.
        emit finished(main_opt(ax_geom_, ax_cf_, [this] { return on_progress(); }), QString());
    } catch (const std::exception& e) {
        emit finished(std::nullopt, QString::fromUtf8(e.what()));
    }
}

}  // namespace vantorel
