#include <gtest/gtest.h>

#include <QCheckBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QThread>

#include "figures/figure.h"
#include "ui/input_errors.h"
#include "ui/optimization_worker.h"
#include "ui/plot_widget.h"
#include "ui/widgets.h"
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
        optimization().start_button()->click();
        QTRY_VERIFY_WITH_TIMEOUT(optimization().start_button()->isEnabled(), timeout_ms);
    }
};

TEST_F(OptimizationTab, StartUpStateStepsAndMethodRows)
{
    EXPECT_TRUE(optimization().start_button()->isEnabled());
    EXPECT_FALSE(optimization().cancel_button()->isEnabled());
    EXPECT_EQ(optimization().cancel_button()->objectName(), "dangerButton");
    EXPECT_EQ(optimization().status_text(), "Optimization done in: --:--:--");
    EXPECT_EQ(optimization().progress(), 0);
    EXPECT_TRUE(parameters().equals("optimize_TIC", 1));

    ScopedFreshParameters defaults;  // resolution 7, depth 3
    parameters().set("optimize_TIC", 1);
    EXPECT_EQ(OptimizationRoom::total_steps(), 147.0);
    parameters().set("optimize_TIC", 0);
    EXPECT_EQ(OptimizationRoom::total_steps(), 3.0 * 7 * 7 * 7);
}

TEST_F(OptimizationTab, MethodAndEnvelope)
{
    OptimizationRoom& room = optimization();
    EXPECT_EQ(room.variable_keys(), QStringList({"Mach_distribution", "truncation_distribution"}));
    const QStringList settings = room.setting_keys();
    EXPECT_EQ(settings,
              QStringList({"n_lines", "optimization_depth", "optimization_resolution", "opt_geometric_envelope_active",
                           "opt_geometric_envelope_max_length", "opt_geometric_envelope_max_width"}));
    room.set_method("TOP Optimization");
    EXPECT_EQ(room.variable_keys(), QStringList({"Mach_distribution", "theta_initial", "theta_exit"}));
    EXPECT_TRUE(parameters().equals("optimize_TIC", 0));
    EXPECT_TRUE(parameters().equals("optimize_TOP", 1));
    EXPECT_EQ(room.setting_keys(), settings);

    auto* envelope = qobject_cast<QCheckBox*>(room.setting_field("opt_geometric_envelope_active"));
    ASSERT_NE(envelope, nullptr);
    QWidget* max_length = room.setting_field("opt_geometric_envelope_max_length");
    QWidget* max_width = room.setting_field("opt_geometric_envelope_max_width");
    EXPECT_FALSE(max_length->isEnabled());
    envelope->setChecked(true);
    EXPECT_TRUE(parameters().get_bool("opt_geometric_envelope_active"));
    EXPECT_TRUE(max_length->isEnabled());
    EXPECT_TRUE(max_width->isEnabled());
    envelope->setChecked(false);
    EXPECT_FALSE(max_width->isEnabled());
}

TEST_F(OptimizationTab, SearchRunsToDoneWithItsSummary)
{
    run_to_end();
    EXPECT_EQ(optimization().status_text(), "Done");
    EXPECT_EQ(optimization().progress(), 100);
    EXPECT_FALSE(optimization().cancel_button()->isEnabled());
    const QStringList lines = optimization().summary_text().split('\n');
    // A notes paragraph (where the optimum lies against the ranges) may come before the last.
    ASSERT_GE(lines.size(), 11);
    EXPECT_EQ(lines[0], "OPTIMIZATION RESULTS");
    EXPECT_EQ(lines[1], QString(20, '='));
    EXPECT_EQ(lines[3], "Method: TIC");
    EXPECT_EQ(lines[4], "Boundary Layer Effects Not Included");
    EXPECT_TRUE(lines[6].startsWith("Optimum Thrust Coefficient: "));
    EXPECT_EQ(lines[6].section(": ", 1).section('.', 1).size(), 4);  // 4 decimals
    EXPECT_TRUE(lines[8].startsWith("Optimum Truncation: ") && lines[8].endsWith(" %"));
    EXPECT_EQ(lines.back(),
              "Use these values as input parameters in the contour calculation section to obtain the "
              "optimal nozzle contour.");
    // The search drew its last design and the history into the two plots.
    EXPECT_FALSE(optimization().design_plot().ax()->snapshot().lines.empty());
    EXPECT_FALSE(optimization().history_plot().ax()->snapshot().lines.empty());
}

TEST_F(OptimizationTab, SummaryShowsMissingValuesAsDashes)
{
    parameters().set("optimize_TIC", 1);
    const QString text =
        OptimizationRoom::summary(Record{{"Cf_max", 1.5}, {"Ma_max", 3.0}, {"truncation_max", nullptr}});
    EXPECT_TRUE(text.contains("Optimum Truncation: — %"));
    EXPECT_TRUE(text.contains("Optimum Thrust Coefficient: 1.5000"));
    const QString top = OptimizationRoom::summary(Record{
        {"method", "TOP"}, {"Cf_max", 1.5}, {"Ma_max", 3.0}, {"theta_initial_max", 35.0}, {"theta_exit_max", nullptr}});
    EXPECT_TRUE(top.contains("Optimum Max. Wall Angle: 35.000 °"));
    EXPECT_TRUE(top.contains("Optimum Exit Wall Angle: — °"));

    // The search's notes on where the optimum lies come before the closing sentence.
    const QString noted = OptimizationRoom::summary(
        Record{{"method", "TOP"},
               {"Cf_max", 1.5},
               {"Ma_max", 3.0},
               {"theta_initial_max", 33.3},
               {"theta_exit_max", 1.96},
               {"search_notes",
                "The optimum of theta_initial (33.3) lies outside its first-pass range 35.0 to 45.0.\n"
                "The optimum of theta_exit (1.96) lies on the edge of the last level's grid."}});
    const QStringList lines = noted.split('\n');
    ASSERT_GE(lines.size(), 4);
    EXPECT_EQ(lines[lines.size() - 4],
              "The optimum of theta_initial (33.3) lies outside its first-pass range 35.0 to 45.0.");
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
        optimization().start_button()->click();
        ASSERT_TRUE(optimization().search_running());
        QTRY_VERIFY_WITH_TIMEOUT(optimization().status_text().startsWith("Optimization done in"), 30000);
        optimization().cancel_button()->click();
        EXPECT_EQ(optimization().status_text(), "Cancelling...");
        EXPECT_FALSE(optimization().cancel_button()->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(optimization().start_button()->isEnabled(), 30000);
        EXPECT_EQ(optimization().status_text(), "Cancelled");
        EXPECT_EQ(optimization().summary_text(), "Optimization cancelled by user.");
        EXPECT_EQ(optimization().progress(), 0);
        QTRY_VERIFY(optimization().design_plot().ax()->snapshot().lines.empty());
    }

    // A search that cannot run fails, and the window is ready again.
    parameters().set("optimization_resolution", 0);
    run_to_end();
    EXPECT_EQ(optimization().status_text(), "Failed");
    EXPECT_TRUE(optimization().summary_text().startsWith("Optimization failed."));

    // No design qualifies: the three-line advice, the status left as it was.
    parameters().set("optimization_resolution", 2);
    parameters().set("massflow", 22000.0);
    run_to_end();
    EXPECT_EQ(optimization().summary_text(),
              "The resulting thrust coefficients are too high or too low.\n"
              "Please check the chamber and flow properties.\n"
              "(Especially: Mass flow [kg/s], Chamber pressure [Pa] and the geometry)");
}

// A setting the search refuses is told before a thread starts, in the words of its field, at
// the field on its tab; a refused key of the contour page is passed on with the same text.
TEST_F(OptimizationTab, RefusedSettingsAreToldAtTheirField)
{
    OptimizationRoom& room = optimization();
    auto* tabs = room.findChild<QTabWidget*>();
    ASSERT_NE(tabs, nullptr);
    w->show();
    QApplication::setActiveWindow(w.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    qobject_cast<QTabWidget*>(w->centralWidget())->setCurrentWidget(&room);

    const struct {
        const char* method;
        const char* key;
        Value value;
        const char* text;  // after "Optimization failed.\n"
        const char* tab;   // empty: the field is on the contour page
    } cases[] = {
        {"TIC Optimization", "optimization_resolution", 0,
         "Optimization resolution [-] = 0 is not accepted: it must be a whole number from 1 to 1000. "
         "(optimization_resolution)",
         "General"},
        {"TIC Optimization", "Mach_distribution_to", 25.0,
         "Exit Mach number [-] (first-pass range, upper end) = 25 is not accepted: it must be at least 1 and at "
         "most 20. (Mach_distribution_to)",
         "Optimization variables"},
        {"TOP Optimization", "theta_exit_from", -1.0,
         "Exit wall angle [°] (first-pass range, lower end) = -1 is not accepted: it must be at least 0 and less "
         "than 90. (theta_exit_from)",
         "Optimization variables"},
        {"TIC Optimization", "CC_P", 50000.0,
         "Chamber pressure [Pa] = 50000 is not accepted: it must exceed Ambient pressure [Pa] = 101325 for the "
         "gas to flow out through the nozzle. (CC_P)",
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        room.set_method(c.method);
        tabs->setCurrentIndex(c.tab == std::string("General") ? 1 : 0);
        const Value saved = parameters().get(c.key);
        QWidget* field = room.input_field(c.key);
        if (field) set_field_value_silently(field, c.value);  // as typed: the field shows what the store holds
        parameters().set(c.key, c.value);
        QSignalSpy passed_on(&room, &OptimizationRoom::input_refused);

        room.start_button()->click();
        EXPECT_FALSE(room.search_running());
        EXPECT_TRUE(room.start_button()->isEnabled());
        EXPECT_EQ(room.status_text(), "Failed");
        EXPECT_EQ(room.summary_text().toStdString(), "Optimization failed.\n" + std::string(c.text));
        if (*c.tab) {
            ASSERT_NE(field, nullptr);
            EXPECT_EQ(tabs->tabText(tabs->currentIndex()), c.tab);
            EXPECT_TRUE(is_marked_refused(field));
            EXPECT_EQ(QApplication::focusWidget(), field);
            EXPECT_EQ(passed_on.count(), 0);
        } else {
            ASSERT_EQ(passed_on.count(), 1);
            EXPECT_EQ(passed_on[0][0].toString(), c.key);
            // The window shows the contour page with the field marked.
            EXPECT_EQ(qobject_cast<QTabWidget*>(w->centralWidget())->currentWidget(), &contour());
            EXPECT_TRUE(is_marked_refused(w->parameter_tabs().field(c.key)));
            qobject_cast<QTabWidget*>(w->centralWidget())->setCurrentWidget(&room);
        }
        parameters().set(c.key, saved);
        set_field_value_silently(field, saved);
    }
}

TEST_F(OptimizationTab, WindowStaysResponsiveAndClosesCleanlyDuringASearch)
{
    ScopedFreshParameters defaults;  // the default search: long enough to close it midway
    parameters().set("optimize_TIC", 1);
    optimization().start_button()->click();
    // The GUI thread keeps handling events while the worker evaluates.
    int ticks = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] { ++ticks; });
    tick.start(5);
    QTRY_VERIFY_WITH_TIMEOUT(optimization().progress() >= 1, 30000);
    EXPECT_GT(ticks, 0);
    ASSERT_TRUE(optimization().search_running());
    w->project().ask_unsaved_changes = [] { return QMessageBox::Discard; };  // the settings above are edits
    w->close();                                                              // asks the search to stop and waits for it
    EXPECT_FALSE(optimization().search_running());
    w.reset();  // no "QThread destroyed while running"
    QCoreApplication::processEvents();
}

}  // namespace
}  // namespace vantorel
