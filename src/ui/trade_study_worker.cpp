/*
 * Runs a parameter sweep and turns its callbacks into Qt signals. run() hands on_progress to
 * run_sweep, and either the rows or an exception's text leaves through finished. The atomic cancel
 * flag is the stop request: on_progress reads it and returns false.
 */
#include "ui/trade_study_worker.h"

#include <exception>
#include <utility>

#include "ui/room_support.h"

namespace vantorel {

TradeStudyWorker::TradeStudyWorker(SweepStudy study, QObject* parent, Clock clock)
    : QObject(parent), study_(std::move(study)), clock_(clock ? std::move(clock) : Clock(steady_seconds)),
      start_time_(clock_())
{
    // A queued signal can carry the row vector between threads only if its type is registered; the
    // static does this once.
    static const int registered = qRegisterMetaType<std::vector<vantorel::SweepRow>>();
    (void)registered;
}

bool TradeStudyWorker::on_progress(std::size_t done, std::size_t total)
{
    if (cancel_requested_.load()) return false;
    const double now = clock_();
    // The designs so far took this long each on average; the rest will take as long.
    const double per_design = done > 0 ? (now - start_time_) / static_cast<double>(done) : 0.0;
    // With 20 of 80 designs done in 10 s, 0.5 s each leaves 30 s. The comparison keeps the
    // unsigned subtraction from wrapping.
    const double remaining = per_design * static_cast<double>(total > done ? total - done : 0);
    emit progress(total > 0 ? static_cast<int>(100 * done / total) : 0);
    emit eta(duration_text(remaining));
    return true;
}

void TradeStudyWorker::run()
{
    // Restarted here so that time spent waiting between construction and run does not inflate the
    // average per design.
    start_time_ = clock_();
    try {
        std::vector<SweepRow> rows =
            run_sweep(study_, {}, [this](std::size_t done, std::size_t total) { return on_progress(done, total); });
        emit finished(rows, cancel_requested_.load(), QString());
    } catch (const std::exception& e) {
        emit finished({}, cancel_requested_.load(), QString::fromUtf8(e.what()));
    }
}

}  // namespace vantorel
