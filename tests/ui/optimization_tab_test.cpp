#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTextEdit>
#include <QThread>

#include "figures/figure.h"
#include "ui/optimization_worker.h"
#include "ui/plot_widget.h"
#include "ui_support.h"

namespace vantorel {
namespace {

class OptimizationTab : public test::WindowTest {
protected:
    void SetUp() override
    {
        parameters().set("n_lines", 12);
        parameters().set("optimization_depth", 1);
        parameters().set("optimization_resolution", 2);
    }
    // Runs the search from the button and waits for the window to take its result.
    void run_to_end(int timeout_ms = 60000)
    {
        w->opt_start_button->click();
        QTRY_VERIFY_WITH_TIMEOUT(w->opt_start_button->isEnabled(), timeout_ms);
    }
    std::vector<std::string> rows_of(QFormLayout* form)
    {
        std::vector<std::string> names;
        for (int r = 0; r < form->rowCount(); ++r)
            if (auto* item = form->itemAt(r, QFormLayout::LabelRole))
                names.push_back(item->widget()->property("param_name").toString().toStdString());
        return names;
    }
};

TEST_F(OptimizationTab, StartUpStateStepsAndMethodRows)
{
    EXPECT_TRUE(w->opt_start_button->isEnabled());
    EXPECT_FALSE(w->opt_cancel_button->isEnabled());
    EXPECT_EQ(w->opt_cancel_button->objectName(), "dangerButton");
    EXPECT_EQ(w->opt_eta_label->text(), "Optimization done in: --:--:--");
    EXPECT_EQ(w->opt_progress->value(), 0);
    EXPECT_TRUE(parameters().equals("optimize_TIC", 1));

    ScopedFreshParameters defaults;  // resolution 7, depth 3
    parameters().set("optimize_TIC", 1);
    EXPECT_EQ(w->compute_total_optimization_steps(), 147.0);
    parameters().set("optimize_TIC", 0);
    EXPECT_EQ(w->compute_total_optimization_steps(), 3.0 * 7 * 7 * 7);
}

TEST_F(OptimizationTab, MethodAndEnvelope)
{
    EXPECT_EQ(rows_of(w->opt_method_form), (std::vector<std::string>{"Mach_distribution", "truncation_distribution"}));
    const std::size_t general_rows = static_cast<std::size_t>(w->opt_general_form->rowCount());
    w->opt_method_combo->setCurrentText("TOP Optimization");
    EXPECT_EQ(rows_of(w->opt_method_form),
              (std::vector<std::string>{"Mach_distribution", "theta_initial", "theta_exit"}));
    EXPECT_TRUE(parameters().equals("optimize_TIC", 0));
    EXPECT_TRUE(parameters().equals("optimize_TOP", 1));
    EXPECT_EQ(static_cast<std::size_t>(w->opt_general_form->rowCount()), general_rows);

    auto* envelope = qobject_cast<QCheckBox*>(w->opt_env_active);
    ASSERT_NE(envelope, nullptr);
    EXPECT_FALSE(w->opt_env_max_length->isEnabled());
    envelope->setChecked(true);
    EXPECT_TRUE(parameters().get_bool("opt_geometric_envelope_active"));
    EXPECT_TRUE(w->opt_env_max_length->isEnabled());
    EXPECT_TRUE(w->opt_env_max_width->isEnabled());
    envelope->setChecked(false);
    EXPECT_FALSE(w->opt_env_max_width->isEnabled());
}

TEST_F(OptimizationTab, SearchRunsToDoneWithItsSummary)
{
    run_to_end();
    EXPECT_EQ(w->opt_eta_label->text(), "Done");
    EXPECT_EQ(w->opt_progress->value(), 100);
    EXPECT_FALSE(w->opt_cancel_button->isEnabled());
    const QStringList lines = w->opt_results_box->toPlainText().split('\n');
    // A notes paragraph (where the optimum lies against the ranges) may come before the last.
    ASSERT_GE(lines.size(), 11);
    EXPECT_EQ(lines[0], "OPTIMIZATION RESULTS");
    EXPECT_EQ(lines[1], QString(20, '='));
    EXPECT_EQ(lines[3], "Method: TIC");
    EXPECT_EQ(lines[4], "Boundary Layer Effects Not Included");
    EXPECT_TRUE(lines[6].startsWith("Optimum Thrust Coefficient: "));
    EXPECT_EQ(lines[6].section(": ", 1).section('.', 1).size(), 4);  // 4 decimals
    EXPECT_TRUE(lines[8].startsWith("Optimum Truncation: ") && lines[8].endsWith(" %"));
    EXPECT_EQ(lines.back(), "Use these values as input parameters in the contour calculation section to obtain the "
                         "optimal nozzle contour.");
    // The search drew its last design and the history into the two plots.
    EXPECT_FALSE(w->opt_plot_geom->ax()->snapshot().lines.empty());
    EXPECT_FALSE(w->opt_plot_cf->ax()->snapshot().lines.empty());
}

TEST_F(OptimizationTab, SummaryShowsMissingValuesAsDashes)
{
    parameters().set("optimize_TIC", 1);
    const QString text = MainWindow::optimization_summary(Record{{"Cf_max", 1.5}, {"Ma_max", 3.0}, {"truncation_max", nullptr}});
    EXPECT_TRUE(text.contains("Optimum Truncation: — %"));
    EXPECT_TRUE(text.contains("Optimum Thrust Coefficient: 1.5000"));
    const QString top = MainWindow::optimization_summary(Record{{"method", "TOP"}, {"Cf_max", 1.5}, {"Ma_max", 3.0},
                                                                {"theta_initial_max", 35.0}, {"theta_exit_max", nullptr}});
    EXPECT_TRUE(top.contains("Optimum Max. Wall Angle: 35.000 °"));
    EXPECT_TRUE(top.contains("Optimum Exit Wall Angle: — °"));

    // The search's notes on where the optimum lies come before the closing sentence.
    const QString noted = MainWindow::optimization_summary(
        Record{{"method", "TOP"}, {"Cf_max", 1.5}, {"Ma_max", 3.0}, {"theta_initial_max", 33.3},
               {"theta_exit_max", 1.96},
               {"search_notes", "The optimum of theta_initial (33.3) lies outside its first-pass range 35.0 to 45.0.\n"
                                "The optimum of theta_exit (1.96) lies on the edge of the last level's grid."}});
    const QStringList lines = noted.split('\n');
    ASSERT_GE(lines.size(), 4);
    EXPECT_EQ(lines[lines.size() - 4], "The optimum of theta_initial (33.3) lies outside its first-pass range 35.0 to 45.0.");
    EXPECT_EQ(lines[lines.size() - 3], "The optimum of theta_exit (1.96) lies on the edge of the last level's grid.");
    EXPECT_TRUE(lines.back().startsWith("Use these values"));
}

TEST_F(OptimizationTab, CancelFailureAndNoValidDesign)
{
    // Cancel early in the default search (147 designs): "Cancelling...", then "Cancelled"
    // and empty plots.
    {
        ScopedFreshParameters defaults;
        parameters().set("optimize_TIC", 1);
        w->opt_start_button->click();
        ASSERT_NE(w->worker, nullptr);
        QTRY_VERIFY_WITH_TIMEOUT(w->opt_eta_label->text().startsWith("Optimization done in"), 30000);
        w->opt_cancel_button->click();
    EXPECT_EQ(w->opt_eta_label->text(), "Cancelling...");
    EXPECT_FALSE(w->opt_cancel_button->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(w->opt_start_button->isEnabled(), 30000);
    EXPECT_EQ(w->opt_eta_label->text(), "Cancelled");
    EXPECT_EQ(w->opt_results_box->toPlainText(), "Optimization cancelled by user.");
    EXPECT_EQ(w->opt_progress->value(), 0);
    QTRY_VERIFY(w->opt_plot_geom->ax()->snapshot().lines.empty());
    }

    // A search that cannot run fails, and the window is ready again.
    parameters().set("optimization_resolution", 0);
    run_to_end();
    EXPECT_EQ(w->opt_eta_label->text(), "Failed");
    EXPECT_TRUE(w->opt_results_box->toPlainText().startsWith("Optimization failed."));

    // No design qualifies: the three-line advice, the status left as it was.
    parameters().set("optimization_resolution", 2);
    parameters().set("massflow", 22000.0);
    run_to_end();
    EXPECT_EQ(w->opt_results_box->toPlainText(),
              "The resulting thrust coefficients are too high or too low.\n"
              "Please check your Combustion Chamber Parameters.\n"
              "(Especially: Massflow, Combustion Chamber Pressure and Geometry)");
}

TEST_F(OptimizationTab, WindowStaysResponsiveAndClosesCleanlyDuringASearch)
{
    ScopedFreshParameters defaults;  // the default search: long enough to close it midway
    parameters().set("optimize_TIC", 1);
    w->opt_start_button->click();
    // The GUI thread keeps handling events while the worker evaluates.
    int ticks = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] { ++ticks; });
    tick.start(5);
    QTRY_VERIFY_WITH_TIMEOUT(w->opt_progress->value() >= 1, 30000);
    EXPECT_GT(ticks, 0);
    QPointer<QThread> thread = w->opt_thread;
    ASSERT_TRUE(thread);
    w->close();  // asks the search to stop and waits for it
    EXPECT_FALSE(thread && thread->isRunning());
    w.reset();  // no "QThread destroyed while running"
    QCoreApplication::processEvents();
}

}  // namespace
}  // namespace vantorel
