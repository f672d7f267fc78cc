// The "Propellants" box of the flow page: Apply fills the gas keys and the fields that show
// them, a project keeps the choice through saving and loading, and a hand edit of a filled
// key takes the propellant's mark off.

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>

#include "io/propellants.h"
#include "io/result_table.h"
#include "test_support.h"
#include "ui/propellant_box.h"
#include "ui_support.h"

namespace vantorel::test {
namespace {

class PropellantBoxTest : public WindowTest {
protected:
    PropellantBoxTest()
    {
        project().ask_unsaved_changes = [] { return QMessageBox::Discard; };
    }
    PropellantBox& box() { return *tabs().propellant_box(); }
    // Presses Apply and waits for CEA's answer where it was asked; whether the store was filled.
    bool apply()
    {
        QSignalSpy applied(&box(), &PropellantBox::applied);
        box().apply();
        EXPECT_TRUE(QTest::qWaitFor([this] { return !box().asking_cea(); }, 2 * PropellantBox::kCeaTimeoutMs));
        return applied.count() == 1;
    }
    void choose(const QString& pair, double of, double pressure, int model)
    {
        box().pair_combo()->setCurrentIndex(box().pair_combo()->findText(pair));
        box().of_field()->setValue(of);
        box().pressure_field()->setValue(pressure);
        box().model_combo()->setCurrentIndex(model);
    }
    QTemporaryDir dir;
};

TEST_F(PropellantBoxTest, ApplyFillsTheGasKeysAndTheirFields)
{
    choose("LOX/RP-1", 2.6, 20.6e6, 1);  // frozen
    QTest::mouseClick(box().apply_button(), Qt::LeftButton);
    const ChamberState s = propellant_table().state("LOX/RP-1", 20.6e6, 2.6);
    const Parameters& store = parameters();
    EXPECT_EQ(store.get_real("gamma"), s.gamma_frozen);
    EXPECT_EQ(store.get_real("CC_T"), s.T0);
    EXPECT_EQ(store.get_real("T_ref"), s.T0);
    EXPECT_EQ(store.get_real("mu_0"), s.viscosity);
    EXPECT_EQ(store.get("propellant"), Value("LOX/RP-1"));
    EXPECT_EQ(store.get("propellant_gamma_model"), Value("frozen"));
    // The fields of the flow page show what was written (as the fields round).
    EXPECT_NEAR(number_field("CC_T")->value(), s.T0, 0.01);
    EXPECT_NEAR(number_field("gamma")->value(), s.gamma_frozen, 1e-4);
    // The box says what it set, and c*.
    const QString status = box().status_label()->text();
    EXPECT_TRUE(status.contains(QStringLiteral("LOX/RP-1, O/F 2.6, γ frozen (table)"))) << status.toStdString();
    EXPECT_TRUE(status.contains(QStringLiteral("\ngamma = 1.20607"))) << status.toStdString();
    EXPECT_TRUE(status.contains(QStringLiteral("c* = 18"))) << status.toStdString();

    // The results of a run on that gas name where it came from.
    set_resolution(10);
    contour().run_contour();
    ASSERT_FALSE(contour().result_rows().empty());
    const ResultRow& last = contour().result_rows().back();
    EXPECT_EQ(last.quantity, "O/F of LOX/RP-1, γ frozen (table)");
    EXPECT_EQ(last.value, 2.6);

    // Outside the table: nothing is written, the box says why.
    const Value gamma_before = store.get("gamma");
    choose("LOX/RP-1", 5.0, 20.6e6, 0);
    EXPECT_FALSE(apply());
    EXPECT_EQ(store.get("gamma"), gamma_before);
    EXPECT_TRUE(box().status_label()->text().contains(QStringLiteral("covers O/F 1.8 to 3.4")));
}

// project -> window -> project: the choice and the filled values come back, the box shows them,
// and the saved text is the same again.
TEST_F(PropellantBoxTest, ProjectRoundTripKeepsTheChoice)
{
    choose("LOX/LH2", 6.0, 1e7, 0);
    ASSERT_TRUE(apply());
    const QString path = dir.filePath("lh2.json");
    ASSERT_TRUE(project().save_as_to(path));
    const QByteArray saved = read_file(path);
    EXPECT_TRUE(saved.contains("\"propellant\": \"LOX/LH2\"")) << saved.toStdString();

    project().new_project();
    EXPECT_EQ(parameters().get("propellant"), Value(""));
    EXPECT_EQ(parameters().get_real("gamma"), 1.2);
    EXPECT_TRUE(box().status_label()->text().contains(QStringLiteral("typed by hand")));

    ASSERT_TRUE(project().load_from(path));
    EXPECT_EQ(parameters().get("propellant"), Value("LOX/LH2"));
    EXPECT_EQ(box().pair_combo()->currentText(), QStringLiteral("LOX/LH2"));
    EXPECT_EQ(box().of_field()->value(), 6.0);
    EXPECT_EQ(box().pressure_field()->value(), 1e7);
    EXPECT_EQ(box().model_combo()->currentIndex(), 0);
    EXPECT_EQ(parameters().get_real("gamma"), propellant_table().state("LOX/LH2", 1e7, 6.0).gamma_throat);
    ASSERT_TRUE(project().save_as_to(dir.filePath("again.json")));
    EXPECT_EQ(read_file(dir.filePath("again.json")), saved);

    // A hand edit of a filled key ends the claim; the loaded values were claimed too.
    type_into(number_field("CC_T"), "3000");
    QTest::keyClick(number_field("CC_T"), Qt::Key_Enter);
    EXPECT_EQ(parameters().get_real("CC_T"), 3000.0);
    EXPECT_EQ(parameters().get("propellant"), Value(""));
    EXPECT_TRUE(box().status_label()->text().contains(QStringLiteral("typed by hand")));
}

// Writing a filled key's own value again (a field that re-writes what it shows) keeps the mark.
TEST_F(PropellantBoxTest, RewritingTheFilledValueKeepsTheMark)
{
    choose("N2O4/MMH", 2.0, 5e6, 0);
    ASSERT_TRUE(apply());
    parameters().set("mu_0", parameters().get("mu_0"));
    EXPECT_EQ(parameters().get("propellant"), Value("N2O4/MMH"));
    parameters().set("mu_0", Value(2e-5));
    EXPECT_EQ(parameters().get("propellant"), Value(""));
}

// "Exact (CEA)" runs the compiled-in script in /usr/bin/python3 on a process of its own, the window
// going on meanwhile; where rocketcea is installed its state agrees with the table's (interpolated
// within 0.002 % of CEA), elsewhere the box names the missing package and writes nothing.
TEST_F(PropellantBoxTest, ExactStateFromCea)
{
    choose("LOX/CH4", 3.3, 7.5e6, 0);
    box().exact_box()->setChecked(true);
    const bool have_cea = QProcess::execute(QStringLiteral("/usr/bin/python3"),
                                            {QStringLiteral("-c"), QStringLiteral("import rocketcea")}) == 0;
    QSignalSpy applied(&box(), &PropellantBox::applied);
    box().apply();
    EXPECT_TRUE(box().asking_cea());
    EXPECT_FALSE(box().apply_button()->isEnabled());
    EXPECT_TRUE(box().status_label()->text().startsWith(QStringLiteral("Asking CEA")))
        << box().status_label()->text().toStdString();
    ASSERT_TRUE(QTest::qWaitFor([this] { return !box().asking_cea(); }, 2 * PropellantBox::kCeaTimeoutMs));
    EXPECT_TRUE(box().apply_button()->isEnabled());
    const QString status = box().status_label()->text();
    if (!have_cea) {
        EXPECT_EQ(applied.count(), 0);
        EXPECT_TRUE(status.contains(QStringLiteral("rocketcea is not installed"))) << status.toStdString();
        EXPECT_EQ(parameters().get("propellant"), Value(""));
        return;
    }
    ASSERT_EQ(applied.count(), 1) << status.toStdString();
    const ChamberState table = propellant_table().state("LOX/CH4", 7.5e6, 3.3);
    EXPECT_TRUE(close(parameters().get_real("CC_T"), table.T0, 1e-4));
    EXPECT_TRUE(close(parameters().get_real("gamma"), table.gamma_throat, 1e-4));
    EXPECT_EQ(parameters().get("propellant_exact"), Value(true));
    EXPECT_TRUE(status.contains(QStringLiteral("(CEA)"))) << status.toStdString();
}

// A design opened while CEA works (a project, a new one) keeps its own gas: the answer asked for
// the earlier values is dropped, whatever it would have been.
TEST_F(PropellantBoxTest, AnOpenedDesignDropsTheAnswerStillToCome)
{
    choose("LOX/CH4", 3.3, 7.5e6, 0);
    box().exact_box()->setChecked(true);
    box().apply();
    ASSERT_TRUE(box().asking_cea());
    const Value gamma = parameters().get("gamma");
    project().new_project();
    EXPECT_FALSE(box().asking_cea());
    EXPECT_TRUE(box().apply_button()->isEnabled());
    const QString status = box().status_label()->text();
    EXPECT_TRUE(status.contains(QStringLiteral("typed by hand"))) << status.toStdString();
    QTest::qWait(500);  // the dropped process could have answered by now
    EXPECT_EQ(box().status_label()->text(), status);
    EXPECT_EQ(parameters().get("gamma"), gamma);
    EXPECT_EQ(parameters().get("propellant"), Value(""));
}

// A window closed while CEA works ends the process before the box goes: its end reaches nothing.
TEST_F(PropellantBoxTest, AWindowClosedWhileCeaWorksEndsIt)
{
    choose("LOX/CH4", 3.3, 7.5e6, 0);
    box().exact_box()->setChecked(true);
    box().apply();
    ASSERT_TRUE(box().asking_cea());
    w.reset();
    QTest::qWait(300);  // the process's end, were it still connected
}

}  // namespace
}  // namespace vantorel::test
