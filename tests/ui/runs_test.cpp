// The two runs of the contour tab and their exports: contour and DXF, efficiency report and
// its text file, and the error reports.

#include <QCheckBox>
#include <QClipboard>
#include <QStatusBar>
#include <QTemporaryDir>
#include <functional>
#include <qcustomplot.h>

#include "io/provenance.h"
#include "one_d_theory.h"
#include "ui/plot_widget.h"
#include "ui_support.h"

namespace vantorel::test {
namespace {

class RunTest : public WindowTest {
protected:
    QTemporaryDir dir;
    void SetUp() override { set_resolution(20); }
    QString at(const QString& name) const { return dir.filePath(name); }
    int plottables() const { return w->contour().plot().canvas()->plottableCount(); }
};

TEST_F(RunTest, ContourRunOfEachMethodEnablesTheExport)
{
    for (const char* method : {"Ideal Nozzle", "TIC", "TOP"}) {
        SCOPED_TRACE(method);
        choose_method(method);
        contour().run_contour();
        ASSERT_TRUE(contour().result().has_value());
        const Record& record = std::get<Record>(*contour().result());
        EXPECT_TRUE(record.has("contour_x"));
        EXPECT_TRUE(contour().contour_exportable());
        EXPECT_GT(plottables(), 0);
        EXPECT_EQ(parameters().get("General_flow"), Value(0));
        // The ideal contour and the TIC tell how far they may still move with n_lines.
        // (The TOP run follows the TIC run and must not keep its estimate.)
        EXPECT_EQ(w->statusBar()->currentMessage().startsWith("Discretisation error estimate (n_lines 20 against 10)"),
                  std::string(method) != "TOP");
    }
    // A method change makes the wall of the last run out of date: nothing to export until the
    // inputs are those of the result again.
    choose_method("TIC");
    EXPECT_FALSE(contour().contour_exportable());
    choose_method("TOP");
    EXPECT_TRUE(contour().contour_exportable());
}

// F5 anywhere and Return in a field run the contour.
TEST_F(RunTest, KeysRunTheContour)
{
    w->show();
    QApplication::setActiveWindow(w.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    QSpinBox* field = resolution_field();
    field->setFocus();
    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_TRUE(contour().result().has_value());

    choose_method("TIC");
    QTest::keyClick(w.get(), Qt::Key_F5);
    ASSERT_TRUE(contour().result().has_value());
    EXPECT_TRUE(std::get<Record>(*contour().result()).has("contour_x"));
    EXPECT_TRUE(contour().shown_result_current());
    EXPECT_EQ(contour().results_heading(), "Results: TIC");
}

double row_value(const std::vector<ResultRow>& rows, const std::string& quantity_start)
{
    for (const ResultRow& row : rows)
        if (row.quantity.starts_with(quantity_start)) return row.value.value_or(std::nan(""));
    ADD_FAILURE() << "no row " << quantity_start;
    return std::nan("");
}

// The table beside the plot after every run: the wall's geometry from the record, the figures of
// merit from the evaluation (the ideal contour's from 1-D theory), copyable and exportable.
TEST_F(RunTest, ResultsTableAfterEveryRun)
{
    const double r_t = parameters().get_real("rad_throat");
    const double p_amb_over_p0 = parameters().get_real("Env_P") / parameters().get_real("CC_P");
    for (const char* method : {"Ideal Nozzle", "TIC", "TOP"}) {
        SCOPED_TRACE(method);
        choose_method(method);
        contour().run_contour();
        const Record& record = std::get<Record>(*contour().result());
        const std::vector<ResultRow>& rows = contour().result_rows();
        const double y_e = record.sequence("contour_y").back();
        const double epsilon = (y_e / r_t) * (y_e / r_t);
        EXPECT_NEAR(row_value(rows, "Expansion ratio"), epsilon, 1e-9 * epsilon);
        EXPECT_NEAR(row_value(rows, "Exit radius"), y_e, 1e-9 * y_e);
        EXPECT_NEAR(row_value(rows, "Nozzle length"), record.sequence("contour_x").back(), 1e-6);
        const double cf_1d = ideal_thrust_coefficient(epsilon, 1.2, p_amb_over_p0);
        EXPECT_NEAR(row_value(rows, "1-D ideal Cf"), cf_1d, 1e-4);
        const double cf = row_value(rows, "Cf, ambient");
        if (std::string(method) == "Ideal Nozzle")
            EXPECT_NEAR(cf, cf_1d, 1e-4);
        else
            EXPECT_LT(cf, cf_1d);  // a shortened nozzle loses thrust to divergence
        EXPECT_GT(row_value(rows, "Cf, vacuum"), cf);
        EXPECT_GT(row_value(rows, "Length / 15° cone"), 0.0);
    }

    // The efficiency run's table holds the evaluation's own figures.
    choose_method("TIC");
    contour().run_efficiency();
    EXPECT_EQ(contour().results_heading(), "Results: TIC");
    const std::vector<ResultRow> rows = contour().result_rows();
    EXPECT_GT(row_value(rows, "Cf, ambient"), 1.0);

    contour().copy_results();
    const QStringList copied = QApplication::clipboard()->text().split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(copied.size(), static_cast<qsizetype>(rows.size() + 1));
    EXPECT_EQ(copied[0], "Quantity\tValue\tUnit");

    // The file says which design the rows belong to, even once the inputs have moved on.
    const std::string run_provenance = "# " + provenance_line(provenance_of(parameters()));
    parameters().set("Mach_exit", 4.0);
    BoxCloser closer;
    contour().export_results_csv_to(at("results"));
    ASSERT_EQ(closer.seen.size(), 1u);
    EXPECT_EQ(closer.seen[0].title, "Export successful");
    const QStringList csv = QString::fromUtf8(read_file(at("results.csv"))).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(csv.size(), static_cast<qsizetype>(rows.size() + 2));
    EXPECT_EQ(csv[0].toStdString(), run_provenance);
    EXPECT_NE(csv[0].toStdString(), "# " + provenance_line(provenance_of(parameters())));
    EXPECT_EQ(csv[1], "quantity,value,error,unit");
    EXPECT_TRUE(csv[2].startsWith("Expansion ratio ε,")) << csv[2].toStdString();
}

TEST_F(RunTest, DxfExportWritesTheWall)
{
    contour().run_contour();
    const Record& record = std::get<Record>(*contour().result());
    BoxCloser closer;
    contour().export_contour_dxf_to(at("wall.DXF"));
    ASSERT_EQ(closer.seen.size(), 1u);
    EXPECT_EQ(closer.seen[0].title, "Export successful");
    EXPECT_EQ(closer.seen[0].text, "Contour exported to:\n" + at("wall.DXF"));
    const QByteArray dxf = read_file(at("wall.DXF"));
    EXPECT_TRUE(dxf.contains("AC1024"));
    EXPECT_TRUE(dxf.contains("NOZZLE_CONTOUR"));
    // group code 90: the vertex count of the polyline
    EXPECT_TRUE(
        dxf.contains(QByteArray("\n 90\n") + QByteArray::number(qsizetype(record.sequence("contour_x").size()))) ||
        dxf.contains(QByteArray("\n90\n") + QByteArray::number(qsizetype(record.sequence("contour_x").size()))));

    contour().export_contour_dxf_to(at("plain"));
    EXPECT_TRUE(QFile::exists(at("plain.dxf")));
    contour().export_contour_dxf_to(at("no/such/folder/wall"));
    ASSERT_EQ(closer.seen.size(), 3u);
    EXPECT_EQ(closer.seen[2].title, "Export Error");
    EXPECT_EQ(closer.seen[2].icon, QMessageBox::Critical);
}

// The export dialog remembers the last choice; the CSV wall table holds the wall with its angle
// and Mach number. Every format carries the provenance of the design it shows.
TEST_F(RunTest, ExportFormatsAndTheRememberedChoice)
{
    choose_method("TIC");
    contour().run_contour();
    const QByteArray provenance = QByteArray::fromStdString(provenance_line(provenance_of(parameters())));
    ExportChoice csv;
    csv.format = ExportFormat::Csv;
    BoxCloser closer;
    contour().export_contour_to(at("wall"), csv);
    ASSERT_EQ(closer.seen.size(), 1u);
    EXPECT_EQ(closer.seen[0].title, "Export successful");
    const QStringList lines = QString::fromUtf8(read_file(at("wall.csv"))).split('\n', Qt::SkipEmptyParts);
    const Record& record = std::get<Record>(*contour().result());
    ASSERT_EQ(lines.size(), static_cast<qsizetype>(record.sequence("contour_x").size() + 2));
    EXPECT_EQ(lines[0], "# " + QString::fromUtf8(provenance));
    EXPECT_EQ(lines[1], "x_mm,y_mm,wall_angle_deg,wall_Mach");
    EXPECT_EQ(lines.last().split(',').size(), 4);
    EXPECT_FALSE(lines.last().endsWith(','));  // the TIC wall has its Mach numbers

    // The CAD models of the same wall: a STEP solid wall of 2 mm and an IGES surface.
    ExportChoice step;
    step.format = ExportFormat::Step;
    step.thickness_mm = 2.0;
    contour().export_contour_to(at("wall"), step);
    const QByteArray step_file = read_file(at("wall.step"));
    EXPECT_TRUE(step_file.startsWith("ISO-10303-21;"));
    EXPECT_TRUE(QByteArray(step_file).replace("\n", "").replace("\r", "").contains("'" + provenance + "'"));
    ExportChoice iges;
    iges.format = ExportFormat::Iges;
    contour().export_contour_to(at("wall"), iges);
    const QByteArray iges_file = read_file(at("wall.igs"));
    EXPECT_EQ(iges_file.mid(72, 1), "S");
    EXPECT_TRUE(iges_file.contains(provenance.right(64)));  // the hash on a start line of its own
    ExportChoice dxf;
    dxf.dxf_wall = WallForm::Spline;
    dxf.dxf_axis = dxf.dxf_throat = true;
    contour().export_contour_to(at("spline"), dxf);
    const QByteArray drawing = read_file(at("spline.dxf"));
    EXPECT_TRUE(drawing.contains("SPLINE") && drawing.contains("AXIS") && drawing.contains("THROAT"));
    EXPECT_TRUE(drawing.startsWith("999\n" + provenance + "\n"));
    ASSERT_EQ(closer.seen.size(), 4u);
    EXPECT_EQ(closer.seen[3].title, "Export successful");

    // The convergent section belongs to the geometry exports only: the result stays current, and
    // the exported profile starts upstream of the throat. The STL of the whole nozzle is larger.
    ExportChoice stl;
    stl.format = ExportFormat::Stl;
    contour().export_contour_to(at("diverging"), stl);
    parameters().set("convergent_section", true);
    EXPECT_TRUE(contour().shown_result_current());
    contour().export_contour_to(at("whole"), stl);
    const QByteArray diverging = read_file(at("diverging.stl")), whole = read_file(at("whole.stl"));
    EXPECT_EQ(diverging.size() % 50, 84 % 50);  // 84-byte head, 50 bytes per triangle
    EXPECT_GT(whole.size(), diverging.size());
    EXPECT_TRUE(diverging.startsWith("Vantorel "));
    EXPECT_TRUE(provenance.contains(diverging.left(80).split(' ').last()));  // the hash, cut at 80 bytes
    // The convergent section is design input: the whole nozzle's provenance is another.
    EXPECT_NE(diverging.left(80), whole.left(80));
    contour().export_contour_to(at("whole"), csv);  // the wall table stays the designed wall
    EXPECT_EQ(QString::fromUtf8(read_file(at("whole.csv"))).split('\n', Qt::SkipEmptyParts).size(), lines.size());
    ASSERT_EQ(closer.seen.size(), 7u);
    EXPECT_EQ(closer.seen[6].title, "Export successful");

    ExportChoice chosen;
    chosen.format = ExportFormat::Stl;
    chosen.chord_tolerance_mm = 0.02;
    chosen.thickness_mm = 3.0;
    remember_export_choice(chosen);
    const ExportChoice back = last_export_choice();
    EXPECT_EQ(back.format, ExportFormat::Stl);
    EXPECT_EQ(back.chord_tolerance_mm, 0.02);
    EXPECT_EQ(back.thickness_mm, 3.0);
    ExportDialog dialog(back);
    EXPECT_EQ(dialog.choice().format, ExportFormat::Stl);
    EXPECT_EQ(dialog.choice().thickness_mm, 3.0);
}

TEST_F(RunTest, DxfExportWithoutContour)
{
    BoxCloser closer;
    contour().export_contour_dxf_to(at("wall.dxf"));
    ASSERT_EQ(closer.seen.size(), 1u);
    EXPECT_EQ(closer.seen[0].title, "Export failed");
    EXPECT_EQ(closer.seen[0].text, "No contour data available. Run a calculation first.");
    EXPECT_FALSE(QFile::exists(at("wall.dxf")));
}

TEST_F(RunTest, ProposedContourNames)
{
    struct Case {
        const char* method;
        bool bl;
        const char* name;
    };
    for (const Case& c :
         {Case{"Ideal Nozzle", true, "Nozzle_Contour_Ideal"}, Case{"TIC", true, "Nozzle_Contour_TIC_BL"},
          Case{"TIC", false, "Nozzle_Contour_TIC"}, Case{"TOP", true, "Nozzle_Contour_TOP_BL"},
          Case{"TOP", false, "Nozzle_Contour_TOP"}, Case{"", false, "Nozzle_Contour"}})
        EXPECT_EQ(ContourRoom::contour_file_name(c.method, c.bl), c.name);

    // The name is that of the contour computed, whatever the method chosen since.
    choose_method("TIC");
    contour().boundary_layer_box()->click();
    contour().run_contour();
    choose_method("TOP");
    EXPECT_EQ(contour().proposed_contour_name(), "Nozzle_Contour_TIC_BL");
}

TEST_F(RunTest, TopFlowWithoutExitPointShowsTheErrorBox)
{
    choose_method("TOP");
    contour().flowfield_box()->click();
    set_resolution(3);  // the flow field breaks down on so coarse a net
    BoxCloser closer;
    contour().run_contour();
    ASSERT_EQ(closer.seen.size(), 1u);
    EXPECT_EQ(closer.seen[0].icon, QMessageBox::Critical);
    EXPECT_EQ(closer.seen[0].title, "Contour Generation Error");
    EXPECT_EQ(closer.seen[0].text, "No valid exit point found for TOP method.");
    // First why the net has no valid flow, then the fixed advice.
    EXPECT_TRUE(closer.seen[0].informative.startsWith("Characteristics of one family cross"))
        << closer.seen[0].informative.toStdString();
    EXPECT_TRUE(closer.seen[0].informative.endsWith(
        "Contour generation cannot be completed.\n\nTIP:\n• Reduce the exit Mach number\n"
        "• Increase the max. wall angle\n• Increase the Resolution"));
    EXPECT_FALSE(contour().contour_exportable());
}

TEST_F(RunTest, CalculationErrorIsShownAndTheWindowStaysUsable)
{
    number_field("gamma")->setValue(-1.0);
    BoxCloser closer;
    contour().run_contour();
    ASSERT_EQ(closer.seen.size(), 1u);
    EXPECT_EQ(closer.seen[0].title, "Calculation Error");
    EXPECT_FALSE(closer.seen[0].text.isEmpty());
    EXPECT_FALSE(contour().contour_exportable());

    number_field("gamma")->setValue(1.2);
    contour().run_contour();
    EXPECT_EQ(closer.seen.size(), 1u);
    EXPECT_TRUE(contour().contour_exportable());
}

// A parabola that would fold back on itself is bad input: an error box naming the angles, and
// nothing to export.
TEST_F(RunTest, AWallThatFoldsBackIsAnErrorAndNothingToExport)
{
    choose_method("TOP");
    parameters().set("theta_max_deg", 10.0);
    parameters().set("theta_exit_deg", 9.99);
    BoxCloser closer;
    contour().run_contour();
    ASSERT_EQ(closer.seen.size(), 1u);
    EXPECT_EQ(closer.seen[0].title, "Calculation Error");
    EXPECT_TRUE(closer.seen[0].text.contains("folds back")) << closer.seen[0].text.toStdString();
    EXPECT_TRUE(closer.seen[0].text.contains("theta_exit_deg")) << closer.seen[0].text.toStdString();
    EXPECT_FALSE(contour().contour_exportable());
    EXPECT_FALSE(contour().result().has_value());
}

// The displaced parabola at exit Mach 2 once had an undefined wall point (its wall Mach numbers
// were matched to the wall by position); it is a wall like any other now.
TEST_F(RunTest, TheDisplacedParabolaAtMachTwoIsAWholeWall)
{
    choose_method("TOP");
    contour().boundary_layer_box()->click();
    parameters().set("Mach_exit", 2.0);
    BoxCloser closer;
    contour().run_contour();
    EXPECT_TRUE(closer.seen.empty());
    EXPECT_TRUE(contour().contour_exportable());
}

// A failed run leaves the last good design on screen (plot, table, report), marked as a result
// of the earlier inputs; nothing out of date is exported.
TEST_F(RunTest, AFailedRunKeepsTheLastGoodResultMarkedOutOfDate)
{
    choose_method("TIC");
    contour().run_efficiency();
    contour().run_contour();
    const QString report = contour().report_text();
    ASSERT_TRUE(contour().result().has_value());
    const Record good = std::get<Record>(*contour().result());
    const std::vector<ResultRow> rows = contour().result_rows();
    const int shown = plottables();
    ASSERT_GT(shown, 0);
    ASSERT_TRUE(contour().shown_result_current());

    number_field("gamma")->setValue(-1.0);
    BoxCloser closer;
    for (auto run : {&ContourRoom::run_contour, &ContourRoom::run_efficiency}) {
        (contour().*run)();
        ASSERT_TRUE(contour().result().has_value());
        EXPECT_EQ(std::get<Record>(*contour().result()), good);
        EXPECT_EQ(contour().report_text(), report);
        EXPECT_EQ(plottables(), shown);
        EXPECT_EQ(contour().result_rows().size(), rows.size());
        EXPECT_FALSE(contour().shown_result_current());
        EXPECT_FALSE(contour().contour_exportable());
        EXPECT_EQ(contour().plot().title_note(), "out of date");
        EXPECT_EQ(contour().results_heading(), "Results: TIC (out of date)");
    }
    EXPECT_EQ(closer.seen.size(), 2u);

    // The inputs of the result again: it is current and exportable once more.
    number_field("gamma")->setValue(1.2);
    EXPECT_TRUE(contour().shown_result_current());
    EXPECT_TRUE(contour().contour_exportable());
    EXPECT_TRUE(contour().plot().title_note().isEmpty());
}

// Every way an input changes marks what is shown out of date, and an out-of-date contour is not
// exported, not even through a direct call.
TEST_F(RunTest, ResultsKnowTheInputsTheyCameFrom)
{
    choose_method("TIC");
    contour().run_contour();
    ASSERT_TRUE(contour().shown_result_current());
    EXPECT_EQ(contour().results_heading(), "Results: TIC");

    const struct {
        const char* what;
        std::function<void()> change, undo;
    } changes[] = {
        {"typed exit Mach number", [&] { type_into(number_field("Mach_exit"), "4.5"); },
         [&] { type_into(number_field("Mach_exit"), "4.75"); }},
        {"method", [&] { choose_method("TOP"); }, [&] { choose_method("TIC"); }},
        {"store write (a loaded project)", [&] { parameters().set("CC_T", 3000.0); },
         [&] { parameters().set("CC_T", 3573.0); }},
        {"plot switch", [&] { switch_box("show_points")->click(); }, [&] { switch_box("show_points")->click(); }},
    };
    for (const auto& c : changes) {
        SCOPED_TRACE(c.what);
        c.change();
        EXPECT_FALSE(contour().shown_result_current());
        EXPECT_FALSE(contour().contour_exportable());
        EXPECT_EQ(contour().plot().title_note(), "out of date");
        {
            BoxCloser closer;
            contour().export_contour_dxf_to(at("stale.dxf"));
            ASSERT_EQ(closer.seen.size(), 1u);
            EXPECT_TRUE(closer.seen[0].text.contains("out of date")) << closer.seen[0].text.toStdString();
            EXPECT_FALSE(QFile::exists(at("stale.dxf")));
        }
        c.undo();
        EXPECT_TRUE(contour().shown_result_current());
        EXPECT_TRUE(contour().contour_exportable());
    }
    // A search setting is no input of the contour.
    parameters().set("optimization_depth", 3);
    EXPECT_TRUE(contour().shown_result_current());
}

TEST_F(RunTest, BadInputsGiveOneBoxEachAndTheWindowStaysUsable)
{
    // Values as a typed field or a loaded project can leave them in the store.
    const struct {
        const char* key;
        Value value;
        const char* method;
        bool efficiency;
    } rows[] = {
        {"gamma", 1.0, "Ideal Nozzle", false},
        {"CC_P", 0.0, "Ideal Nozzle", false},
        {"CC_T", -5.0, "TIC", false},
        {"R_spec", 0.0, "TIC", true},
        {"rad_throat", 0.0, "TOP", false},
        {"rad_arc", -1.0, "Ideal Nozzle", false},
        {"Env_P", -1.0, "TIC", true},
        {"n_lines", 1, "Ideal Nozzle", false},
        {"n_lines", 5000, "TIC", false},
        {"Mach_IVL", 1.0, "TOP", false},
        {"Mach_exit", 0.5, "Ideal Nozzle", false},
        {"loop_numb", 0, "TIC", false},
        {"Error_tolerance", 0.0, "TOP", true},
        {"massflow", -1.0, "TIC", true},
        {"theta_exit_deg", 33.0, "TOP", false},
        {"theta_max_deg", 91.0, "TOP", true},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.key);
        choose_method(r.method);
        const Value saved = parameters().get(r.key);
        parameters().set(r.key, r.value);
        BoxCloser closer;
        const bool exportable_before = contour().contour_exportable();
        if (r.efficiency)
            contour().run_efficiency();
        else
            contour().run_contour();
        ASSERT_EQ(closer.seen.size(), 1u);
        EXPECT_EQ(closer.seen[0].title, "Calculation Error");
        EXPECT_TRUE(closer.seen[0].text.contains(QString::fromUtf8(r.key))) << closer.seen[0].text.toStdString();
        EXPECT_EQ(contour().contour_exportable(), exportable_before);  // the last good design stays
        EXPECT_TRUE(parameters().equals("Get_Cf_TIC", 0) && parameters().equals("Get_Cf_TOP", 0));

        parameters().set(r.key, saved);
        contour().run_contour();  // usable again
        EXPECT_EQ(closer.seen.size(), 1u);
        EXPECT_TRUE(contour().contour_exportable());
    }
}

TEST_F(RunTest, EfficiencyReportAndItsFile)
{
    struct Case {
        bool boundary_layer;
        const char* last_thrust_row;  // of the coefficient table, ending the report
    };
    choose_method("TIC");
    for (const Case& c : {Case{false, "exit plane   Cf "}, Case{true, "net          Cf "}}) {
        SCOPED_TRACE(c.boundary_layer);
        if (contour().boundary_layer_box()->isChecked() != c.boundary_layer) contour().boundary_layer_box()->click();
        contour().run_efficiency();
        const QString text = contour().report_text();
        EXPECT_TRUE(text.startsWith("EFFICIENCY EVALUATION\n=====================\n\nMethod: "));
        EXPECT_TRUE(text.contains("\nDesign Mach number: 4.750\nAmbient pressure: 101325.0 Pa\n"));
        EXPECT_TRUE(contour().report_exportable());
        EXPECT_EQ(parameters().get("Get_Cf_TIC"), Value(0));
        EXPECT_EQ(parameters().get("Get_Cf_TOP"), Value(0));

        BoxCloser closer;
        contour().export_efficiency_data_to(at("report.TXT"));
        ASSERT_EQ(closer.seen.size(), 1u);
        EXPECT_EQ(closer.seen[0].title, "Export successful");
        EXPECT_EQ(closer.seen[0].text, "Efficiency data exported to:\n" + at("report.TXT"));
        const QString file = QString::fromUtf8(read_file(at("report.TXT")));
        EXPECT_EQ(file, text);
        EXPECT_TRUE(file.endsWith('\n') && !file.endsWith("\n\n"));
        const QStringList lines = file.split('\n', Qt::SkipEmptyParts);
        ASSERT_GE(lines.size(), 3);
        // The report ends with the provenance of the design it evaluated.
        EXPECT_EQ(lines.last().toStdString(), provenance_line(provenance_of(parameters())));
        EXPECT_TRUE(lines[lines.size() - 3].startsWith(c.last_thrust_row)) << lines[lines.size() - 3].toStdString();
        EXPECT_TRUE(lines[lines.size() - 2].trimmed().startsWith("Isp ")) << lines[lines.size() - 2].toStdString();
    }
    // A contour run empties the report and disables its export.
    contour().run_contour();
    EXPECT_TRUE(contour().report_text().isEmpty());
    EXPECT_FALSE(contour().report_exportable());
    BoxCloser closer;
    contour().export_efficiency_data_to(at("empty"));
    ASSERT_EQ(closer.seen.size(), 1u);
    EXPECT_EQ(closer.seen[0].text, "No efficiency data available to export.");
    EXPECT_FALSE(QFile::exists(at("empty.txt")));
}

TEST_F(RunTest, EfficiencyOfIdealAndOfBrokenTop)
{
    contour().run_efficiency();
    EXPECT_EQ(contour().report_text(), "No efficiency data available. Please use either method TIC or TOP.\n");
    EXPECT_FALSE(contour().report_exportable());

    choose_method("TOP");
    set_resolution(3);
    contour().run_efficiency();
    EXPECT_TRUE(contour().report_text().startsWith("ERROR: No valid exit point found for TOP method."));
    EXPECT_FALSE(contour().report_exportable());
    EXPECT_EQ(parameters().get("Get_Cf_TOP"), Value(0));

    // The request flags are off again: the next runs compute contours.
    set_resolution(20);
    contour().run_contour();
    EXPECT_TRUE(contour().contour_exportable());
    choose_method("TIC");
    contour().run_contour();
    EXPECT_TRUE(std::get<Record>(*contour().result()).has("contour_x"));
    EXPECT_TRUE(contour().contour_exportable());
}

}  // namespace
}  // namespace vantorel::test
