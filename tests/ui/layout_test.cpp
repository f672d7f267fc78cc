// The shown window: labels not cut off, the nozzle drawn at equal scale and filling its
// plot. With VANTOREL_SCREENSHOT_DIR set the window is also saved as PNG images there, and
// the start-up and run times are printed.

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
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

// Every visible control lies inside the window and has at least the size it asks for.
void expect_no_clipped_controls(QWidget& window)
{
    const QRect inside = window.rect();
    for (QWidget* control : window.findChildren<QWidget*>()) {
        if (!control->isVisible()) continue;
        if (!qobject_cast<QAbstractButton*>(control) && !qobject_cast<QAbstractSpinBox*>(control) &&
            !qobject_cast<QComboBox*>(control))
            continue;
        const std::string name =
            control->metaObject()->className() + std::string(" ") +
            (qobject_cast<QAbstractButton*>(control) ? qobject_cast<QAbstractButton*>(control)->text().toStdString()
                                                     : control->objectName().toStdString());
        // Controls inside a scroll area may lie outside the view; they are reached by scrolling.
        bool scrolled = false;
        for (QWidget* p = control->parentWidget(); p; p = p->parentWidget())
            if (qobject_cast<QScrollArea*>(p)) scrolled = true;
        if (!scrolled) {
            const QRect box(control->mapTo(&window, QPoint(0, 0)), control->size());
            EXPECT_TRUE(inside.contains(box)) << name;
        }
        const QSize hint = control->minimumSizeHint();
        if (!hint.isValid() || control->maximumWidth() < hint.width()) continue;
        EXPECT_GE(control->width(), hint.width()) << name;
        EXPECT_GE(control->height(), hint.height()) << name;
    }
}

// At the smallest window size and the common screen sizes nothing is cut off, with each method
// and its options, after a contour and an efficiency run.
TEST(WindowLayout, NothingClipsFromTheMinimumSizeToFullHd)
{
    ScopedFreshParameters store;
    ThreadConsoleRedirect quiet([](std::string_view) {});
    apply_system_theme();
    MainWindow w;
    w.show();
    const QSize sizes[] = {
        {MainWindow::MINIMUM_WIDTH, MainWindow::MINIMUM_HEIGHT}, {1024, 700}, {1500, 900}, {1920, 1080}};
    for (const QSize size : sizes) {
        w.resize(size);
        for (const char* method : {"Ideal Nozzle", "TIC", "TOP"}) {
            const QString name =
                QStringLiteral("%1x%2_%3").arg(size.width()).arg(size.height()).arg(QString(method).replace(' ', '_'));
            SCOPED_TRACE(name.toStdString());
            w.contour().set_method(method);
            if (std::string(method) != "Ideal Nozzle" && !w.contour().boundary_layer_box()->isChecked())
                w.contour().boundary_layer_box()->click();
            w.contour().run_contour();
            QApplication::processEvents();
            expect_no_clipped_controls(w);
            save_screenshot(w, name + QStringLiteral("_results"));
            w.contour().run_efficiency();
            QApplication::processEvents();
            EXPECT_EQ(w.size(), size);
            expect_no_clipped_labels(w);
            expect_no_clipped_controls(w);
            save_screenshot(w, name);
        }
        // The search page, before and after a quick search.
        auto* pages = w.findChild<QTabWidget*>(QStringLiteral("mainPages"));
        ASSERT_NE(pages, nullptr);
        pages->setCurrentIndex(1);
        QApplication::processEvents();
        expect_no_clipped_labels(w);
        expect_no_clipped_controls(w);
        save_screenshot(w, QStringLiteral("%1x%2_search").arg(size.width()).arg(size.height()));
        // The trade-study page.
        pages->setCurrentIndex(2);
        QApplication::processEvents();
        expect_no_clipped_labels(w);
        expect_no_clipped_controls(w);
        save_screenshot(w, QStringLiteral("%1x%2_trade_study").arg(size.width()).arg(size.height()));
        pages->setCurrentIndex(0);
    }
    // An edit after the last run: the result stays on screen, marked out of date.
    parameters().set("Mach_exit", 4.0);
    QApplication::processEvents();
    EXPECT_FALSE(w.contour().shown_result_current());
    expect_no_clipped_labels(w);
    expect_no_clipped_controls(w);
    save_screenshot(w, "out_of_date");
    qApp->setStyleSheet(QString());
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
    auto* colour = qobject_cast<QComboBox*>(w.parameter_tabs().field("show_velocity"));
    colour->setCurrentIndex(colour->findText("Velocity"));
    emit colour->activated(colour->currentIndex());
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
