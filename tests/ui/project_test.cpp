// Project files from the window: the saved text, the ".json" rule, opening with the method
// and the refresh of both pages, files that are refused, the title with its modified mark, the
// question before unsaved changes are given up, and the recent projects.

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QTemporaryDir>

#include <cctype>
#include <map>

#include "io/parameter_table.h"
#include "io/project_file.h"
#include "start_up_project.h"
#include "ui/room_support.h"
#include "ui/vocabulary.h"
#include "ui/widgets.h"
#include "ui_support.h"

namespace vantorel::test {
namespace {

// The start-up project with one member's value replaced.
QByteArray with_member(QByteArray text, const QByteArray& key, const QByteArray& value)
{
    // The match takes in the line break, the four-space indent and both quotes, so only a member
    // written on a line of its own is found, never a longer key that ends the same way.
    const QByteArray start = "\n    \"" + key + "\": ";
    const qsizetype at = text.indexOf(start);
    EXPECT_GE(at, 0) << key.toStdString();
    const qsizetype from = at + start.size();
    // The old value runs up to the next comma. The key must therefore not be the last member of
    // the text, and its value may not hold a comma.
    text.replace(from, text.indexOf(',', from) - from, value);
    return text;
}

// Tests that only set rad_throat to 100 compare against this text, so it also pins the arc
// following the throat: 1.5 times 100 gives 150.0.
const QByteArray kThroat100Project =
    with_member(with_member(kStartUpProject, "rad_arc", "150.0"), "rad_throat", "100.0");

// What the program wrote at start-up before a project held the whole design: only the values
// the pages had written in their session.
const char* const kOldStartUpProject = R"({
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

// Overwrites a file that is already there. The text is on disk on return, since the QFile closes
// as it goes out of scope. A failed ASSERT leaves only this helper, not the calling test.
void write_text(const QString& path, const QByteArray& text)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
}

// Fixture that puts the test in the place of the user: the project's two dialogs are function
// members, and the constructor replaces both with handlers that fail the test. A test that expects
// a question installs its own answer afterwards.
class ProjectTest : public WindowTest {
protected:
    ProjectTest()
    {
        // Some tests compare the whole recent list, so it has to start empty.
        project().clear_recent_files();
        // Any question about unsaved changes that a test did not expect fails it.
        project().ask_unsaved_changes = [] {
            // ADD_FAILURE records the failure without stopping the test, so an answer is still
            // needed; Cancel keeps the project as it is.
            ADD_FAILURE() << "unexpected question about unsaved changes";
            return QMessageBox::Cancel;
        };
        // The empty path returned here is what a cancelled dialog gives, so nothing is written.
        project().ask_save_path = [] {
            ADD_FAILURE() << "unexpected save dialog";
            return QString();
        };
    }
    QTemporaryDir dir;
    // Only joins the names: it creates no folder and does not tidy the path. The failed-save tests
    // rely on the first, the "./p8.json" spelling on the second.
    QString at(const QString& name) const { return dir.filePath(name); }
    QAction* file_entry(const QString& text) const
    {
        // Takes the first menu of the bar as File and compares the whole text, so an entry found
        // here must be spelled exactly as the menu shows it.
        for (QAction* entry : w->menuBar()->actions().first()->menu()->actions())
            if (entry->text() == text) return entry;
        ADD_FAILURE() << "no File entry " << text.toStdString();
        return nullptr;
    }
    // Answers the next questions about unsaved changes with `answer`, counting them.
    void answer_with(QMessageBox::StandardButton answer)
    {
        // Stays in force for the rest of the test, or until another handler is set. Calling this
        // again changes the answer but does not reset the count.
        project().ask_unsaved_changes = [this, answer] {
            ++questions;
            return answer;
        };
    }
    // Starts at zero for each test, because GoogleTest builds a new fixture object for every one.
    int questions = 0;
};

TEST_F(ProjectTest, SavedTextByteForByte)
{
    ASSERT_TRUE(project().save_as_to(at("start")));
    EXPECT_EQ(read_file(at("start.json")), QByteArray(kStartUpProject));
    EXPECT_EQ(project().current_file(), at("start.json"));

    // Set from code rather than typed; the change still has to reach the parameters, and rad_arc
    // with it, for the saved text to match.
    number_field("rad_throat")->setValue(100);
    project().save();  // to the current file, without a dialog
    EXPECT_EQ(read_file(at("start.json")), kThroat100Project);
}

TEST_F(ProjectTest, JsonSuffixIsAddedCaseSensitively)
{
    // The third name ends in upper-case ".JSON", which does not count as the suffix, so a second
    // one is added: "design.JSON.json".
    const std::vector<std::pair<QString, QString>> cases = {
        {"design", "design.json"}, {"design.json", "design.json"}, {"design.JSON", "design.JSON.json"}};
    for (const auto& [given, written] : cases) {
        ASSERT_TRUE(project().save_as_to(at(given)));
        EXPECT_TRUE(QFile::exists(at(written))) << written.toStdString();
        EXPECT_EQ(project().current_file(), at(written));
    }
    // Needs a file system that tells case apart; elsewhere the "design.json" written by the first
    // two cases would answer to this name.
    EXPECT_FALSE(QFile::exists(at("design.JSON")));
}

TEST_F(ProjectTest, FailedSaveIsReportedAndKeepsTheCurrentFile)
{
    // Has to exist before the call that raises the message box; what the box showed is read from
    // `seen` afterwards.
    BoxCloser closer;
    // The temporary folder exists but "missing/folder" inside it does not, so the file cannot be
    // opened for writing.
    EXPECT_FALSE(project().save_as_to(at("missing/folder/design")));
    ASSERT_EQ(closer.seen.size(), 1u);
    EXPECT_EQ(closer.seen[0].icon, QMessageBox::Critical);
    EXPECT_TRUE(closer.seen[0].text.startsWith("Could not save project: "));
    // A path that could not be written is not taken over as the current file, so the project stays
    // untitled.
    EXPECT_TRUE(project().current_file().isEmpty());
    EXPECT_EQ(w->windowTitle(), "Untitled[*] — Vantorel");
}

TEST_F(ProjectTest, LoadWithoutMethodIgnoresUnknownKeys)
{
    // Moves away from the start-up method first; otherwise the fall-back to "Ideal Nozzle" for a
    // file without "method" could not be told from no change at all.
    choose_method("TIC");
    write_text(at("p.json"), R"({"CC_P": 5000000.0, "no_such_key": 3, "n_lines": 20, "show_velocity": true})");
    ASSERT_TRUE(project().load_from(at("p.json")));
    EXPECT_EQ(contour().method(), "Ideal Nozzle");
    EXPECT_EQ(parameters().get("ideal"), Value(1));
    EXPECT_EQ(parameters().get("TIC"), Value(0));
    EXPECT_EQ(parameters().get("CC_P"), Value(5000000.0));
    EXPECT_FALSE(parameters().has("no_such_key"));
    EXPECT_EQ(number_field("CC_P")->value(), 5000000.0);
    EXPECT_EQ(colour_box()->currentText(), "Velocity");
    EXPECT_EQ(resolution_field()->value(), 20);
    // n_lines has a field on each page, and both must follow the file. The cast is needed because
    // the value is read through QSpinBox.
    EXPECT_EQ(dynamic_cast<QSpinBox*>(optimization().setting_field("n_lines"))->value(), 20);
    EXPECT_EQ(project().current_file(), at("p.json"));
    EXPECT_EQ(w->statusBar()->currentMessage(), "Project loaded: " + at("p.json"));

    // "Save" now writes back to the loaded file.
    project().save();
    // The real number keeps its decimal point when written back, as "5000000.0" and not "5000000".
    EXPECT_TRUE(read_file(at("p.json")).contains("\"CC_P\": 5000000.0"));
}

TEST_F(ProjectTest, LoadTicProjectWithBoundaryLayer)
{
    // The criterion is carried by the values alone: ER is 8.0 and so its box is ticked below,
    // while max_length_percent is 0 and its box must be clear, although the TIC page ticks that
    // one by itself.
    write_text(at("tic.json"),
               R"({"Boundary_Layer_displacement": 1, "ER": 8.0, "max_length_percent": 0, "rad_throat": 20.0,
                   "rad_arc": 35.0, "method": "TIC"})");
    ASSERT_TRUE(project().load_from(at("tic.json")));
    EXPECT_EQ(contour().method(), "TIC");
    EXPECT_TRUE(contour().boundary_layer_box()->isChecked());
    // The boundary layer's own inputs become editable with its box, also when the box is ticked by
    // a load and not by a click.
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

// A file of the earlier program holds only the values written in its session. Every key it
// does not hold takes its default, whatever this session had made of it, on both pages.
TEST_F(ProjectTest, OldPartialFileLoadsWithDefaultsForTheRest)
{
    // Every setting from here to the load differs from its default, on both pages, so a key the
    // load forgot to reset would show up below.
    choose_method("TIC");
    type_into(number_field("CC_P"), "5000000");
    type_into(number_field("gamma"), "1.3");
    set_resolution(24);
    choose_colouring("Velocity");
    auto* depth = dynamic_cast<QSpinBox*>(optimization().setting_field("optimization_depth"));
    depth->setValue(5);
    optimization().set_method("TOP Optimization");
    contour().boundary_layer_box()->setChecked(true);

    // Adds one non-default value to the old text. The line break and indent in the pattern keep
    // the replacement to the one line where "optimize_TIC" starts.
    const QByteArray old_file =
        QByteArray(kOldStartUpProject)
            .replace("\n    \"optimize_TIC\"", "\n    \"rad_throat\": 100.0,\n    \"optimize_TIC\"");
    write_text(at("old.json"), old_file);
    ASSERT_TRUE(project().load_from(at("old.json")));

    // Reads the file a second time without the window, to get the expected values independently of
    // what the load did.
    const ProjectData data = load_project_file(fs_path(at("old.json")));
    ASSERT_EQ(data.members.size(), 12u);
    std::map<std::string, Value> in_file(data.members.begin(), data.members.end());
    // Goes through the whole parameter table, so a new row is covered without touching this test.
    // For example, rad_throat is in the file and must be 100.0, while CC_P is not and must be its
    // row's default.
    for (const ParameterRow& row : parameter_table()) {
        const auto it = in_file.find(std::string(row.key));
        EXPECT_EQ(parameters().get(row.key), it != in_file.end() ? it->second : row.value) << row.key;
    }
    EXPECT_EQ(contour().method(), "Ideal Nozzle");
    EXPECT_EQ(number_field("CC_P")->value(), 20600000.0);
    EXPECT_EQ(number_field("gamma")->value(), 1.2);
    EXPECT_EQ(number_field("rad_throat")->value(), 100.0);
    EXPECT_EQ(resolution_field()->value(), 40);
    EXPECT_EQ(colour_box()->currentIndex(), 0);
    EXPECT_EQ(depth->value(), 3);
    // The file's optimize_TIC 1 and optimize_TOP 0 undo the "TOP Optimization" chosen above, which
    // brings back the variables of the TIC optimization.
    EXPECT_EQ(optimization().variable_keys(), QStringList({"Mach_distribution", "truncation_distribution"}));
    // Filling in the missing keys is part of opening and must not count as an edit, even though
    // the file's own text is shorter than the full design.
    EXPECT_FALSE(w->isWindowModified());
    EXPECT_EQ(w->windowTitle(), "old.json[*] — Vantorel");
}

// The criterion ticked on the TIC page is the one the file holds, with the value shown, and
// the only one; opened again, the page ticks it alone.
TEST_F(ProjectTest, TicCriterionShownIsTheOneSaved)
{
    struct Case {
        const char* key;
        const char* typed;       // nullptr: the page's own criterion, untouched
        const char* file_value;  // as the file writes it
    };
    // The first row checks the criterion the page ticks unasked, and the second the same one with
    // another value. The others each move the tick: for max_length, "1200" typed must be saved as
    // 1200.0 and the remaining criteria as 0.
    const std::vector<Case> cases = {
        {"max_length_percent", nullptr, "30.0"},
        {"max_length_percent", "45", "45.0"},
        {"max_length", "1200", "1200.0"},
        {"max_width", "800", "800.0"},
        {"ER", "8.5", "8.5"},
        {"exit_angle", "7", "7.0"},
    };
    answer_with(QMessageBox::Discard);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // Each round starts from the page's own criterion instead of the one the round before left
        // ticked.
        project().new_project();
        choose_method("TIC");
        QCheckBox* box = tabs().truncation_box(c.key);
        ASSERT_NE(box, nullptr);
        if (c.typed) {
            // A click toggles, so a box already ticked, as in the "45" case, must be left alone or
            // it would be cleared.
            if (!box->isChecked()) box->click();
            type_into(number_field(c.key), c.typed);
        }
        ASSERT_TRUE(box->isChecked());
        ASSERT_TRUE(project().save_as_to(at("tic")));
        const QByteArray text = read_file(at("tic.json"));
        for (const KeyText& criterion : TIC_CRITERIA) {
            const std::string key(criterion.key);
            // Criteria not in use are written as the integer 0, without a decimal point; the one
            // in use is written as a real.
            const QByteArray expected = key == c.key ? QByteArray(c.file_value) : QByteArray("0");
            // The quotes and the trailing comma pin the complete member: "max_length" cannot be
            // met by "max_length_percent", nor 8.5 by a longer number.
            EXPECT_TRUE(text.contains("\n    \"" + QByteArray::fromStdString(key) + "\": " + expected + ","))
                << key << " in\n"
                << text.toStdString();
        }

        // Clears the page before opening, so the ticks checked next can only come from the file.
        project().new_project();
        ASSERT_TRUE(project().load_from(at("tic.json")));
        EXPECT_EQ(contour().method(), "TIC");
        for (const KeyText& criterion : TIC_CRITERIA) {
            const bool saved = criterion.key == c.key;
            EXPECT_EQ(tabs().truncation_box(criterion.key)->isChecked(), saved) << criterion.key;
            if (saved) {
                EXPECT_EQ(number_field(std::string(criterion.key))->value(), QByteArray(c.file_value).toDouble());
            }
        }
        EXPECT_FALSE(w->isWindowModified());
    }
}

// The File menu's "Save" writes the current file without a dialog, as the function does.
TEST_F(ProjectTest, MenuSaveWritesTheCurrentFile)
{
    ASSERT_TRUE(project().save_as_to(at("menu")));
    number_field("rad_throat")->setValue(100);
    QAction* save = file_entry("Save");
    ASSERT_NE(save, nullptr);
    // The fixture's save dialog handler is still the failing one, so a dialog opened here would
    // fail the test.
    save->trigger();
    EXPECT_EQ(read_file(at("menu.json")), kThroat100Project);
}

// The shortcuts reach their entries from the keyboard.
TEST_F(ProjectTest, ShortcutsSaveAndExport)
{
    w->show();
    w->activateWindow();
    // Qt delivers shortcuts only to the active window, so the key clicks below must wait until the
    // window system has activated it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    ASSERT_TRUE(project().save_as_to(at("keys")));
    number_field("rad_throat")->setValue(100);
    QTest::keyClick(w.get(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(read_file(at("keys.json")), kThroat100Project);
    EXPECT_FALSE(w->isWindowModified());

    BoxCloser closer;  // no contour yet: the export says so
    QTest::keyClick(w.get(), Qt::Key_E, Qt::ControlModifier);
    ASSERT_EQ(closer.seen.size(), 1u);
    EXPECT_EQ(closer.seen[0].text, "No contour data available. Run a calculation first.");
}

// The title names the file and shows whether the design differs from the text last saved or
// opened, whatever way it came to differ or to agree again.
TEST_F(ProjectTest, TitleAndModifiedMarkFollowTheDesign)
{
    // windowTitle() returns the text with its "[*]" placeholder in either state, so the mark has
    // to be checked apart from the title; the window's flag and the project's own answer must
    // agree.
    const auto title_is = [this](const char* title, bool modified) {
        EXPECT_EQ(w->windowTitle(), title);
        EXPECT_EQ(w->isWindowModified(), modified);
        EXPECT_EQ(project().modified(), modified);
    };
    title_is("Untitled[*] — Vantorel", false);
    type_into(number_field("CC_P"), "5000000");
    title_is("Untitled[*] — Vantorel", true);
    type_into(number_field("CC_P"), "20600000");  // the old value typed back
    title_is("Untitled[*] — Vantorel", false);
    choose_method("TIC");
    title_is("Untitled[*] — Vantorel", true);
    // Going back to the first method must also restore every key that choosing TIC changed, or the
    // design would still differ from the saved text.
    choose_method("Ideal Nozzle");
    title_is("Untitled[*] — Vantorel", false);

    switch_box("show_points")->setChecked(false);
    ASSERT_TRUE(project().save_as_to(at("design")));
    title_is("design.json[*] — Vantorel", false);
    set_resolution(30);
    title_is("design.json[*] — Vantorel", true);
    project().save();
    title_is("design.json[*] — Vantorel", false);
    // Settings of the optimization page belong to the design as well and turn the mark on.
    optimization().set_method("TOP Optimization");
    title_is("design.json[*] — Vantorel", true);

    write_text(at("other.json"), kOldStartUpProject);
    answer_with(QMessageBox::Discard);
    // The design is modified at this point, so opening a recent project asks exactly once before
    // it goes on.
    project().open_recent(at("other.json"));
    EXPECT_EQ(questions, 1);
    title_is("other.json[*] — Vantorel", false);

    BoxCloser closer;  // a refused file changes neither the title nor the mark
    // Edits the design first, so the mark is already on when the bad file is refused and has to
    // stay on.
    set_resolution(50);
    write_text(at("bad.json"), "{\"CC_P\": ");
    EXPECT_FALSE(project().load_from(at("bad.json")));
    title_is("other.json[*] — Vantorel", true);
}

// One answer to the question with its set-up and its outcome. Whether the action goes ahead and
// whether the edit is written are separate: "discard" goes ahead and writes nothing.
struct PromptCase {
    const char* name;
    QMessageBox::StandardButton answer;
    bool titled;            // the project has a file already
    const char* save_path;  // what the save dialog gives; empty: cancelled
    bool proceeds;          // the new project or the close goes ahead
    const char* written;    // the file that holds the edit afterwards, if any
};

// In the "save" row the dialog would give a cancelled answer, so going ahead shows that a project
// with a file is saved without it. In the last row the dialog gives a name that cannot be written,
// and the failed save must stop the action just as Cancel does.
const std::vector<PromptCase> kPromptCases = {
    {"cancel", QMessageBox::Cancel, true, "", false, nullptr},
    {"discard", QMessageBox::Discard, true, "", true, nullptr},
    {"save", QMessageBox::Save, true, "", true, "titled.json"},
    {"save untitled", QMessageBox::Save, false, "chosen", true, "chosen.json"},
    {"save untitled, dialog cancelled", QMessageBox::Save, false, "", false, nullptr},
    {"save fails", QMessageBox::Save, false, "missing/folder/x", false, nullptr},
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in its messages
// instead of the raw bytes; it must stay in the namespace of PromptCase.
void PrintTo(const PromptCase& c, std::ostream* os) { *os << c.name; }

// Runs each row through the same three steps: edit_project() sets up the design and the answers,
// the test triggers the action, and expect_edit_written_as_asked() looks at the files.
class PromptTest : public ProjectTest, public testing::WithParamInterface<PromptCase> {
protected:
    // An edited project, saved before the edit when `titled`.
    void edit_project()
    {
        const PromptCase& c = GetParam();
        if (c.titled) {
            ASSERT_TRUE(project().save_as_to(at("titled")));
        }
        type_into(number_field("CC_P"), "5000000");
        ASSERT_TRUE(w->isWindowModified());
        // The answers are installed only after the save and the edit, so a question raised by
        // either of those still fails the test.
        answer_with(c.answer);
        // A cancelled dialog must give an empty string; at() with an empty name would give the
        // folder's path instead.
        project().ask_save_path = [this, c] { return QString(c.save_path).isEmpty() ? QString() : at(c.save_path); };
    }
    void expect_edit_written_as_asked()
    {
        const PromptCase& c = GetParam();
        // One question in every row: neither a cancelled dialog nor a failed save may ask again.
        EXPECT_EQ(questions, 1);
        if (c.titled) {
            // Works in both directions: after "save" the file must hold the edit, after "cancel"
            // and "discard" it must still be as it was before.
            EXPECT_EQ(read_file(at("titled.json")).contains("\"CC_P\": 5000000.0,"), c.written != nullptr);
        }
        if (c.written) {
            EXPECT_TRUE(read_file(at(c.written)).contains("\"CC_P\": 5000000.0,"));
        }
    }
};

TEST_P(PromptTest, New)
{
    edit_project();
    const PromptCase& c = GetParam();
    BoxCloser closer;  // the failed save's error box
    file_entry("New")->trigger();
    expect_edit_written_as_asked();
    if (c.proceeds) {
        EXPECT_EQ(parameters().get("CC_P"), Value(20600000.0));
        EXPECT_EQ(number_field("CC_P")->value(), 20600000.0);
        EXPECT_EQ(w->windowTitle(), "Untitled[*] — Vantorel");
        EXPECT_FALSE(w->isWindowModified());
    } else {
        // When the action is stopped, the edit has to survive both in the parameters and in the
        // field that shows it.
        EXPECT_EQ(parameters().get("CC_P"), Value(5000000.0));
        EXPECT_EQ(number_field("CC_P")->value(), 5000000.0);
        EXPECT_TRUE(w->isWindowModified());
    }
}

TEST_P(PromptTest, Close)
{
    // Without this the window would be invisible in any case, and the visibility check below would
    // prove nothing.
    w->show();
    edit_project();
    const PromptCase& c = GetParam();
    BoxCloser closer;
    // QWidget::close() returns false when the close event is ignored, which is how a stopped close
    // shows here.
    EXPECT_EQ(w->close(), c.proceeds);
    EXPECT_EQ(w->isVisible(), !c.proceeds);
    expect_edit_written_as_asked();
    if (!c.proceeds) {
        EXPECT_EQ(number_field("CC_P")->value(), 5000000.0);
        EXPECT_TRUE(w->isWindowModified());
    }
}

INSTANTIATE_TEST_SUITE_P(Answers, PromptTest, testing::ValuesIn(kPromptCases),
                         [](const testing::TestParamInfo<PromptCase>& info) {
                             // GoogleTest accepts only letters, digits and underscores in a test
                             // name, so "save untitled, dialog cancelled" becomes
                             // "save_untitled__dialog_cancelled". The cast is needed because
                             // isalnum is undefined for negative char values.
                             std::string name = info.param.name;
                             for (char& ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return name;
                         });

// Nothing to lose: the entries that give up a project ask nothing.
TEST_F(ProjectTest, UnmodifiedProjectIsGivenUpWithoutAQuestion)
{
    ASSERT_TRUE(project().save_as_to(at("kept")));
    // Cancel would also block each of the actions below, so a needless question shows in the
    // outcome as well as in the count.
    answer_with(QMessageBox::Cancel);
    project().new_project();
    EXPECT_EQ(w->windowTitle(), "Untitled[*] — Vantorel");
    project().open_recent(at("kept.json"));
    EXPECT_EQ(project().current_file(), at("kept.json"));
    EXPECT_TRUE(w->close());
    EXPECT_EQ(questions, 0);
}

// "New" gives the project the window starts with, on both pages, whatever was changed before.
TEST_F(ProjectTest, NewIsTheStartUpProject)
{
    choose_method("TIC");
    tabs().truncation_box("ER")->click();
    type_into(number_field("ER"), "8");
    type_into(number_field("CC_P"), "5000000");
    contour().boundary_layer_box()->setChecked(true);
    switch_box("show_points")->setChecked(false);
    optimization().set_method("TOP Optimization");
    dynamic_cast<QSpinBox*>(optimization().setting_field("optimization_depth"))->setValue(5);
    // Saving leaves nothing unsaved, so new_project() must not ask; the fixture's failing handler
    // is still in place.
    ASSERT_TRUE(project().save_as_to(at("before")));

    project().new_project();
    // Compares the complete project text, which covers keys that have no check of their own below.
    EXPECT_EQ(project_file_text(parameters()), kStartUpProject);
    EXPECT_TRUE(project().current_file().isEmpty());
    EXPECT_EQ(contour().method(), "Ideal Nozzle");
    EXPECT_FALSE(contour().boundary_layer_box()->isChecked());
    EXPECT_EQ(number_field("CC_P")->value(), 20600000.0);
    EXPECT_TRUE(switch_box("show_points")->isChecked());
    EXPECT_EQ(dynamic_cast<QSpinBox*>(optimization().setting_field("optimization_depth"))->value(), 3);
    EXPECT_EQ(optimization().variable_keys(), QStringList({"Mach_distribution", "truncation_distribution"}));

    // Opened again, the saved design is back on both pages.
    ASSERT_TRUE(project().load_from(at("before.json")));
    EXPECT_EQ(QByteArray::fromStdString(project_file_text(parameters())), read_file(at("before.json")));
    EXPECT_TRUE(tabs().truncation_box("ER")->isChecked());
    EXPECT_EQ(optimization().variable_keys(), QStringList({"Mach_distribution", "theta_initial", "theta_exit"}));
    EXPECT_EQ(dynamic_cast<QSpinBox*>(optimization().setting_field("optimization_depth"))->value(), 5);
}

// The recent list: each file once, most recent first, at most eight; a file gone since is
// taken off when chosen; "Clear list" empties it.
TEST_F(ProjectTest, RecentProjects)
{
    // Ten saves overflow the list by two: each goes to the front, and p0 and p1 drop off the end.
    for (int i = 0; i < 10; ++i) ASSERT_TRUE(project().save_as_to(at(QStringLiteral("p%1").arg(i))));
    const auto paths = [this](std::initializer_list<int> numbers) {
        QStringList list;
        for (int i : numbers) list << at(QStringLiteral("p%1.json").arg(i));
        return list;
    };
    EXPECT_EQ(project().recent_files(), paths({9, 8, 7, 6, 5, 4, 3, 2}));
    // Opening a file already listed moves it to the front without adding an entry, so p2 keeps the
    // last place.
    ASSERT_TRUE(project().load_from(at("p4.json")));
    EXPECT_EQ(project().recent_files(), paths({4, 9, 8, 7, 6, 5, 3, 2}));
    ASSERT_TRUE(project().save_as_to(at("./p8.json")));  // one file, two spellings
    EXPECT_EQ(project().recent_files(), paths({8, 4, 9, 7, 6, 5, 3, 2}));

    // The submenu, filled as it opens; its entries open their project.
    QMenu* recent = file_entry("Open recent")->menu();
    ASSERT_NE(recent, nullptr);
    // Stands in for opening the menu. The entries are built on this signal, so a change of the
    // list shows only after it is sent again.
    emit recent->aboutToShow();
    QStringList texts;
    for (QAction* a : recent->actions()) texts << (a->isSeparator() ? "-" : a->text());
    EXPECT_EQ(texts, paths({8, 4, 9, 7, 6, 5, 3, 2}) << "-"
                                                     << "Clear list");
    recent->actions()[1]->trigger();
    EXPECT_EQ(project().current_file(), at("p4.json"));

    ASSERT_TRUE(QFile::remove(at("p9.json")));
    BoxCloser closer;
    // Entry 2 is p9 both in the menu as it was filled (8, 4, 9) and in the list now that p4 has
    // moved up (4, 8, 9).
    recent->actions()[2]->trigger();
    ASSERT_EQ(closer.seen.size(), 1u);
    EXPECT_TRUE(closer.seen[0].text.contains(QDir::toNativeSeparators(at("p9.json"))));
    EXPECT_EQ(project().current_file(), at("p4.json"));
    EXPECT_EQ(project().recent_files(), paths({4, 8, 7, 6, 5, 3, 2}));

    // Refills the menu, so that the last entry is taken from the list without p9.
    emit recent->aboutToShow();
    recent->actions().last()->trigger();  // "Clear list"
    EXPECT_TRUE(project().recent_files().isEmpty());
    emit recent->aboutToShow();
    // With no project to list, the menu still has three entries, and neither the first nor the
    // last can be chosen.
    ASSERT_EQ(recent->actions().size(), 3);
    EXPECT_EQ(recent->actions()[0]->text(), "No recent projects");
    EXPECT_FALSE(recent->actions()[0]->isEnabled());
    EXPECT_FALSE(recent->actions().last()->isEnabled());
}

TEST_F(ProjectTest, RefusedFilesChangeNothing)
{
    number_field("rad_throat")->setValue(100);
    ASSERT_TRUE(project().save_as_to(at("kept")));
    // An edit that is not saved, so a refused file that reset the parameters or the mark would be
    // noticed.
    type_into(number_field("CC_P"), "5000000");
    const auto before = parameters().list_values();

    struct Case {
        const char* name;
        QByteArray text;
    };
    // The first file is valid JSON with a usable CC_P ahead of an unknown method: 1.0 must not
    // reach the parameters before the method has been checked. The others are cut-off JSON, an
    // array in place of an object, and text where a number belongs.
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
        // load_from() asks nothing about the unsaved edit, or the fixture's handler would fail the
        // test; open_recent() is the one that asks.
        EXPECT_FALSE(project().load_from(at(c.name)));
        ASSERT_EQ(closer.seen.size(), 1u);
        EXPECT_EQ(closer.seen[0].title, "Error");
        EXPECT_TRUE(closer.seen[0].text.startsWith("Could not load project: ")) << closer.seen[0].text.toStdString();
        EXPECT_EQ(parameters().list_values(), before);
        EXPECT_EQ(project().current_file(), at("kept.json"));
        EXPECT_EQ(contour().method(), "Ideal Nozzle");
        EXPECT_EQ(number_field("rad_throat")->value(), 100.0);
        EXPECT_EQ(w->windowTitle(), "kept.json[*] — Vantorel");
        EXPECT_TRUE(w->isWindowModified());
    }
    BoxCloser closer;
    EXPECT_FALSE(project().load_from(at("absent.json")));
    EXPECT_EQ(closer.seen.size(), 1u);
    // A file that was refused or not found never enters the recent list; only the one saved at the
    // start is there.
    EXPECT_EQ(project().recent_files(), QStringList({at("kept.json")}));
}

}  // namespace
}  // namespace vantorel::test
