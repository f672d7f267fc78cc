// Project files from the window: the saved text, the ".json" rule, loading with the method
// and the refresh of the widgets, and files that are refused.

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QStatusBar>
#include <QTemporaryDir>

#include "ui/widgets.h"
#include "ui_support.h"

namespace vantorel::test {
namespace {

const char* const kStartUpProject = R"({
    "ER": 0,
    "TIC": 0,
    "TOP": 0,
    "TOPflow": 0,
    "exit_angle": 0,
    "ideal": 1,
    "max_length": 0,
    "max_length_percent": 0,
    "max_width": 0,
    "optimize_TIC": 1,
    "optimize_TOP": 0,
    "method": "Ideal Nozzle"
})";

const char* const kThroat100Project = R"({
    "ER": 0,
    "TIC": 0,
    "TOP": 0,
    "TOPflow": 0,
    "exit_angle": 0,
    "ideal": 1,
    "max_length": 0,
    "max_length_percent": 0,
    "max_width": 0,
    "optimize_TIC": 1,
    "optimize_TOP": 0,
    "rad_arc": 200.0,
    "rad_throat": 100.0,
    "method": "Ideal Nozzle"
})";

void write_text(const QString& path, const QByteArray& text)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
}

class ProjectTest : public WindowTest {
protected:
    QTemporaryDir dir;
    QString at(const QString& name) const { return dir.filePath(name); }
};

TEST_F(ProjectTest, SavedTextByteForByte)
{
    ASSERT_TRUE(w->save_project_as_to(at("start")));
    EXPECT_EQ(read_file(at("start.json")), QByteArray(kStartUpProject));
    EXPECT_EQ(w->current_project_file, at("start.json"));

    w->rad_throat_widget->setValue(100);
    w->save_project();  // to the current file, without a dialog
    EXPECT_EQ(read_file(at("start.json")), QByteArray(kThroat100Project));
}

TEST_F(ProjectTest, JsonSuffixIsAddedCaseSensitively)
{
    const std::vector<std::pair<QString, QString>> cases = {
        {"design", "design.json"}, {"design.json", "design.json"}, {"design.JSON", "design.JSON.json"}};
    for (const auto& [given, written] : cases) {
        ASSERT_TRUE(w->save_project_as_to(at(given)));
        EXPECT_TRUE(QFile::exists(at(written))) << written.toStdString();
        EXPECT_EQ(w->current_project_file, at(written));
    }
    EXPECT_FALSE(QFile::exists(at("design.JSON")));
}

TEST_F(ProjectTest, FailedSaveIsReportedAndKeepsTheCurrentFile)
{
    BoxCloser closer;
    EXPECT_FALSE(w->save_project_as_to(at("missing/folder/design")));
    ASSERT_EQ(closer.seen.size(), 1u);
    EXPECT_EQ(closer.seen[0].icon, QMessageBox::Critical);
    EXPECT_TRUE(closer.seen[0].text.startsWith("Could not save project: "));
    EXPECT_TRUE(w->current_project_file.isEmpty());
}

TEST_F(ProjectTest, LoadWithoutMethodIgnoresUnknownKeys)
{
    choose_method("TIC");
    write_text(at("p.json"), R"({"CC_P": 5000000.0, "no_such_key": 3, "n_lines": 20, "show_velocity": true})");
    ASSERT_TRUE(w->load_project_from(at("p.json")));
    EXPECT_EQ(w->method_combo->currentText(), "Ideal Nozzle");
    EXPECT_EQ(parameters().get("ideal"), Value(1));
    EXPECT_EQ(parameters().get("TIC"), Value(0));
    EXPECT_EQ(parameters().get("CC_P"), Value(5000000.0));
    EXPECT_FALSE(parameters().has("no_such_key"));
    EXPECT_EQ(flow_field("CC_P")->value(), 5000000.0);
    EXPECT_TRUE(w->physics_checkboxes[0].main->isChecked());
    EXPECT_EQ(dynamic_cast<QSpinBox*>(w->calc_resolution_widget)->value(), 20);
    EXPECT_EQ(w->current_project_file, at("p.json"));
    EXPECT_EQ(w->statusBar()->currentMessage(), "Project loaded: " + at("p.json"));

    // "Save" now writes back to the loaded file.
    w->save_project();
    EXPECT_TRUE(read_file(at("p.json")).contains("\"CC_P\": 5000000.0"));
}

TEST_F(ProjectTest, LoadTicProjectWithBoundaryLayer)
{
    write_text(at("tic.json"),
               R"({"Boundary_Layer_displacement": 1, "ER": 8.0, "max_length_percent": 0, "rad_throat": 20.0,
                   "rad_arc": 35.0, "method": "TIC"})");
    ASSERT_TRUE(w->load_project_from(at("tic.json")));
    EXPECT_EQ(w->method_combo->currentText(), "TIC");
    EXPECT_TRUE(w->bl_checkbox->isChecked());
    EXPECT_TRUE(flow_field("mu_0")->isEnabled());
    EXPECT_EQ(parameters().get("TIC"), Value(1));
    EXPECT_EQ(parameters().get("ER"), Value(8.0));
    EXPECT_EQ(parameters().get("max_length_percent"), Value(0));
    EXPECT_TRUE(w->tic_widgets.at("ER").checkbox->isChecked());
    EXPECT_EQ(w->tic_widgets.at("ER").field->value(), 8.0);
    EXPECT_FALSE(w->tic_widgets.at("max_length_percent").checkbox->isChecked());
    EXPECT_EQ(w->rad_throat_widget->value(), 20.0);
    EXPECT_EQ(w->rad_arc_widget->value(), 35.0);
}

TEST_F(ProjectTest, RefusedFilesChangeNothing)
{
    w->rad_throat_widget->setValue(100);
    ASSERT_TRUE(w->save_project_as_to(at("kept")));
    const auto before = parameters().list_set_values();

    struct Case {
        const char* name;
        QByteArray text;
    };
    const std::vector<Case> cases = {
        {"bad_method.json", R"({"CC_P": 1.0, "method": "Parabola"})"},
        {"not_json.json", "{\"CC_P\": "},
        {"array.json", "[1, 2]"},
        {"text_number.json", R"({"CC_P": "high"})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write_text(at(c.name), c.text);
        BoxCloser closer;
        EXPECT_FALSE(w->load_project_from(at(c.name)));
        ASSERT_EQ(closer.seen.size(), 1u);
        EXPECT_EQ(closer.seen[0].title, "Error");
        EXPECT_TRUE(closer.seen[0].text.startsWith("Could not load project: ")) << closer.seen[0].text.toStdString();
        EXPECT_EQ(parameters().list_set_values(), before);
        EXPECT_EQ(w->current_project_file, at("kept.json"));
        EXPECT_EQ(w->method_combo->currentText(), "Ideal Nozzle");
        EXPECT_EQ(w->rad_throat_widget->value(), 100.0);
    }
    BoxCloser closer;
    EXPECT_FALSE(w->load_project_from(at("absent.json")));
    EXPECT_EQ(closer.seen.size(), 1u);
}

}  // namespace
}  // namespace vantorel::test
