#pragma once
// Runs one trade study on a thread of its own (its designs spread over every core by the
// sweep), reports progress and the time to go, and hands the rows to the window once.

#include <QObject>
#include <QString>

#include <atomic>
#include <cstddef>
#include <functional>
#include <vector>

#include "sweep/sweep.h"

namespace vantorel {

class TradeStudyWorker : public QObject {
    Q_OBJECT
public:
    // Seconds on some steady clock; the default is the system's.
    using Clock = std::function<double()>;
    // `study` is a copy: the store may change while it runs.
    explicit TradeStudyWorker(SweepStudy study, QObject* parent = nullptr, Clock clock = {});

    // Asks the study to stop after the designs under way. Safe from any thread.
    void cancel() { cancel_requested_.store(true); }
    bool cancel_requested() const { return cancel_requested_.load(); }

    // The progress callback of the sweep (which calls it from one thread at a time, about ten
    // times a second at most): false once a cancel was requested; otherwise emits the
    // percentage and the time to go.
    bool on_progress(std::size_t done, std::size_t total);

public slots:
    void run();

signals:
    void progress(int percent);
    void eta(const QString& text);
    // Exactly once per run: the rows evaluated (all of them, or those done before a cancel),
    // whether it was cancelled, and the error's text when the study could not run at all.
    void finished(const std::vector<vantorel::SweepRow>& rows, bool cancelled, const QString& error);

private:
    SweepStudy study_;
    Clock clock_;
    double start_time_ = 0.0;  // s
    std::atomic<bool> cancel_requested_{false};
};

}  // namespace vantorel

Q_DECLARE_METATYPE(std::vector<vantorel::SweepRow>)
