#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <vector>

#include "core/console.h"
#include "figures/figure.h"
#include "test_support.h"
#include "ui/optimization_worker.h"
#include "ui/room_support.h"

namespace vantorel {
namespace {

TEST(OptimizationWorker, FormatDuration)
{
    const struct {
        double seconds;
        const char* text;
    } rows[] = {
        {0, "00 sec"},
        {75.9, "01 min 15 sec"},
        {3600, "01 h 00 min 00 sec"},
        {86400 + 3600 + 61, "1 d 01 h 01 min 01 sec"},
        {59.99, "59 sec"},
        {3 * 86400, "3 d 00 h 00 min 00 sec"},
    };
    for (const auto& r : rows) EXPECT_EQ(duration_text(r.seconds).toStdString(), r.text) << r.seconds;
}

TEST(OptimizationWorker, ProgressCountsHalfAStepPerCallAndReportsAtMostTenTimesASecond)
{
    double now = 100.0;  // s
    OptimizationWorker w(nullptr, nullptr, 147, nullptr, [&now] { return now; });
    QSignalSpy progress(&w, &OptimizationWorker::progress);
    QSignalSpy eta(&w, &OptimizationWorker::eta);
    EXPECT_TRUE(w.on_progress());  // the first call reports at once
    ASSERT_EQ(progress.count(), 1);
    EXPECT_EQ(progress.last().at(0).toInt(), 0);

    now += 0.05;  // calls within 0.1 s of the last report are only counted
    for (int i = 1; i < 147; ++i) EXPECT_TRUE(w.on_progress());
    EXPECT_EQ(progress.count(), 1);
    EXPECT_EQ(w.completed_steps(), 73.5);

    now = 174.0;  // 74 of 147 steps (half a design per call) in 74 s: 73 s to go
    w.on_progress();
    ASSERT_EQ(progress.count(), 2);
    EXPECT_EQ(progress.last().at(0).toInt(), 50);
    EXPECT_EQ(eta.last().at(0).toString(), "01 min 13 sec");
    EXPECT_EQ(eta.count(), 2);

    now += 1.0;
    w.cancel();
    EXPECT_FALSE(w.on_progress());  // nothing more is counted or emitted
    EXPECT_EQ(w.completed_steps(), 74.0);
    EXPECT_EQ(progress.count(), 2);
}

class WorkerRun : public test::FreshStore {
protected:
    void SetUp() override
    {
        parameters().set("n_lines", 12);
        parameters().set("optimization_depth", 1);
        parameters().set("optimization_resolution", 2);
        parameters().set("optimize_TIC", 1);
    }
    // Runs the worker on its own thread and waits for its one finished signal.
    QList<QVariant> run(double total, bool cancel_at_first_progress = false)
    {
        Figure fig;
        Axes* geom = fig.add_axes();
        Axes* cf = fig.add_axes();
        auto* thread = new QThread;
        auto* worker = new OptimizationWorker(geom, cf, total);
        worker->moveToThread(thread);
        QObject::connect(thread, &QThread::started, worker, &OptimizationWorker::run);
        QObject::connect(worker, &OptimizationWorker::finished, thread, &QThread::quit);
        if (cancel_at_first_progress)
            QObject::connect(
                worker, &OptimizationWorker::progress, worker, [worker] { worker->cancel(); }, Qt::DirectConnection);
        // Results are taken on this thread through queued connections (a receiver living here).
        QObject receiver;
        QList<QList<QVariant>> finished;
        int progress = 0;
        QObject::connect(worker, &OptimizationWorker::finished, &receiver,
                         [&](const std::optional<Record>& r, const QString& e) {
                             finished.append({QVariant::fromValue(r), e});
                         });
        QObject::connect(worker, &OptimizationWorker::progress, &receiver, [&](int) { ++progress; });
        ThreadConsoleRedirect quiet([](std::string_view) {});  // this thread only; the worker prints
        thread->start();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !finished.isEmpty(); }, 60000));
        thread->wait();
        QCoreApplication::processEvents();
        EXPECT_EQ(finished.count(), 1);
        progress_count = progress;
        delete worker;
        delete thread;
        geometry_artists = geom->snapshot().lines.size();
        return finished.takeFirst();
    }
    int progress_count = 0;
    std::size_t geometry_artists = 0;
};

TEST_F(WorkerRun, SearchFinishesOnceWithItsRecord)
{
    const QList<QVariant> args = run(4);
    const auto result = args.at(0).value<std::optional<Record>>();
    ASSERT_TRUE(result.has_value());
    EXPECT_FALSE(result->is_null("Cf_max"));
    EXPECT_GE(progress_count, 1);     // reported at the first of its eight calls, then at most ten times a second
    EXPECT_GT(geometry_artists, 0u);  // the search drew its last design into the model
}

TEST_F(WorkerRun, CancelGivesTheRecordOfTheDesignsSoFarMarkedCancelled)
{
    // Cancelled at the first progress call, before any design was taken.
    const auto result = run(4, true).at(0).value<std::optional<Record>>();
    ASSERT_TRUE(result.has_value());
    EXPECT_TRUE(result->boolean("cancelled"));
    EXPECT_EQ(result->integer("designs_taken"), 0);
    EXPECT_EQ(result->integer("designs_planned"), 4);
    EXPECT_TRUE(result->is_null("Cf_max"));
}

TEST_F(WorkerRun, FailureGivesNoRecordAndTheReason)
{
    parameters().set("optimization_resolution", 0);
    const QList<QVariant> args = run(0);
    EXPECT_FALSE(args.at(0).value<std::optional<Record>>().has_value());
    EXPECT_NE(args.at(1).toString().toStdString().find("optimization_resolution"), std::string::npos);
}

}  // namespace
}  // namespace vantorel
