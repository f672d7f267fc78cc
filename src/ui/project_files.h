#pragma once
// The project of the window: its file, whether it has unsaved changes, and the File menu's
// project entries ("New", "Open…", "Open recent", "Save", "Save as…"). A project holds the
// whole design (io/project_file.h); opening one shows it on both pages.
//
// The project is modified when the text "Save" would write now differs from the text last
// saved, opened or started with; the window's title shows the file's name and the mark. The
// text is compared after every write to the store, so typing an old value back clears it.

#include <QMessageBox>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <string>

#include "ui/recent_projects.h"

class QMainWindow;
class QMenu;

namespace vantorel {

class ContourRoom;
class OptimizationRoom;
class StoreWatch;

class ProjectFiles : public QObject {
    Q_OBJECT
public:
    // Dialogs open over `window`, whose title shows the project and whose status bar tells of
    // an opened one; the pages show the values of a new or opened project.
    ProjectFiles(QMainWindow& window, ContourRoom& contour, OptimizationRoom& optimization);

    // The menu entries. Those that give up the current project ask first when it has unsaved
    // changes (may_discard_changes). "Save" asks for a file only when there is no current one.
    void new_project();
    void open();
    void open_recent(const QString& path);
    // False where nothing was written: the dialog was cancelled, or the save failed (an error
    // box has told why).
    bool save();
    bool save_as();
    // What "Save as…" and "Open…" do after their dialogs; false where the file was not
    // written or read (the error box has told why). No question about unsaved changes.
    bool save_as_to(QString path);
    bool load_from(const QString& path);

    // True when the project has no unsaved changes, or the user chose to discard them, or
    // chose to save them and they were saved.
    bool may_discard_changes();

    // The file that "Save" writes: the last one saved or opened; empty for a new project.
    const QString& current_file() const { return current_project_file_; }
    bool modified() const;

    // "Open recent": the projects opened or saved last, most recent first.
    QStringList recent_files() const { return recent_.paths(); }
    void clear_recent_files() { recent_.clear(); }
    // Makes `menu` list the recent projects, then "Clear list".
    void fill_recent_menu(QMenu* menu);

    // The questions the window asks, replaceable where no one can answer (tests). The answer
    // about unsaved changes is Save, Discard or Cancel; an empty path is a cancelled dialog.
    std::function<QMessageBox::StandardButton()> ask_unsaved_changes;
    std::function<QString()> ask_save_path;
    std::function<QString()> ask_open_path;

signals:
    // The store holds another design: a new project, or one loaded from a file.
    void design_replaced();

private:
    bool write_project_file(const QString& path);
    // `path` (empty: none) is now the project's file and `text` its content as saved.
    void take_as_current(const QString& path, std::string text);
    void show_modified();

    QMainWindow& window_;
    ContourRoom& contour_;
    OptimizationRoom& optimization_;
    StoreWatch* watch_ = nullptr;
    RecentProjects recent_;
    QString current_project_file_;
    std::string saved_text_;  // the project text last saved, opened or started with
};

}  // namespace vantorel
