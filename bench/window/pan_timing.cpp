// A pan of the contour plot with every point's velocity labelled ("Show point velocity"), as the
// window's plot widget repaints it: the ideal contour of the defaults at --n-lines (default 40),
// its canvas replotted after each step of a drag. Prints the median replot time of the steps.
//
//   QT_QPA_PLATFORM=offscreen pan_timing [--steps N] [--n-lines N]
#include <QApplication>
#include <QElapsedTimer>
#include <qcustomplot.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/entries.h"
#include "core/console.h"
#include "io/parameters.h"
#include "ui/plot_widget.h"

using namespace vantorel;

int main(int argc, char** argv)
{
    int steps = 101;
    int n_lines = 40;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--steps" && i + 1 < argc) {
            steps = std::max(1, std::atoi(argv[++i]));
        } else if (arg == "--n-lines" && i + 1 < argc) {
            n_lines = std::max(2, std::atoi(argv[++i]));
        } else {
            std::fprintf(stderr, "usage: %s [--steps N] [--n-lines N]\n", argv[0]);
            return 2;
        }
    }
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    set_console_sink([](std::string_view) {});
    ScopedFreshParameters store;
    parameters().set("n_lines", n_lines);
    parameters().set("show_velocity", true);  // coloured by the velocity, each point labelled with it
    parameters().set("show_point_velocity", true);

    PlotWidget plot;
    plot.resize(1000, 600);
    plot.show();
    run_MoC(plot.ax(), std::nullopt, false);
    plot.draw();
    QCustomPlot& canvas = *plot.canvas();
    int labels = 0, shown = 0;
    for (int k = 0; k < canvas.itemCount(); ++k)
        if (auto* text = qobject_cast<QCPItemText*>(canvas.item(k))) {
            ++labels;
            shown += text->visible() ? 1 : 0;
        }

    // Each step moves the view by a hundredth of its width, as a drag does between two mouse events.
    std::vector<double> times;
    QElapsedTimer clock;
    for (int s = 0; s < steps; ++s) {
        canvas.xAxis->moveRange(canvas.xAxis->range().size() * (s % 20 < 10 ? 0.01 : -0.01));
        clock.start();
        canvas.replot(QCustomPlot::rpQueuedRefresh);
        times.push_back(static_cast<double>(clock.nsecsElapsed()) * 1e-6);
    }
    std::sort(times.begin(), times.end());
    std::printf("pan of the contour plot with %d point labels (%d shown at first): median replot %.2f ms of %d steps\n",
                labels, shown, times[times.size() / 2], steps);
    return 0;
}
