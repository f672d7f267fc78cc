// The design search run from the window's "Contour optimization" page against the same search
// without a window: the search function called in this process (`main_opt` on the main thread,
// without figures) and, with --entry, the headless entry as a process of its own, as a user runs
// it headless (without progress line or figures). Reported: wall time of each (median of the
// runs; the window's until its result is painted, and apart the time at which the window
// receives the result, before it shows it), the window's time over each of the others (the ratio
// of the medians, and the median of the run-by-run ratios), the CPU time of all threads while
// each ran (which a loaded machine disturbs less than the wall time) and of it the GUI thread's,
// and how often the two plots were rendered.
//
//   QT_QPA_PLATFORM=offscreen search_window_timing [--runs N] [--set KEY=VALUE]... [--entry PROGRAM]
//                                                  [--same-window]
//
// By default every window search has a new window; --same-window runs them all in one window,
// after an untimed first search, as a user runs a second search.
//
// The settings start from the parameter defaults (the TIC search unless --set optimize_TOP=1);
// the console lines of both searches are discarded, so neither pays for printing them.
#include <sys/resource.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QPushButton>
#include <QTabWidget>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/entries.h"
#include "core/console.h"
#include "io/parameters.h"
#include "io/set_option.h"
#include "ui/main_window.h"
#include "ui/optimization_room.h"
#include "ui/plot_widget.h"

#include "../timed_process.h"

using namespace vantorel;

namespace {

struct Options {
    int runs = 3;
    std::vector<std::pair<std::string, Value>> sets;
    std::vector<std::string> set_texts;  // as given, for the entry's command line
    std::string entry;                   // the headless entry's program, when it is timed too
    bool same_window = false;            // every window search in one window, as a user runs them
};

Options parse(int argc, char** argv)
{
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--runs" && i + 1 < argc) {
            o.runs = std::max(1, std::atoi(argv[++i]));
        } else if (arg == "--set" && i + 1 < argc) {
            o.set_texts.emplace_back(argv[++i]);
            o.sets.push_back(parse_set_option(o.set_texts.back()));
        } else if (arg == "--entry" && i + 1 < argc) {
            o.entry = argv[++i];
        } else if (arg == "--same-window") {
            o.same_window = true;
        } else {
            std::fprintf(stderr, "usage: %s [--runs N] [--set KEY=VALUE]... [--entry PROGRAM] [--same-window]\n",
                         argv[0]);
            std::exit(2);
        }
    }
    return o;
}

void apply(const Options& o)
{
    for (const auto& [key, value] : o.sets) parameters().set(key, value);
    // One search, as the page runs it: TOP when asked for, else TIC.
    const bool top = parameters().equals("optimize_TOP", 1);
    parameters().set("optimize_TIC", top ? 0 : 1);
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const std::size_t m = v.size() / 2;
    return v.size() % 2 ? v[m] : 0.5 * (v[m - 1] + v[m]);
}

double cpu_seconds(int who)
{
    rusage u{};
    getrusage(who, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           1e-6 * static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec);
}
double thread_cpu_seconds() { return cpu_seconds(RUSAGE_THREAD); }
double process_cpu_seconds() { return cpu_seconds(RUSAGE_SELF); }

// Wall time of a search and the CPU time the whole process spent while it ran (every thread).
struct Timed {
    double seconds = 0, cpu_seconds = 0;
};

Timed headless_run(const Options& o)
{
    ScopedFreshParameters store;
    apply(o);
    const double cpu_before = process_cpu_seconds();
    QElapsedTimer clock;
    clock.start();
    if (!main_opt()) throw std::runtime_error("the headless search gave no record");
    return {static_cast<double>(clock.nsecsElapsed()) * 1e-9, process_cpu_seconds() - cpu_before};
}

// The same search run by the headless entry as a process: its whole wall time, start-up included.
double entry_seconds(const Options& o)
{
    std::vector<std::string> words{o.entry, "--no-progress"};
    for (const std::string& set : o.set_texts) words.insert(words.end(), {"--set", set});
    const bool top = std::any_of(o.sets.begin(), o.sets.end(),
                                 [](const auto& kv) { return kv.first == "optimize_TOP" && kv.second.equals(1); });
    words.insert(words.end(), {"--set", top ? "optimize_TIC=0" : "optimize_TIC=1"});
    return bench::timed_process_seconds(words, bench::StandardError::Shown);
}

struct WindowRun : Timed {
    double result_seconds = 0;  // until the window holds the search's result, before it draws it
    double gui_cpu_seconds = 0;
    int renders = 0;
};

// Notes the time at which a button is disabled: the window disables Cancel first thing when the
// search's result reaches it.
class DisabledClock : public QObject {
public:
    DisabledClock(QPushButton* button, const QElapsedTimer& clock) : clock_(clock) { button->installEventFilter(this); }
    double seconds = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::EnabledChange && !static_cast<QWidget*>(watched)->isEnabled() && seconds == 0)
            seconds = static_cast<double>(clock_.nsecsElapsed()) * 1e-9;
        return false;
    }

private:
    const QElapsedTimer& clock_;
};

// Events handled for a while: what a search or the window's start left to do is done before
// the clock starts.
void settle(int milliseconds)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < milliseconds) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}

// A window (with a store of its own) showing its optimization page with the search's settings.
struct SearchWindow {
    ScopedFreshParameters store;
    MainWindow window;
    OptimizationRoom& room = window.optimization();

    explicit SearchWindow(const Options& o)
    {
        window.show();
        qobject_cast<QTabWidget*>(window.centralWidget())->setCurrentWidget(&room);
        // The settings over what the new window wrote into the store, then shown on the page.
        apply(o);
        room.show_store_values();
        settle(300);  // the search is timed, not the window's start-up
    }
};

WindowRun window_run(SearchWindow& w)
{
    OptimizationRoom& room = w.room;
    MainWindow& window = w.window;
    WindowRun run;
    QObject counter;  // the connections end with the run
    for (PlotWidget* plot : {&room.design_plot(), &room.history_plot()})
        QObject::connect(plot, &PlotWidget::rendered, &counter, [&run] { ++run.renders; });
    const double cpu_before = thread_cpu_seconds(), process_cpu_before = process_cpu_seconds();
    QElapsedTimer clock;
    DisabledClock result_clock(room.cancel_button(), clock);
    clock.start();
    room.start_button()->click();
    while (!room.start_button()->isEnabled()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    // The search ends when the window shows its result: a paint still pending is done first.
    QCoreApplication::sendPostedEvents(&window, QEvent::UpdateRequest);
    run.seconds = static_cast<double>(clock.nsecsElapsed()) * 1e-9;
    run.result_seconds = result_clock.seconds;
    run.gui_cpu_seconds = thread_cpu_seconds() - cpu_before;
    run.cpu_seconds = process_cpu_seconds() - process_cpu_before;
    if (!room.optimum()) throw std::runtime_error("the window's search found no optimum");
    return run;
}

}  // namespace

int main(int argc, char** argv)
{
    const Options options = parse(argc, argv);
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    set_console_sink([](std::string_view) {});
    try {
        // Each window run with the runs just before it: the run-by-run ratios, whose median a
        // machine that speeds up or slows down during the rounds disturbs less.
        std::vector<double> per_run_vs_headless, per_run_vs_entry;
        std::vector<double> headless, window, window_result, window_tail, headless_cpu, window_cpu, gui_cpu, renders,
            entry;
        if (!options.entry.empty()) entry_seconds(options);  // warm-up: the file cache
        headless_run(options);                               // warm-up: caches, thread pool
        // A window kept for all runs has had a search before the first one timed.
        std::unique_ptr<SearchWindow> kept;
        if (options.same_window) {
            kept = std::make_unique<SearchWindow>(options);
            window_run(*kept);
            settle(100);
        }
        for (int i = 0; i < options.runs; ++i) {
            const Timed h = headless_run(options);
            headless.push_back(h.seconds);
            headless_cpu.push_back(h.cpu_seconds);
            if (!options.entry.empty()) entry.push_back(entry_seconds(options));
            std::optional<SearchWindow> fresh;
            if (!kept) fresh.emplace(options);
            const WindowRun w = window_run(kept ? *kept : *fresh);
            if (kept) settle(100);  // the search's thread ends, its worker is deleted
            window.push_back(w.seconds);
            per_run_vs_headless.push_back(w.seconds / h.seconds);
            if (!entry.empty()) per_run_vs_entry.push_back(w.seconds / entry.back());
            window_result.push_back(w.result_seconds);
            window_tail.push_back(w.seconds - w.result_seconds);
            window_cpu.push_back(w.cpu_seconds);
            gui_cpu.push_back(w.gui_cpu_seconds);
            renders.push_back(w.renders);
            std::printf(
                "run %d: in-process %.1f ms (%.1f ms CPU), window %.1f ms (result in %.1f ms; %.1f ms CPU, of it GUI "
                "thread %.2f ms, %d renders)\n",
                i + 1, 1e3 * h.seconds, 1e3 * h.cpu_seconds, 1e3 * w.seconds, 1e3 * w.result_seconds,
                1e3 * w.cpu_seconds, 1e3 * w.gui_cpu_seconds, w.renders);
        }
        const double h = median(headless), w = median(window);
        std::printf(
            "median of %d: in-process search %.1f ms, window %.1f ms, window/in-process %.2f (run by run %.2f); CPU "
            "in-process "
            "%.1f ms, window %.1f ms, of it GUI thread %.2f ms; %.0f renders\n",
            options.runs, 1e3 * h, 1e3 * w, w / h, median(per_run_vs_headless), 1e3 * median(headless_cpu),
            1e3 * median(window_cpu), 1e3 * median(gui_cpu), median(renders));
        const double r = median(window_result);
        std::printf(
            "median of %d: the window receives the result after %.1f ms (/in-process %.2f) and shows it %.1f ms "
            "later\n",
            options.runs, 1e3 * r, r / h, 1e3 * median(window_tail));
        if (!entry.empty())
            std::printf(
                "median of %d: headless entry (%s, whole process) %.1f ms, window/entry %.2f (run by run %.2f)\n",
                options.runs, options.entry.c_str(), 1e3 * median(entry), w / median(entry), median(per_run_vs_entry));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
