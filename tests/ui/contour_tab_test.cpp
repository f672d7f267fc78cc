// The contour tab: what start-up leaves in the store, and the rules that keep the method
// switches, the option boxes and the plot switches consistent.

#include <QCheckBox>
#include <QComboBox>
#include <QMenuBar>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

#include "ui/plot_widget.h"
#include "ui/propellant_box.h"
#include "ui/vocabulary.h"
#include "ui/widgets.h"
#include "ui_support.h"

namespace vantorel::test {
namespace {

// Lists the page titles in tab order, so a comparison fails on a page that is missing, added or
// moved.
QStringList tab_titles(const QTabWidget* tabs)
{
    QStringList titles;
    for (int i = 0; i < tabs->count(); ++i) titles << tabs->tabText(i);
    return titles;
}

// Reads the parameter store rather than a widget. The tests compare it with the fields separately,
// because what a field shows and what is stored can differ.
Value stored(const char* key) { return parameters().get(key); }

// The list is compared as a whole, so an extra key, a missing key or another order fails. Only
// written keys may appear in it: "mu_0" has a stored default that can be read, yet it must not be
// listed.
TEST_F(WindowTest, StartUpWritesExactlyTheElevenSwitches)
{
    const std::vector<std::pair<std::string, Value>> expected = {
        {"ER", 0},         {"TIC", 0},          {"TOP", 0},         {"TOPflow", 0},
        {"exit_angle", 0}, {"ideal", 1},        {"max_length", 0},  {"max_length_percent", 0},
        {"max_width", 0},  {"optimize_TIC", 1}, {"optimize_TOP", 0}};
    EXPECT_EQ(parameters().list_set_values(), expected);
    // The kind is checked on its own, so that a switch written as a real or a boolean fails here
    // whatever the equality of two values accepts.
    for (const auto& [key, value] : parameters().list_set_values()) EXPECT_EQ(value.kind(), ValueKind::Integer) << key;
}

TEST_F(WindowTest, StartUpState)
{
    // "[*]" is Qt's placeholder for the modified marker. windowTitle() returns it as it was set,
    // whether or not the window is modified.
    EXPECT_EQ(w->windowTitle(), "Untitled[*] — Vantorel");
    EXPECT_FALSE(w->isWindowModified());
    EXPECT_EQ(w->size(), QSize(1500, 900));
    EXPECT_EQ(contour().method(), "Ideal Nozzle");
    // The method's combo box; the plot page's colouring box and the propellant box's own two
    // are others.
    auto method_boxes = contour().findChildren<QComboBox*>();
    method_boxes.removeIf(
        [&](QComboBox* c) { return c->objectName() == "colour_by" || tabs().propellant_box()->isAncestorOf(c); });
    ASSERT_EQ(method_boxes.size(), 1);
    EXPECT_EQ(method_boxes[0]->width(), INPUT_WIDTH + 40);
    // isHidden() is true for a child only when it was hidden explicitly, so these checks do not
    // depend on the window itself being on screen.
    EXPECT_TRUE(contour().flowfield_box()->isHidden());
    EXPECT_TRUE(contour().boundary_layer_box()->isHidden());
    for (const char* key : {"mu_0", "S", "T_ref"}) EXPECT_TRUE(tabs().field(key)->isHidden()) << key;
    EXPECT_EQ(tab_titles(&tabs()), QStringList({"Calculation", "Flow", "Geometry", "Plot"}));
    EXPECT_EQ(tab_titles(qobject_cast<QTabWidget*>(w->centralWidget())),
              QStringList({"Contour calculation", "Contour optimization", "Trade study"}));
    EXPECT_FALSE(contour().contour_exportable());
    EXPECT_FALSE(contour().report_exportable());
    EXPECT_FALSE(contour().result().has_value());
    EXPECT_TRUE(project().current_file().isEmpty());
    EXPECT_TRUE(tabs().arc_follows_throat());
    // The theme poll: the window's one timer of its own.
    const auto timers = w->findChildren<QTimer*>(Qt::FindDirectChildrenOnly);
    // The search took direct children only, so timers owned by nested widgets do not count. The
    // assertion also guards the index used below.
    ASSERT_EQ(timers.size(), 1);
    EXPECT_EQ(timers[0]->interval(), 2000);
    EXPECT_TRUE(timers[0]->isActive());
    // The default viscosity keeps six decimals in its field; the store keeps its default.
    EXPECT_EQ(number_field("mu_0")->text(), "1.1e-05");
    // At six decimals 1.12e-05 rounds to 0.000011, which the field shows as 1.1e-05. Filling the
    // field must therefore not write its rounded value back to the store.
    EXPECT_EQ(stored("mu_0"), Value(1.12e-05));
    EXPECT_EQ(number_field("CC_P")->text(), "2.06e+07");
}

// Texts and shortcuts are gathered in parallel, one of each per action. A separator is an action
// too: it counts as "-" with an empty shortcut, which keeps both lists at the same length.
TEST_F(WindowTest, MenusHoldTheirEntries)
{
    QStringList menus;
    std::vector<QStringList> entries, shortcuts;
    for (QAction* menu_action : w->menuBar()->actions()) {
        menus << menu_action->text();
        QStringList texts, keys;
        for (QAction* a : menu_action->menu()->actions()) {
            texts << (a->isSeparator() ? "-" : a->text());
            keys << a->shortcut().toString();
        }
        entries.push_back(texts);
        shortcuts.push_back(keys);
    }
    EXPECT_EQ(menus, QStringList({"File", "Help"}));
    // Stops the test here if a menu is missing, since the checks below index both entries
    // directly.
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0],
              QStringList({"New", "Open…", "Open recent", "Save", "Save as…", "Export contour…", "-", "Exit"}));
    EXPECT_EQ(shortcuts[0], QStringList({"Ctrl+N", "Ctrl+O", "", "Ctrl+S", "Ctrl+Shift+S", "Ctrl+E", "", "Ctrl+Q"}));
    EXPECT_EQ(entries[1], QStringList({"User guide", "How it works", "Support", "-", "About"}));
    EXPECT_EQ(shortcuts[1], QStringList({"F1", "", "", "", ""}));

    // The closer has to exist before show_about() runs, because the box it records in `seen` opens
    // during that call.
    BoxCloser closer;
    w->show_about();
    ASSERT_EQ(closer.seen.size(), 1u);
    EXPECT_EQ(closer.seen[0].title, "Vantorel");
    EXPECT_EQ(closer.seen[0].text, "Vantorel\nRocket Nozzle Design\nVersion 1.1.2\n\n");
}

// One row of the table: the method to choose and the state expected right after. In each row
// exactly one of ideal, tic and top is 1.
struct MethodCase {
    const char* method;
    int ideal, tic, top;
    double max_length_percent;  // the truncation criterion in force; the others are 0
    bool viscosity_shown;
    bool topflow_shown;
    // Also the expected enabled state of the boundary-layer box: where the box is hidden it must
    // be disabled as well.
    bool bl_shown;
    QStringList param_tabs;
    QStringList geometry;
    // When false, the colouring box must also be back at its first entry and the keys of each plot
    // quantity must be off.
    bool quantities_enabled;
};

// The rows run in order on one window, so each starts from the state the previous one left. TOP is
// entered once from TIC and once from the ideal nozzle, and TIC is entered a second time to show
// that its defaults come back. The last row has to stay TIC, because the checks after the loop
// read the truncation page.
TEST_F(WindowTest, MethodChangeTable)
{
    const QStringList plain = {"Calculation", "Flow", "Geometry", "Plot"};
    const QStringList with_truncation = {"Calculation", "Flow", "Geometry", "Truncation", "Plot"};
    const QStringList top_geometry = {"rad_throat", "rad_arc", "theta_max_deg", "theta_exit_deg"};
    const std::vector<MethodCase> cases = {
        {"TIC", 0, 1, 0, 30.0, true, false, true, with_truncation, {"rad_throat", "rad_arc"}, true},
        {"TOP", 0, 0, 1, 0.0, true, true, true, plain, top_geometry, false},
        {"Ideal Nozzle", 1, 0, 0, 0.0, false, false, false, plain, {"rad_throat", "rad_arc"}, true},
        {"TOP", 0, 0, 1, 0.0, true, true, true, plain, top_geometry, false},
        {"TIC", 0, 1, 0, 30.0, true, false, true, with_truncation, {"rad_throat", "rad_arc"}, true},
    };
    // A chosen colouring is undone by TOP; its keys become false.
    choose_colouring("Velocity");
    for (const MethodCase& c : cases) {
        SCOPED_TRACE(c.method);
        choose_method(c.method);
        EXPECT_EQ(stored("ideal"), Value(c.ideal));
        EXPECT_EQ(stored("TIC"), Value(c.tic));
        EXPECT_EQ(stored("TOP"), Value(c.top));
        EXPECT_EQ(stored("TOPflow"), Value(0));
        // A criterion in force holds the number of its field, here 30.0, while one that is not in
        // force holds 0.
        if (c.max_length_percent > 0)
            EXPECT_EQ(stored("max_length_percent"), Value(c.max_length_percent));
        else
            EXPECT_EQ(stored("max_length_percent"), Value(0));
        for (const char* key : {"max_length", "max_width", "ER", "exit_angle"}) EXPECT_EQ(stored(key), Value(0)) << key;
        for (const char* key : {"mu_0", "S", "T_ref"})
            EXPECT_EQ(!tabs().field(key)->isHidden(), c.viscosity_shown) << key;
        EXPECT_EQ(!contour().flowfield_box()->isHidden(), c.topflow_shown);
        // Unticked in every row, even where the box is shown: choosing TOP offers the flow field
        // but does not switch it on.
        EXPECT_FALSE(contour().flowfield_box()->isChecked());
        EXPECT_EQ(!contour().boundary_layer_box()->isHidden(), c.bl_shown);
        EXPECT_EQ(contour().boundary_layer_box()->isEnabled(), c.bl_shown);
        EXPECT_EQ(tab_titles(&tabs()), c.param_tabs);
        EXPECT_EQ(tabs().geometry_keys(), c.geometry);
        // Under TOP the colouring is disabled while the flow field is off.
        // BoundaryLayerOptionRules covers the other case, where ticking the flow field enables it
        // again.
        EXPECT_EQ(colour_box()->isEnabled(), c.quantities_enabled);
        EXPECT_EQ(switch_box("show_isolines")->isEnabled(), c.quantities_enabled);
        if (!c.quantities_enabled) {
            EXPECT_EQ(colour_box()->currentIndex(), 0);
            for (const PlotQuantity& q : PLOT_QUANTITIES) {
                // The temporary string lives until the end of the full expression, so the pointer
                // from c_str() stays valid throughout the call to stored().
                EXPECT_EQ(stored(std::string(q.main_key).c_str()), Value(false)) << q.main_key;
                EXPECT_EQ(stored(std::string(q.point_key).c_str()), Value(false)) << q.point_key;
            }
        }
    }
    // The truncation page shows the length percentage ticked at 30, the others unticked.
    EXPECT_TRUE(tabs().truncation_box("max_length_percent")->isChecked());
    EXPECT_EQ(number_field("max_length_percent")->value(), 30.0);
    EXPECT_TRUE(number_field("max_length_percent")->isEnabled());
    EXPECT_FALSE(number_field("ER")->isEnabled());
}

// TIC is chosen first because it brings the truncation page, with the length percentage already
// ticked at 30. From there at most one criterion may be ticked: ticking another unticks the old
// one, disables its field and sets its key to 0.
TEST_F(WindowTest, TruncationCriteriaAreExclusive)
{
    choose_method("TIC");
    tabs().truncation_box("ER")->click();
    EXPECT_TRUE(number_field("ER")->isEnabled());
    // Typed with a decimal comma on purpose: the field has to read "12,5" as 12.5.
    type_into(number_field("ER"), "12,5");
    EXPECT_EQ(stored("ER"), Value(12.5));
    EXPECT_FALSE(tabs().truncation_box("max_length_percent")->isChecked());
    EXPECT_FALSE(number_field("max_length_percent")->isEnabled());
    EXPECT_EQ(stored("max_length_percent"), Value(0));

    tabs().truncation_box("exit_angle")->click();
    EXPECT_FALSE(tabs().truncation_box("ER")->isChecked());
    EXPECT_EQ(stored("ER"), Value(0));
    EXPECT_EQ(stored("exit_angle"), Value(0.0));  // the field's value, a real

    tabs().truncation_box("exit_angle")->click();  // unticked: no criterion left
    for (const KeyText& c : TIC_CRITERIA) {
        // Compared through number(), so an integer 0 and a real 0.0 both count as off here.
        EXPECT_EQ(stored(std::string(c.key).c_str()).number(), 0.0) << c.key;
        EXPECT_FALSE(tabs().truncation_box(c.key)->isChecked()) << c.key;
    }
}

// One box chooses the colouring quantity: the store holds exactly its switch, and its value
// labels when "Label point values" is ticked; the box shows what a loaded store chooses.
TEST_F(WindowTest, OneBoxChoosesTheColouringQuantity)
{
    // Collects the keys that are on in the order of PLOT_QUANTITIES, the quantity's own key before
    // its label key. The expected lists below rely on that order.
    auto switched_on = [&] {
        std::vector<std::string> on;
        for (const PlotQuantity& q : PLOT_QUANTITIES)
            for (std::string_view key : {q.main_key, q.point_key})
                if (stored(std::string(key).c_str()) == Value(true)) on.emplace_back(key);
        return on;
    };
    // The box is looked up under the Mach number's label key, but it serves whichever quantity is
    // chosen: with "Pressure" the same tick stands for "show_point_pressure".
    QCheckBox* labels = qobject_cast<QCheckBox*>(tabs().field("show_point_mach"));
    ASSERT_NE(labels, nullptr);
    EXPECT_EQ(colour_box()->currentText(), "Nothing (plain points)");
    EXPECT_FALSE(labels->isEnabled());

    choose_colouring("Mach number");
    EXPECT_EQ(switched_on(), (std::vector<std::string>{"show_mach"}));
    ASSERT_TRUE(labels->isEnabled());
    labels->click();
    EXPECT_EQ(switched_on(), (std::vector<std::string>{"show_mach", "show_point_mach"}));

    choose_colouring("Pressure");  // the labels go with the quantity
    EXPECT_EQ(switched_on(), (std::vector<std::string>{"show_pressure", "show_point_pressure"}));

    choose_colouring("Nothing (plain points)");
    EXPECT_TRUE(switched_on().empty());
    EXPECT_FALSE(labels->isEnabled());

    // A store of an older project with two quantities on shows the first of them.
    parameters().set("show_temp", true);
    parameters().set("show_density", true);
    parameters().set("show_point_temp", true);
    // The three keys were set without touching a widget, and show_store_values() is asked to show
    // them. The label key of temperature is among them, so the labels box has to come up ticked.
    tabs().show_store_values("Ideal Nozzle");
    EXPECT_EQ(colour_box()->currentText(), "Temperature");
    EXPECT_TRUE(labels->isChecked());
}

// While linked, the arc radius follows the throat radius at the ratio arc / throat; the ratio
// is taken from the values shown (1.5 at start: 391.5 / 261) and from every arc radius typed.
TEST_F(WindowTest, LinkedArcRadiusKeepsItsRatio)
{
    QDoubleSpinBox* throat = number_field("rad_throat");
    QDoubleSpinBox* arc = number_field("rad_arc");
    QToolButton* link = tabs().arc_link_button();
    ASSERT_NE(link, nullptr);
    EXPECT_TRUE(link->isCheckable());
    EXPECT_FALSE(link->toolTip().isEmpty());
    // The steps build on each other, so moving one changes what later ones should expect. For
    // example, 522 / 261 sets the ratio 2, so a throat of 100 gives an arc of 200. Relinking at
    // 250 / 200 gives 1.25, so a throat of 400 gives 500.
    const struct {
        const char* what;
        QDoubleSpinBox* field;  // typed into; null: the link is clicked
        const char* typed;
        double throat, arc;  // shown and stored afterwards
        bool linked;
    } steps[] = {
        {"throat 300 at the start ratio", throat, "300", 300.0, 450.0, true},
        {"back to 261", throat, "261", 261.0, 391.5, true},
        {"typed arc stays", arc, "391.5", 261.0, 391.5, true},
        {"typed arc sets the ratio 2", arc, "522", 261.0, 522.0, true},
        {"throat follows at 2", throat, "100", 100.0, 200.0, true},
        // No throat: the arc and the ratio stay as they were.
        {"throat 0", throat, "0", 0.0, 200.0, true},
        {"throat below 0", throat, "-5", -5.0, 200.0, true},
        {"ratio 2 kept", throat, "150", 150.0, 300.0, true},
        {"unlinked", nullptr, nullptr, 150.0, 300.0, false},
        {"unlinked throat leaves the arc", throat, "200", 200.0, 300.0, false},
        {"unlinked arc", arc, "250", 200.0, 250.0, false},
        {"relinked: ratio of the values shown, 1.25", nullptr, nullptr, 200.0, 250.0, true},
        {"throat follows at 1.25", throat, "400", 400.0, 500.0, true},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        if (step.field)
            type_into(step.field, step.typed);
        else
            link->click();
        EXPECT_EQ(tabs().arc_follows_throat(), step.linked);
        EXPECT_EQ(link->isChecked(), step.linked);
        // The arc is a computed product, so the comparison allows the few units in the last place
        // that EXPECT_DOUBLE_EQ tolerates.
        EXPECT_DOUBLE_EQ(throat->value(), step.throat);
        EXPECT_DOUBLE_EQ(arc->value(), step.arc);
        EXPECT_EQ(stored("rad_throat"), Value(step.throat));
        EXPECT_EQ(stored("rad_arc"), Value(step.arc));
    }
}

// A loaded project sets the ratio: 35 / 20 = 1.75.
TEST_F(WindowTest, LoadedRadiiSetTheRatio)
{
    QTemporaryDir dir;
    QFile file(dir.filePath("radii.json"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(R"({"rad_throat": 20.0, "rad_arc": 35.0, "method": "TIC"})");
    // Closing flushes the buffered text to disk, which has to happen before the project is loaded
    // from the same path.
    file.close();
    ASSERT_TRUE(project().load_from(file.fileName()));
    EXPECT_TRUE(tabs().arc_follows_throat());
    type_into(number_field("rad_throat"), "40");
    // 40 × 1.75 = 70. The start ratio of 1.5 would give 60, so the value shows that the ratio came
    // from the file.
    EXPECT_DOUBLE_EQ(number_field("rad_arc")->value(), 70.0);
    EXPECT_EQ(stored("rad_arc"), Value(70.0));
}

// The steps form one chain, each relying on the ticks left by the one before. The viscosity fields
// are editable while the box is ticked or their data are invalid, and locked otherwise.
TEST_F(WindowTest, BoundaryLayerOptionRules)
{
    choose_method("TOP");
    EXPECT_FALSE(tabs().field("mu_0")->isEnabled());  // follows the unticked box
    // Under TOP, ticking the boundary layer also ticks the flow field, which in turn makes the
    // colouring available.
    contour().boundary_layer_box()->click();
    EXPECT_EQ(stored("Boundary_Layer_displacement"), Value(1));
    EXPECT_TRUE(contour().flowfield_box()->isChecked());
    EXPECT_EQ(stored("TOPflow"), Value(1));
    EXPECT_TRUE(colour_box()->isEnabled());
    for (const char* key : {"mu_0", "S", "T_ref"}) EXPECT_TRUE(tabs().field(key)->isEnabled()) << key;

    // From TIC with the box ticked to TOP: the box keeps its tick, the flow-field box is unticked.
    choose_method("TIC");
    EXPECT_TRUE(contour().boundary_layer_box()->isChecked());
    choose_method("TOP");
    EXPECT_TRUE(contour().boundary_layer_box()->isChecked());
    EXPECT_FALSE(contour().flowfield_box()->isChecked());
    EXPECT_EQ(stored("TOPflow"), Value(0));

    // An invalid reference viscosity unticks and disables the box, with the hint.
    type_into(number_field("mu_0"), "0");
    EXPECT_FALSE(contour().boundary_layer_box()->isChecked());
    EXPECT_FALSE(contour().boundary_layer_box()->isEnabled());
    EXPECT_EQ(stored("Boundary_Layer_displacement"), Value(0));
    EXPECT_EQ(contour().boundary_layer_box()->toolTip(),
              "Please provide valid 'mu_0', 'S' (> 0) and 'T_ref' to enable Boundary Layer calculation.");
    // The viscosity data stay editable so that they can be corrected.
    EXPECT_TRUE(number_field("mu_0")->isEnabled());
    type_into(number_field("mu_0"), "2e-05");
    EXPECT_TRUE(contour().boundary_layer_box()->isEnabled());
    // Valid data only make the box available again. The tick lost through the invalid value does
    // not return by itself, so the viscosity field is locked again below.
    EXPECT_FALSE(contour().boundary_layer_box()->isChecked());
    EXPECT_TRUE(contour().boundary_layer_box()->toolTip().isEmpty());
    EXPECT_FALSE(number_field("mu_0")->isEnabled());

    choose_method("Ideal Nozzle");
    EXPECT_FALSE(contour().boundary_layer_box()->isEnabled());
    for (const char* key : {"mu_0", "S", "T_ref"}) EXPECT_FALSE(tabs().field(key)->isEnabled()) << key;
}

TEST_F(WindowTest, ResolutionFieldsMirrorEachOther)
{
    // setting_field() is not typed as a spin box, so the cast and the assertion after it make sure
    // that value() and setValue() can be used.
    auto* opt_resolution = dynamic_cast<QSpinBox*>(optimization().setting_field("n_lines"));
    ASSERT_NE(opt_resolution, nullptr);

    set_resolution(55);
    EXPECT_EQ(opt_resolution->value(), 55);
    choose_method("TIC");  // the contour tab's field is built anew
    // Repeated after the method change to show that the newly built field is linked too, not just
    // the one it replaced.
    set_resolution(60);
    EXPECT_EQ(opt_resolution->value(), 60);
    EXPECT_EQ(stored("n_lines"), Value(60));

    // Now the other direction. The contour tab's field is fetched through resolution_field() at
    // the time of the check, as a pointer kept from before the method change would refer to the
    // replaced field.
    opt_resolution->setValue(70);
    EXPECT_EQ(resolution_field()->value(), 70);
    EXPECT_EQ(stored("n_lines"), Value(70));
}

TEST_F(WindowTest, ThemePollSwapsTheSheetOnlyOnChange)
{
    ASSERT_FALSE(w->dark_mode_source());  // not Windows: the window started on the light theme
    bool dark = false;
    // The lambda reads `dark` by reference, so changing the variable is enough for the next check
    // to see another theme.
    w->dark_mode_source = [&dark] { return dark; };
    // A marker sheet that belongs to neither theme: if the check applied a theme without a change,
    // the marker would be overwritten.
    qApp->setStyleSheet("QLabel {}");
    // Called directly, so the test does not have to wait for the two-second timer.
    w->check_system_theme_change();
    EXPECT_EQ(qApp->styleSheet(), "QLabel {}");  // unchanged theme: the sheet is left alone
    dark = true;
    w->check_system_theme_change();
    EXPECT_TRUE(qApp->styleSheet().contains("#1f1f1f"));
    dark = false;
    w->check_system_theme_change();
    EXPECT_TRUE(qApp->styleSheet().contains("#d9dadd"));
    // The style sheet belongs to the whole application, so it is cleared to keep this theme from
    // reaching later tests in the same process.
    qApp->setStyleSheet(QString());
}

}  // namespace
}  // namespace vantorel::test
