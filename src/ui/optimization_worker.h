#pragma once
// Runs one design search on a thread of its own, reports progress and the time to go, and
// hands the result to the window once.

#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <optional>

#include "core/record.h"

namespace vantorel {

class Axes;

class OptimizationWorker : public QObject {
    Q_OBJECT
public:
    // Seconds on some steady clock; the default is the system's.
    using Clock = std::function<double()>;
    // The search draws the evaluated design into `ax_geom` and the thrust-coefficient history
    // into `ax_cf` (figure models: the window's plot widgets repaint them on the GUI thread).
    OptimizationWorker(Axes* ax_geom, Axes* ax_cf, double total_steps, QObject* parent = nullptr, Clock clock = {});

    // The shortest time between two progress reports: each is an event for the window's thread,
    // which shares the cores with the search.
    static constexpr double kReportInterval = 0.1;  // s

    // Asks the search to stop at its next progress call. Safe from any thread.
    void cancel() { cancel_requested_.store(true); }
    bool cancel_requested() const { return cancel_requested_.load(); }

    // The progress callback of the search: false once a cancel was requested, otherwise half
    // a step of progress; its percentage and time to go are emitted at the first call and then
    // at most every kReportInterval.
    bool on_progress();

    double completed_steps() const { return completed_steps_; }

public slots:
    void run();

signals:
    void progress(int percent);
    void eta(const QString& text);
    // Exactly once per run: the search's record (of the best design so far, with "cancelled"
    // set, when it was cancelled), or no record when the search failed (with the error's text).
    void finished(const std::optional<vantorel::Record>& result, const QString& error);

private:
    Axes* ax_geom_;
    Axes* ax_cf_;
    double total_steps_;
    double completed_steps_ = 0.0;
    Clock clock_;
    double start_time_ = 0.0;              // s
    std::optional<double> last_reported_;  // s, when progress was last emitted
    std::atomic<bool> cancel_requested_{false};
};

}  // namespace vantorel

Q_DECLARE_METATYPE(std::optional<vantorel::Record>)
