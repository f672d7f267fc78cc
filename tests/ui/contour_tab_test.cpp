// The contour tab: what start-up leaves in the store, and the rules that keep the method
// switches, the option boxes and the plot switches consistent.

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QMenuBar>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>

#include "ui/plot_widget.h"
#include "ui/vocabulary.h"
#include "ui/widgets.h"
#include "ui_support.h"

namespace vantorel::test {
namespace {

QStringList tab_titles(const QTabWidget* tabs)
{
    QStringList titles;
    for (int i = 0; i < tabs->count(); ++i) titles << tabs->tabText(i);
    return titles;
}

QStringList geometry_keys(const MainWindow& w)
{
    QStringList keys;
    for (int row = 0; row < w.geometry_form->rowCount(); ++row)
        keys << w.geometry_form->itemAt(row, QFormLayout::LabelRole)->widget()->property("param_name").toString();
    return keys;
}

Value stored(const char* key) { return parameters().get(key); }

TEST_F(WindowTest, StartUpWritesExactlyTheElevenSwitches)
{
    const std::vector<std::pair<std::string, Value>> expected = {
        {"ER", 0},         {"TIC", 0},        {"TOP", 0},       {"TOPflow", 0},      {"exit_angle", 0},
        {"ideal", 1},      {"max_length", 0}, {"max_length_percent", 0},             {"max_width", 0},
        {"optimize_TIC", 1}, {"optimize_TOP", 0}};
    EXPECT_EQ(parameters().list_set_values(), expected);
    for (const auto& [key, value] : parameters().list_set_values())
        EXPECT_EQ(value.kind(), ValueKind::Integer) << key;
}

TEST_F(WindowTest, StartUpState)
{
    EXPECT_EQ(w->windowTitle(), "Vantorel");
    EXPECT_EQ(w->size(), QSize(1500, 900));
    EXPECT_EQ(w->method_combo->currentText(), "Ideal Nozzle");
    EXPECT_EQ(w->method_combo->width(), INPUT_WIDTH + 40);
    EXPECT_TRUE(w->topflow_checkbox->isHidden());
    EXPECT_TRUE(w->bl_checkbox->isHidden());
    for (const char* key : {"mu_0", "S", "T_ref"}) EXPECT_TRUE(w->flow_widgets.at(key).field->isHidden()) << key;
    EXPECT_EQ(tab_titles(w->param_tabs),
              QStringList({"Calculation Parameters", "Flow Properties", "Geometry", "Plot"}));
    EXPECT_EQ(tab_titles(w->main_tabs), QStringList({"Contour Calculation", "Contour Optimization"}));
    EXPECT_FALSE(w->export_contour_button->isEnabled());
    EXPECT_FALSE(w->export_eff_button->isEnabled());
    EXPECT_FALSE(w->last_result.has_value());
    EXPECT_TRUE(w->current_project_file.isEmpty());
    EXPECT_TRUE(w->arc_auto_link);
    EXPECT_EQ(w->theme_timer->interval(), 2000);
    EXPECT_TRUE(w->theme_timer->isActive());
    // The default viscosity keeps six decimals in its field; the store keeps its default.
    EXPECT_EQ(flow_field("mu_0")->text(), "1.1e-05");
    EXPECT_EQ(stored("mu_0"), Value(1.12e-05));
    EXPECT_EQ(flow_field("CC_P")->text(), "2.06e+07");
}

TEST_F(WindowTest, MenusHoldTheirEntries)
{
    QStringList menus;
    std::vector<QStringList> entries;
    for (QAction* menu_action : w->menuBar()->actions()) {
        menus << menu_action->text();
        QStringList texts;
        for (QAction* a : menu_action->menu()->actions()) texts << (a->isSeparator() ? "-" : a->text());
        entries.push_back(texts);
        for (QAction* a : menu_action->menu()->actions()) EXPECT_TRUE(a->shortcut().isEmpty());
    }
    EXPECT_EQ(menus, QStringList({"File", "Help"}));
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0], QStringList({"Save", "Save As…", "Load…", "-", "Exit"}));
    EXPECT_EQ(entries[1], QStringList({"How it works", "Support", "-", "About"}));

    BoxCloser closer;
    w->show_about();
    ASSERT_EQ(closer.seen.size(), 1u);
    EXPECT_EQ(closer.seen[0].title, "Vantorel");
    EXPECT_EQ(closer.seen[0].text, "Vantorel\nRocket Nozzle Design\nVersion 1.1.2\n\n");
}

struct MethodCase {
    const char* method;
    int ideal, tic, top;
    double max_length_percent;  // the truncation criterion in force; the others are 0
    bool viscosity_shown;
    bool topflow_shown;
    bool bl_shown;
    QStringList param_tabs;
    QStringList geometry;
    bool quantities_enabled;
};

TEST_F(WindowTest, MethodChangeTable)
{
    const QStringList plain = {"Calculation Parameters", "Flow Properties", "Geometry", "Plot"};
    const QStringList with_truncation = {"Calculation Parameters", "Flow Properties", "Geometry",
                                         "Truncation Criterion", "Plot"};
    const std::vector<MethodCase> cases = {
        {"TIC", 0, 1, 0, 30.0, true, false, true, with_truncation, {"rad_throat", "rad_arc"}, true},
        {"TOP", 0, 0, 1, 0.0, true, true, true, plain, {"rad_throat", "rad_arc", "theta_max_deg", "theta_exit_deg"}, false},
        {"Ideal Nozzle", 1, 0, 0, 0.0, false, false, false, plain, {"rad_throat", "rad_arc"}, true},
        {"TOP", 0, 0, 1, 0.0, true, true, true, plain, {"rad_throat", "rad_arc", "theta_max_deg", "theta_exit_deg"}, false},
        {"TIC", 0, 1, 0, 30.0, true, false, true, with_truncation, {"rad_throat", "rad_arc"}, true},
    };
    // A ticked quantity is unticked by TOP; its keys become false.
    w->physics_checkboxes[0].main->click();
    for (const MethodCase& c : cases) {
        SCOPED_TRACE(c.method);
        choose_method(c.method);
        EXPECT_EQ(stored("ideal"), Value(c.ideal));
        EXPECT_EQ(stored("TIC"), Value(c.tic));
        EXPECT_EQ(stored("TOP"), Value(c.top));
        EXPECT_EQ(stored("TOPflow"), Value(0));
        if (c.max_length_percent > 0) EXPECT_EQ(stored("max_length_percent"), Value(c.max_length_percent));
        else EXPECT_EQ(stored("max_length_percent"), Value(0));
        for (const char* key : {"max_length", "max_width", "ER", "exit_angle"}) EXPECT_EQ(stored(key), Value(0)) << key;
        for (const char* key : {"mu_0", "S", "T_ref"})
            EXPECT_EQ(!w->flow_widgets.at(key).field->isHidden(), c.viscosity_shown) << key;
        EXPECT_EQ(!w->topflow_checkbox->isHidden(), c.topflow_shown);
        EXPECT_FALSE(w->topflow_checkbox->isChecked());
        EXPECT_EQ(!w->bl_checkbox->isHidden(), c.bl_shown);
        EXPECT_EQ(w->bl_checkbox->isEnabled(), c.bl_shown);
        EXPECT_EQ(tab_titles(w->param_tabs), c.param_tabs);
        EXPECT_EQ(geometry_keys(*w), c.geometry);
        for (const auto& block : w->physics_checkboxes) {
            EXPECT_EQ(block.main->isEnabled(), c.quantities_enabled);
            if (!c.quantities_enabled) {
                EXPECT_FALSE(block.main->isChecked());
                EXPECT_EQ(stored(block.main_key.c_str()), Value(false));
                EXPECT_EQ(stored(block.point_key.c_str()), Value(false));
            }
        }
    }
    // The truncation page shows the length percentage ticked at 30, the others unticked.
    EXPECT_TRUE(w->tic_widgets.at("max_length_percent").checkbox->isChecked());
    EXPECT_EQ(w->tic_widgets.at("max_length_percent").field->value(), 30.0);
    EXPECT_TRUE(w->tic_widgets.at("max_length_percent").field->isEnabled());
    EXPECT_FALSE(w->tic_widgets.at("ER").field->isEnabled());
}

TEST_F(WindowTest, TruncationCriteriaAreExclusive)
{
    choose_method("TIC");
    const auto& er = w->tic_widgets.at("ER");
    er.checkbox->click();
    EXPECT_TRUE(er.field->isEnabled());
    type_into(er.field, "12,5");
    EXPECT_EQ(stored("ER"), Value(12.5));
    EXPECT_FALSE(w->tic_widgets.at("max_length_percent").checkbox->isChecked());
    EXPECT_FALSE(w->tic_widgets.at("max_length_percent").field->isEnabled());
    EXPECT_EQ(stored("max_length_percent"), Value(0));

    w->tic_widgets.at("exit_angle").checkbox->click();
    EXPECT_FALSE(er.checkbox->isChecked());
    EXPECT_EQ(stored("ER"), Value(0));
    EXPECT_EQ(stored("exit_angle"), Value(0.0));  // the field's value, a real

    w->tic_widgets.at("exit_angle").checkbox->click();  // unticked: no criterion left
    for (const KeyText& c : TIC_CRITERIA) {
        EXPECT_EQ(stored(std::string(c.key).c_str()).number(), 0.0) << c.key;
        EXPECT_FALSE(w->tic_widgets.at(std::string(c.key)).checkbox->isChecked()) << c.key;
    }
}

TEST_F(WindowTest, FlowQuantitiesAreExclusiveOnClickOnly)
{
    auto& velocity = w->physics_checkboxes[0];
    auto& temperature = w->physics_checkboxes[1];
    velocity.main->click();
    EXPECT_TRUE(velocity.point->isEnabled());
    velocity.point->click();
    EXPECT_EQ(stored("show_point_velocity"), Value(true));

    temperature.main->click();
    EXPECT_FALSE(velocity.main->isChecked());
    EXPECT_FALSE(velocity.point->isChecked());
    EXPECT_EQ(stored("show_velocity"), Value(false));
    EXPECT_EQ(stored("show_point_velocity"), Value(false));
    EXPECT_EQ(stored("show_temp"), Value(true));

    // A change by the program is no click: both stay ticked.
    w->physics_checkboxes[2].main->setChecked(true);
    EXPECT_TRUE(temperature.main->isChecked());

    // Unticking a main box disables its point box, which keeps its tick and its value.
    temperature.point->click();
    temperature.main->click();
    EXPECT_FALSE(temperature.point->isEnabled());
    EXPECT_TRUE(temperature.point->isChecked());
    EXPECT_EQ(stored("show_point_temp"), Value(true));
}

TEST_F(WindowTest, ThroatRadiusDrivesArcUntilArcIsEdited)
{
    type_into(w->rad_throat_widget, "100");
    EXPECT_EQ(stored("rad_throat"), Value(100.0));
    EXPECT_EQ(stored("rad_arc"), Value(200.0));
    EXPECT_EQ(w->rad_arc_widget->value(), 200.0);

    QTest::keyClick(w->rad_arc_widget, Qt::Key_Return);  // editing finished, value unchanged
    EXPECT_FALSE(w->arc_auto_link);
    type_into(w->rad_throat_widget, "50");
    EXPECT_EQ(stored("rad_throat"), Value(50.0));
    EXPECT_EQ(stored("rad_arc"), Value(200.0));
    EXPECT_EQ(w->rad_arc_widget->value(), 200.0);
}

TEST_F(WindowTest, BoundaryLayerOptionRules)
{
    choose_method("TOP");
    EXPECT_FALSE(w->flow_widgets.at("mu_0").field->isEnabled());  // follows the unticked box
    w->bl_checkbox->click();
    EXPECT_EQ(stored("Boundary_Layer_displacement"), Value(1));
    EXPECT_TRUE(w->topflow_checkbox->isChecked());
    EXPECT_EQ(stored("TOPflow"), Value(1));
    EXPECT_TRUE(w->physics_checkboxes[0].main->isEnabled());
    for (const char* key : {"mu_0", "S", "T_ref"}) EXPECT_TRUE(w->flow_widgets.at(key).field->isEnabled()) << key;

    // From TIC with the box ticked to TOP: the box keeps its tick, the flow-field box is unticked.
    choose_method("TIC");
    EXPECT_TRUE(w->bl_checkbox->isChecked());
    choose_method("TOP");
    EXPECT_TRUE(w->bl_checkbox->isChecked());
    EXPECT_FALSE(w->topflow_checkbox->isChecked());
    EXPECT_EQ(stored("TOPflow"), Value(0));

    // An invalid reference viscosity unticks and disables the box, with the hint.
    type_into(flow_field("mu_0"), "0");
    EXPECT_FALSE(w->bl_checkbox->isChecked());
    EXPECT_FALSE(w->bl_checkbox->isEnabled());
    EXPECT_EQ(stored("Boundary_Layer_displacement"), Value(0));
    EXPECT_EQ(w->bl_checkbox->toolTip(),
              "Please provide valid 'mu_0', 'S' (> 0) and 'T_ref' to enable Boundary Layer calculation.");
    // The viscosity data stay editable so that they can be corrected.
    EXPECT_TRUE(flow_field("mu_0")->isEnabled());
    type_into(flow_field("mu_0"), "2e-05");
    EXPECT_TRUE(w->bl_checkbox->isEnabled());
    EXPECT_FALSE(w->bl_checkbox->isChecked());
    EXPECT_TRUE(w->bl_checkbox->toolTip().isEmpty());
    EXPECT_FALSE(flow_field("mu_0")->isEnabled());

    choose_method("Ideal Nozzle");
    EXPECT_FALSE(w->bl_checkbox->isEnabled());
    for (const char* key : {"mu_0", "S", "T_ref"}) EXPECT_FALSE(w->flow_widgets.at(key).field->isEnabled()) << key;
}

TEST_F(WindowTest, ResolutionFieldsMirrorEachOther)
{
    CleanSpinBox opt_resolution;
    opt_resolution.setRange(-1000000000, 1000000000);
    opt_resolution.setValue(40);
    w->connect_opt_resolution(&opt_resolution);

    set_resolution(55);
    EXPECT_EQ(opt_resolution.value(), 55);
    choose_method("TIC");  // the contour tab's field is built anew
    set_resolution(60);
    EXPECT_EQ(opt_resolution.value(), 60);
    EXPECT_EQ(stored("n_lines"), Value(60));

    opt_resolution.setValue(70);
    EXPECT_EQ(dynamic_cast<QSpinBox*>(w->calc_resolution_widget)->value(), 70);
    EXPECT_EQ(stored("n_lines"), Value(70));
    w->opt_resolution_widget = nullptr;  // the field dies before the window
}

TEST_F(WindowTest, ThemePollSwapsTheSheetOnlyOnChange)
{
    ASSERT_FALSE(w->_last_dark_state);  // not Windows: the light theme
    bool dark = false;
    w->dark_mode_source = [&dark] { return dark; };
    qApp->setStyleSheet("QLabel {}");
    w->check_system_theme_change();
    EXPECT_EQ(qApp->styleSheet(), "QLabel {}");  // unchanged theme: the sheet is left alone
    dark = true;
    w->check_system_theme_change();
    EXPECT_TRUE(qApp->styleSheet().contains("#1f1f1f"));
    dark = false;
    w->check_system_theme_change();
    EXPECT_TRUE(qApp->styleSheet().contains("#d9dadd"));
    qApp->setStyleSheet(QString());
}

}  // namespace
}  // namespace vantorel::test
