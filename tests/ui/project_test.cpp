// Project files from the window: the saved text, the ".json" rule, loading with the method
// and the refresh of the widgets, and files that are refused.

#include <QCheckBox>
#include <QDir>
#include <QMenuBar>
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
    "rad_arc": 150.0,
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
    ASSERT_TRUE(project().save_as_to(at("start")));
    EXPECT_EQ(read_file(at("start.json")), QByteArray(kStartUpProject));
    EXPECT_EQ(project().current_file(), at("start.json"));

    number_field("rad_throat")->setValue(100);
    project().save();  // to the current file, without a dialog
    EXPECT_EQ(read_file(at("start.json")), QByteArray(kThroat100Project));
}

TEST_F(ProjectTest, JsonSuffixIsAddedCaseSensitively)
{
    const std::vector<std::pair<QString, QString>> cases = {
        {"design", "design.json"}, {"design.json", "design.json"}, {"design.JSON", "design.JSON.json"}};
    for (const auto& [given, written] : cases) {
        ASSERT_TRUE(project().save_as_to(at(given)));
        EXPECT_TRUE(QFile::exists(at(written))) << written.toStdString();
        EXPECT_EQ(project().current_file(), at(written));
    }
    EXPECT_FALSE(QFile::exists(at("design.JSON")));
}

TEST_F(ProjectTest, FailedSaveIsReportedAndKeepsTheCurrentFile)
{
    BoxCloser closer;
    EXPECT_FALSE(project().save_as_to(at("missing/folder/design")));
    ASSERT_EQ(closer.seen.size(), 1u);
    EXPECT_EQ(closer.seen[0].icon, QMessageBox::Critical);
    EXPECT_TRUE(closer.seen[0].text.startsWith("Could not save project: "));
    EXPECT_TRUE(project().current_file().isEmpty());
}

TEST_F(ProjectTest, LoadWithoutMethodIgnoresUnknownKeys)
{
    choose_method("TIC");
    write_text(at("p.json"), R"({"CC_P": 5000000.0, "no_such_key": 3, "n_lines": 20, "show_velocity": true})");
    ASSERT_TRUE(project().load_from(at("p.json")));
    EXPECT_EQ(contour().method(), "Ideal Nozzle");
    EXPECT_EQ(parameters().get("ideal"), Value(1));
    EXPECT_EQ(parameters().get("TIC"), Value(0));
    EXPECT_EQ(parameters().get("CC_P"), Value(5000000.0));
    EXPECT_FALSE(parameters().has("no_such_key"));
    EXPECT_EQ(number_field("CC_P")->value(), 5000000.0);
    EXPECT_TRUE(switch_box("show_velocity")->isChecked());
    EXPECT_EQ(resolution_field()->value(), 20);
    EXPECT_EQ(dynamic_cast<QSpinBox*>(optimization().setting_field("n_lines"))->value(), 20);
    EXPECT_EQ(project().current_file(), at("p.json"));
    EXPECT_EQ(w->statusBar()->currentMessage(), "Project loaded: " + at("p.json"));

    // "Save" now writes back to the loaded file.
    project().save();
    EXPECT_TRUE(read_file(at("p.json")).contains("\"CC_P\": 5000000.0"));
}

TEST_F(ProjectTest, LoadTicProjectWithBoundaryLayer)
{
    write_text(at("tic.json"),
               R"({"Boundary_Layer_displacement": 1, "ER": 8.0, "max_length_percent": 0, "rad_throat": 20.0,
                   "rad_arc": 35.0, "method": "TIC"})");
    ASSERT_TRUE(project().load_from(at("tic.json")));
    EXPECT_EQ(contour().method(), "TIC");
    EXPECT_TRUE(contour().boundary_layer_box()->isChecked());
    EXPECT_TRUE(number_field("mu_0")->isEnabled());
    EXPECT_EQ(parameters().get("TIC"), Value(1));
    EXPECT_EQ(parameters().get("ER"), Value(8.0));
    EXPECT_EQ(parameters().get("max_length_percent"), Value(0));
    EXPECT_TRUE(tabs().truncation_box("ER")->isChecked());
    EXPECT_EQ(number_field("ER")->value(), 8.0);
    EXPECT_FALSE(tabs().truncation_box("max_length_percent")->isChecked());
    EXPECT_EQ(number_field("rad_throat")->value(), 20.0);
    EXPECT_EQ(number_field("rad_arc")->value(), 35.0);
}

// The File menu's "Save" writes the current file without a dialog, as the function does.
TEST_F(ProjectTest, MenuSaveWritesTheCurrentFile)
{
    ASSERT_TRUE(project().save_as_to(at("menu")));
    number_field("rad_throat")->setValue(100);
    QAction* save = nullptr;
    for (QAction* entry : w->menuBar()->actions().first()->menu()->actions())
        if (entry->text() == "Save") save = entry;
    ASSERT_NE(save, nullptr);
    save->trigger();
    EXPECT_EQ(read_file(at("menu.json")), QByteArray(kThroat100Project));
}

TEST_F(ProjectTest, RefusedFilesChangeNothing)
{
    number_field("rad_throat")->setValue(100);
    ASSERT_TRUE(project().save_as_to(at("kept")));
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
        EXPECT_FALSE(project().load_from(at(c.name)));
        ASSERT_EQ(closer.seen.size(), 1u);
        EXPECT_EQ(closer.seen[0].title, "Error");
        EXPECT_TRUE(closer.seen[0].text.startsWith("Could not load project: ")) << closer.seen[0].text.toStdString();
        EXPECT_EQ(parameters().list_set_values(), before);
        EXPECT_EQ(project().current_file(), at("kept.json"));
        EXPECT_EQ(contour().method(), "Ideal Nozzle");
        EXPECT_EQ(number_field("rad_throat")->value(), 100.0);
    }
    BoxCloser closer;
    EXPECT_FALSE(project().load_from(at("absent.json")));
    EXPECT_EQ(closer.seen.size(), 1u);
}

}  // namespace
}  // namespace vantorel::test
