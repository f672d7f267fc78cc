// The shown window: labels not cut off, the nozzle drawn at equal scale and filling its
// plot. With VANTOREL_SCREENSHOT_DIR set the window is also saved as PNG images there, and
// the start-up and run times are printed.

#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QTabWidget>
#include <qcustomplot.h>

#include <iostream>

#include "ui/plot_widget.h"
#include "ui/theme.h"
#include "ui_support.h"

namespace vantorel::test {
namespace {

void save_screenshot(QWidget& window, const QString& name)
{
    const QString dir = qEnvironmentVariable("VANTOREL_SCREENSHOT_DIR");
    if (dir.isEmpty()) return;
    QDir().mkpath(dir);
    window.grab().save(QDir(dir).filePath(name + ".png"));
}

// Every visible label of the shown tab has room for its text.
void expect_no_clipped_labels(QWidget& root)
{
    for (QLabel* label : root.findChildren<QLabel*>()) {
        if (!label->isVisible() || label->text().isEmpty() || label->wordWrap()) continue;
        EXPECT_GE(label->width(), label->minimumSizeHint().width()) << label->text().toStdString();
    }
}

TEST(WindowLayout, NozzleAtEqualScaleFillsThePlot)
{
    ScopedFreshParameters store;
    ThreadConsoleRedirect quiet([](std::string_view) {});
    const bool report_times = !qEnvironmentVariableIsEmpty("VANTOREL_SCREENSHOT_DIR");

    QElapsedTimer clock;
    clock.start();
    apply_system_theme();  // as the application starts
    MainWindow w;
    w.show();
    QApplication::processEvents();
    const qint64 startup_ms = clock.elapsed();
    if (report_times) std::cout << "start-up (window built and shown): " << startup_ms << " ms\n";
    expect_no_clipped_labels(w);
    save_screenshot(w, "startup");

    for (const char* method : {"Ideal Nozzle", "TIC", "TOP"}) {
        SCOPED_TRACE(method);
        w.contour().set_method(method);
        if (std::string(method) == "TOP") w.contour().flowfield_box()->click();
        clock.restart();
        w.contour().run_contour();
        QApplication::processEvents();
        const qint64 run_ms = clock.elapsed();
        if (report_times) std::cout << method << " contour run + redraw: " << run_ms << " ms\n";

        QCustomPlot* canvas = w.contour().plot().canvas();
        const QRect box = canvas->axisRect()->rect();
        // One millimetre is as long across as along the axis.
        const double x_scale = box.width() / canvas->xAxis->range().size();
        const double y_scale = box.height() / canvas->yAxis->range().size();
        EXPECT_NEAR(x_scale / y_scale, 1.0, 0.02);
        // The nozzle uses the width of the plot.
        EXPECT_GT(box.width(), 0.7 * canvas->width());
        expect_no_clipped_labels(w);
        save_screenshot(w, QStringLiteral("contour_%1").arg(QString(method).replace(' ', '_')));
    }

    // The TOP flow field coloured by velocity, with its colour bar beside the nozzle.
    qobject_cast<QCheckBox*>(w.parameter_tabs().field("show_velocity"))->click();
    w.contour().run_contour();
    QApplication::processEvents();
    QCPColorScale* scale = nullptr;
    for (QCPLayoutElement* element : w.contour().plot().canvas()->plotLayout()->elements(false))
        if (auto* s = qobject_cast<QCPColorScale*>(element)) scale = s;
    ASSERT_NE(scale, nullptr);
    EXPECT_GE(scale->outerRect().width(), 40);  // bar and tick labels
    EXPECT_LE(scale->outerRect().right(), w.contour().plot().canvas()->width());
    save_screenshot(w, "contour_TOP_velocity");

    w.contour().set_method("TIC");
    w.contour().boundary_layer_box()->click();
    clock.restart();
    w.contour().run_efficiency();
    QApplication::processEvents();
    if (report_times) std::cout << "TIC efficiency run with boundary layer + redraw: " << clock.elapsed() << " ms\n";
    EXPECT_TRUE(w.contour().report_exportable());
    expect_no_clipped_labels(w);
    save_screenshot(w, "efficiency_TIC");

    for (int tab = 1; tab < w.parameter_tabs().count(); ++tab) {
        w.parameter_tabs().setCurrentIndex(tab);
        QApplication::processEvents();
        expect_no_clipped_labels(w);
        save_screenshot(w, QStringLiteral("parameters_%1").arg(tab));
    }
    qApp->setStyleSheet(QString());
}

}  // namespace
}  // namespace vantorel::test
