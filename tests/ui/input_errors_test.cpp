// A refused input as the window tells it: the field's label, value and accepted range in words
// with the key in brackets, and the field shown, marked and focused until it is edited.

#include <QTabWidget>

#include <optional>

#include "io/validation.h"
#include "ui/input_errors.h"
#include "ui/theme.h"
#include "ui_support.h"

namespace vantorel::test {
namespace {

QString current_page(const QTabWidget& tabs) { return tabs.tabText(tabs.currentIndex()); }

// The refusal of the run the store asks for now, or none.
std::optional<InputError> refusal()
{
    try {
        validate_calculation_inputs();
    } catch (const InputError& e) {
        return e;
    }
    return std::nullopt;
}

class RefusedInput : public WindowTest {
protected:
    void SetUp() override
    {
        w->show();
        QApplication::setActiveWindow(w.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    }
};

TEST_F(RefusedInput, TheRunIsToldInTheFieldsWordsAndTheFieldIsShownMarkedAndFocused)
{
    const struct {
        const char* method;
        std::vector<std::pair<std::string, Value>> settings;
        const char* typed_key;  // typed into its field, as the user would
        const char* typed;
        const char* text;
        const char* page;
    } cases[] = {
        {"Ideal Nozzle",
         {},
         "rad_throat",
         "-261",
         "Throat radius [mm] = -261 is not accepted: it must be greater than 0 and at most 100000. (rad_throat)",
         "Geometry"},
        {"Ideal Nozzle",
         {},
         "gamma",
         "2.5",
         "Isentropic exponent γ [-] = 2.5 is not accepted: it must be greater than 1 and at most 2. (gamma)",
         "Flow"},
        {"TIC",
         {{"n_lines", 1}},
         nullptr,
         nullptr,
         "Resolution (characteristics) [-] = 1 is not accepted: it must be a whole number from 2 to 1000. (n_lines)",
         "Calculation"},
        {"Ideal Nozzle",
         {{"Mach_exit", 0.5}},
         nullptr,
         nullptr,
         "Exit Mach number [-] = 0.5 is not accepted: it must be at least 1 and at most 20, or 0. (Mach_exit)",
         "Calculation"},
        {"TIC",
         {},
         "max_length_percent",
         "150",
         "Length [% of ideal contour] = 150 is not accepted: it must be greater than 0 and at most 100, or 0. "
         "(max_length_percent)",
         "Truncation"},
        // Keys checked together: the field to change, the other named by its label.
        {"TOP",
         {{"theta_max_deg", 33.0}},
         "theta_exit_deg",
         "33",
         "Exit wall angle [°] = 33 is not accepted: it must differ from Maximum wall angle [°] = 33. (theta_exit_deg)",
         "Geometry"},
        {"TIC",
         {{"Get_Cf_TIC", 1}},
         "CC_P",
         "50000",
         "Chamber pressure [Pa] = 50000 is not accepted: it must exceed Ambient pressure [Pa] = 101325 for the gas "
         "to flow out through the nozzle. (CC_P)",
         "Flow"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        ScopedFreshParameters fresh;
        choose_method(c.method);
        for (const auto& [key, value] : c.settings) parameters().set(key, value);
        if (c.typed_key) type_into(number_field(c.typed_key), c.typed);
        tabs().setCurrentIndex(tabs().count() - 1);  // "Plot": the refusal has to change the page

        const std::optional<InputError> e = refusal();
        ASSERT_TRUE(e.has_value());
        EXPECT_EQ(refusal_text(*e).toStdString(), c.text);

        // The contour page's run tells it in a box and shows the field.
        BoxCloser closer;
        contour().run_contour();
        ASSERT_EQ(closer.seen.size(), 1u);
        EXPECT_EQ(closer.seen[0].title, "Calculation Error");
        EXPECT_EQ(closer.seen[0].text.toStdString(), c.text);
        EXPECT_TRUE(QTest::qWaitForWindowActive(w.get()));  // the window is active again after the box
        QWidget* field = tabs().field(e->key());
        EXPECT_EQ(current_page(tabs()), c.page);
        EXPECT_TRUE(is_marked_refused(field));
        EXPECT_EQ(QApplication::focusWidget(), field);
        EXPECT_TRUE(field->isVisible());
        clear_refused(field);
    }
}

// The console keeps its own message: the same text as before the window had words of its own.
TEST_F(RefusedInput, TheConsoleMessageStaysAsItWas)
{
    parameters().set("rad_throat", -261.0);
    const std::optional<InputError> e = refusal();
    ASSERT_TRUE(e.has_value());
    EXPECT_STREQ(e->what(), "Invalid parameter rad_throat = -261.0: the throat radius must lie in (0, 1e+05] mm");
    const CalculationError& as_calculation_error = *e;
    EXPECT_STREQ(as_calculation_error.what(), e->what());
}

TEST_F(RefusedInput, NoPageShowsAFieldOfTheKey)
{
    const struct {
        const char* method;
        const char* key;
    } cases[] = {
        {"TIC", "theta_max_deg"},                // the wall angles belong to TOP
        {"Ideal Nozzle", "max_length_percent"},  // the truncation page (built for TIC) is no page now
        {"Ideal Nozzle", "mu_0"},                // its row is hidden for the ideal nozzle
        {"Ideal Nozzle", "loop_numb"},           // no field anywhere
        {"TOP", "optimization_depth"},           // a field of the other page
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        choose_method(c.method);
        tabs().setCurrentIndex(0);
        EXPECT_FALSE(tabs().point_at(c.key));
        EXPECT_EQ(tabs().currentIndex(), 0);
        for (QWidget* field : w->findChildren<QWidget*>()) EXPECT_FALSE(is_marked_refused(field));
    }
}

TEST_F(RefusedInput, TheMarkGoesWithTheNextEditOrTheNextRefusal)
{
    QDoubleSpinBox* throat = number_field("rad_throat");
    QDoubleSpinBox* pressure = number_field("CC_P");
    ASSERT_TRUE(tabs().point_at("rad_throat"));
    EXPECT_TRUE(is_marked_refused(throat));
    type_into(throat, "300");
    EXPECT_FALSE(is_marked_refused(throat));

    // Marked again, the field still loses the mark on its next edit.
    ASSERT_TRUE(tabs().point_at("rad_throat"));
    ASSERT_TRUE(tabs().point_at("CC_P"));
    EXPECT_FALSE(is_marked_refused(throat));
    EXPECT_TRUE(is_marked_refused(pressure));
    EXPECT_EQ(current_page(tabs()), "Flow");
    ASSERT_TRUE(tabs().point_at("rad_throat"));
    type_into(throat, "261");
    EXPECT_FALSE(is_marked_refused(throat));
    EXPECT_FALSE(is_marked_refused(pressure));
}

// Both style sheets draw the mark: a red border, also while the field has the focus.
TEST_F(RefusedInput, BothThemesDrawTheMarkInRed)
{
    const struct {
        bool dark;
        QColor red;
    } themes[] = {{false, QColor("#d9534f")}, {true, QColor("#ff6b6b")}};
    QDoubleSpinBox* field = number_field("CC_P");
    ASSERT_TRUE(tabs().point_at("CC_P"));
    for (const auto& theme : themes) {
        SCOPED_TRACE(theme.dark ? "dark" : "light");
        apply_style_sheet(theme.dark);
        mark_refused(field);
        const QPoint left_border(0, field->height() / 2);
        EXPECT_EQ(field->grab().toImage().pixelColor(left_border), theme.red);
        clear_refused(field);
        EXPECT_NE(field->grab().toImage().pixelColor(left_border), theme.red);
    }
    qApp->setStyleSheet(QString());
}

}  // namespace
}  // namespace vantorel::test
