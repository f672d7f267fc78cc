#include <gtest/gtest.h>

#include <QCheckBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTabWidget>
#include <QThread>

#include "figures/figure.h"
#include "ui/input_errors.h"
#include "ui/optimization_worker.h"
#include "ui/plot_widget.h"
#include "ui/room_support.h"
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
    EXPECT_EQ(optimization().status_text(), "Ready");
    EXPECT_EQ(optimization().progress(), 0);
    EXPECT_FALSE(optimization().apply_button()->isEnabled());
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
    optimization().start_button()->click();
    EXPECT_TRUE(optimization().cancel_button()->isEnabled());  // while it runs
    EXPECT_TRUE(optimization().status_text().startsWith("Time to go: "));
    QTRY_VERIFY_WITH_TIMEOUT(optimization().start_button()->isEnabled(), 60000);
    // The time it took, not a time to go.
    EXPECT_TRUE(optimization().status_text().contains(QRegularExpression("^Finished in \\d+\\.\\d s$")))
        << optimization().status_text().toStdString();
    EXPECT_EQ(optimization().progress(), 100);
    EXPECT_FALSE(optimization().cancel_button()->isEnabled());
    EXPECT_TRUE(optimization().apply_button()->isEnabled());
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
    EXPECT_EQ(lines.back(), "Apply optimum puts these values into the contour calculation and computes its contour.");
    // The search drew its last design and the history of its four designs into the two plots
    // (the design of Mach 7 cut at 100 % has a negative thrust coefficient: a gap, not a point).
    const AxesSnapshot design = optimization().design_plot().shown();
    EXPECT_FALSE(design.lines.empty());
    EXPECT_EQ(design.title, "Truncated ideal contour (TIC) search");
    const AxesSnapshot history = optimization().history_plot().shown();
    ASSERT_FALSE(history.lines.empty());
    EXPECT_EQ(history.lines.back().x, (std::vector<double>{1.0, 2.0, 3.0}));
    for (const double Cf : history.lines.back().y) EXPECT_GT(Cf, 0.0);
    EXPECT_EQ(history.title, "Truncated ideal contour (TIC) search history");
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
    EXPECT_TRUE(lines.back().startsWith("Apply optimum puts these values"));
}

TEST_F(OptimizationTab, CancelKeepsThePlotsAndTheBestDesignSoFar)
{
    ScopedFreshParameters defaults;
    parameters().set("optimize_TIC", 1);
    parameters().set("optimization_resolution", 30);  // 2700 designs: seconds, cancelled long before the end
    OptimizationRoom& room = optimization();
    room.start_button()->click();
    ASSERT_TRUE(room.search_running());
    QTRY_VERIFY_WITH_TIMEOUT(room.progress() >= 1, 30000);  // a few dozen designs taken
    room.cancel_button()->click();
    EXPECT_EQ(room.status_text(), "Cancelling...");
    EXPECT_FALSE(room.cancel_button()->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(room.start_button()->isEnabled(), 30000);

    const QRegularExpressionMatch stop =
        QRegularExpression("^Cancelled after (\\d+) of 2700 designs$").match(room.status_text());
    ASSERT_TRUE(stop.hasMatch()) << room.status_text().toStdString();
    const int taken = stop.captured(1).toInt();
    EXPECT_GE(taken, 27);
    EXPECT_LT(taken, 2700);
    EXPECT_FALSE(room.cancel_button()->isEnabled());
    EXPECT_GT(room.progress(), 0);  // where the search stopped
    EXPECT_LT(room.progress(), 100);

    // The best design so far, marked as such, and ready to be applied.
    const QStringList lines = room.summary_text().split('\n');
    EXPECT_EQ(
        lines[0],
        QStringLiteral("OPTIMIZATION RESULTS (best design so far: cancelled after %1 of 2700 designs)").arg(taken));
    EXPECT_TRUE(lines[6].startsWith("Optimum Thrust Coefficient: "));
    EXPECT_TRUE(room.apply_button()->isEnabled());
    ASSERT_TRUE(room.optimum().has_value());

    // Both plots still show the search: the last design and the history up to it.
    EXPECT_FALSE(room.design_plot().shown().lines.empty());
    const AxesSnapshot history = room.history_plot().shown();
    ASSERT_FALSE(history.lines.empty());
    EXPECT_LE(history.lines.back().x.back(), taken);
}

TEST_F(OptimizationTab, FailureAndNoValidDesign)
{
    // A search that cannot run fails, and the window is ready again.
    parameters().set("optimization_resolution", 0);
    run_to_end();
    EXPECT_EQ(optimization().status_text(), "Failed");
    EXPECT_TRUE(optimization().summary_text().startsWith("Optimization failed."));
    EXPECT_FALSE(optimization().cancel_button()->isEnabled());
    EXPECT_FALSE(optimization().apply_button()->isEnabled());

    // No design qualifies: the three-line advice, the status left as it was.
    parameters().set("optimization_resolution", 2);
    parameters().set("massflow", 22000.0);
    run_to_end();
    EXPECT_EQ(optimization().summary_text(),
              "The resulting thrust coefficients are too high or too low.\n"
              "Please check the chamber and flow properties.\n"
              "(Especially: Mass flow [kg/s], Chamber pressure [Pa] and the geometry)");
    EXPECT_TRUE(optimization().status_text().startsWith("Finished in "));
    EXPECT_FALSE(optimization().apply_button()->isEnabled());
    // Every design was implausible: the history has no point, in particular none at Cf 0.
    EXPECT_TRUE(optimization().history_plot().shown().lines.empty());
}

// A TOP search whose flows fail for some wall angles (at n 20 the Mach 3 walls of 35/2 degrees
// and the 45 degree walls have no valid flow): those designs are gaps in the history, never
// points at Cf 0.
TEST_F(OptimizationTab, FailedDesignsAreGapsInTheHistory)
{
    optimization().set_method("TOP Optimization");
    parameters().set("n_lines", 20);
    parameters().set("include_blasius_boundary_layer", true);
    parameters().set("Mach_distribution_from", 3.0);
    parameters().set("Mach_distribution_to", 4.0);
    run_to_end();
    ASSERT_TRUE(optimization().optimum().has_value()) << optimization().summary_text().toStdString();

    const AxesSnapshot history = optimization().history_plot().shown();
    EXPECT_EQ(history.title, "Thrust-optimised parabola (TOP) search history");
    ASSERT_FALSE(history.lines.empty());
    std::size_t points = 0;
    for (const Line& run : history.lines) {
        points += run.x.size();
        for (const double Cf : run.y) EXPECT_GT(Cf, 0.0);
    }
    // Some design before the last plotted one has no point.
    EXPECT_LT(static_cast<double>(points), history.lines.back().x.back());
    EXPECT_EQ(optimization().design_plot().shown().title, "Thrust-optimised parabola (TOP) search");
}

// "Apply optimum" puts the optimum into the contour inputs; the window switches the contour
// page to the method and computes the contour. The truncation page's own default criterion
// (30 %) must not replace the optimum's truncation.
TEST_F(OptimizationTab, ApplyOptimumSetsTheContourInputsAndRunsTheContour)
{
    for (const char* method : {"TIC Optimization", "TOP Optimization"}) {
        SCOPED_TRACE(method);
        choose_method(METHOD_IDEAL);
        optimization().set_method(method);
        parameters().set("n_lines", 20);
        parameters().set("Mach_distribution_from", 3.0);
        parameters().set("Mach_distribution_to", 4.0);
        run_to_end();
        ASSERT_TRUE(optimization().optimum().has_value());
        const OptimumInputs optimum = *optimization().optimum();

        optimization().apply_button()->click();
        const bool tic = method == std::string("TIC Optimization");
        EXPECT_EQ(optimum.method, tic ? METHOD_TIC : METHOD_TOP);
        EXPECT_EQ(contour().method(), optimum.method);
        EXPECT_EQ(qobject_cast<QTabWidget*>(w->centralWidget())->currentWidget(), &contour());
        for (const auto& [key, value] : optimum.values) {
            EXPECT_EQ(parameters().get(key), value) << key;
            if (QWidget* field = tabs().field(key)) {  // the field shows it too
                EXPECT_EQ(field_value(field), value.number()) << key;
            }
        }
        const std::vector<std::string> keys = [&] {
            std::vector<std::string> k;
            for (const auto& entry : optimum.values) k.push_back(entry.first);
            return k;
        }();
        const std::vector<std::string> expected =
            tic ? std::vector<std::string>{"Mach_exit", "max_length_percent", "max_length",
                                           "ER",        "max_width",          "exit_angle"}
                : std::vector<std::string>{"Mach_exit", "theta_max_deg", "theta_exit_deg"};
        EXPECT_EQ(keys, expected);
        EXPECT_GE(optimum.values[0].second.number().value_or(0.0), 3.0);  // from the searched range
        // The contour was computed, from these inputs.
        ASSERT_TRUE(contour().result().has_value());
        EXPECT_TRUE(contour().shown_result_current());
        qobject_cast<QTabWidget*>(w->centralWidget())->setCurrentWidget(&optimization());
    }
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
    ScopedFreshParameters defaults;
    parameters().set("optimize_TIC", 1);
    parameters().set("optimization_resolution", 30);  // 2700 designs: long enough to close it midway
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
