/*
 * Keeps the project text last saved and calls the project modified while the text made from the
 * parameter store differs from it. Saving, opening and starting a new project all end in
 * take_as_current(), which moves the file path, the saved text and the title together. The menu
 * entries that replace the design first pass may_discard_changes(), which may itself run a save.
 * After that the store is refilled, then the pages are refreshed, and design_replaced() is emitted
 * last.
 */
#include "ui/project_files.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMainWindow>
#include <QMenu>
#include <QStatusBar>

#include <exception>
#include <utility>

#include "io/parameters.h"
#include "io/project_file.h"
#include "ui/contour_room.h"
#include "ui/optimization_room.h"
#include "ui/room_support.h"
#include "ui/store_watch.h"

namespace vantorel {

namespace {

const QString kProjectFilter = QStringLiteral("Vantorel Project (*.json)");

}  // namespace

ProjectFiles::ProjectFiles(QMainWindow& window, ContourRoom& contour, OptimizationRoom& optimization)
    : QObject(&window), window_(window), contour_(contour), optimization_(optimization)
{
    ask_unsaved_changes = [this] {
        return QMessageBox::question(&window_, QStringLiteral("Vantorel"),
                                     QStringLiteral("The project has unsaved changes."),
                                     QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Save);
    };
    ask_save_path = [this] {
        return QFileDialog::getSaveFileName(&window_, QStringLiteral("Save Vantorel Project"),
                                            QStringLiteral("nozzle_project.json"), kProjectFilter);
    };
    ask_open_path = [this] {
        return QFileDialog::getOpenFileName(&window_, QStringLiteral("Open Vantorel Project"), QDir::currentPath(),
                                            kProjectFilter);
    };

    watch_ = new StoreWatch(this);
    connect(watch_, &StoreWatch::changed, this, &ProjectFiles::show_modified);
    // The pages have written their start-up values: that is the project the window starts with.
    take_as_current(QString(), project_file_text(parameters()));
}

// The window's own flag is the only record of the state, so this answers what show_modified() last
// found and does not compare the texts again.
bool ProjectFiles::modified() const { return window_.isWindowModified(); }

void ProjectFiles::show_modified() { window_.setWindowModified(project_file_text(parameters()) != saved_text_); }

void ProjectFiles::take_as_current(const QString& path, std::string text)
{
    // On a plain "Save" `path` refers to this very member, so this is a self-assignment, which
    // QString allows. Clearing the member before this line would empty `path` too.
    current_project_file_ = path;
    saved_text_ = std::move(text);
    if (!path.isEmpty()) recent_.add(path);
    const QString name = path.isEmpty() ? QStringLiteral("Untitled") : QFileInfo(path).fileName();
    // Qt puts the modified mark where "[*]" stands and hides the placeholder while the window is
    // unmodified.
    window_.setWindowTitle(name + QStringLiteral("[*] — Vantorel"));
    // Comes last because it compares the store with the saved_text_ set above.
    show_modified();
}

bool ProjectFiles::may_discard_changes()
{
    if (!modified()) return true;
    switch (ask_unsaved_changes()) {
    // Without a current file this leads on to the "Save as…" dialog; cancelling that, or a failed
    // write, gives false and so stops the caller as well.
    case QMessageBox::Save: return save();
    case QMessageBox::Discard: return true;
    default: return false;
    }
}

bool ProjectFiles::write_project_file(const QString& path)
{
    try {
        // A failed save throws here, before take_as_current(), so the project keeps its old file
        // and saved text and still counts as modified.
        std::string text = save_project_file(fs_path(path), parameters());
        take_as_current(path, std::move(text));
        return true;
    } catch (const std::exception& e) {
        QMessageBox::critical(&window_, QStringLiteral("Save failed"),
                              QStringLiteral("Could not save project: ") + QString::fromStdString(e.what()));
        return false;
    }
}

bool ProjectFiles::save()
{
    if (current_project_file_.isEmpty()) return save_as();
    return write_project_file(current_project_file_);
}

bool ProjectFiles::save_as()
{
    const QString path = ask_save_path();
    return !path.isEmpty() && save_as_to(path);
}

bool ProjectFiles::save_as_to(QString path)
{
    // "nozzle" is written as "nozzle.json"; "nozzle.json" stays as it is.
    if (!path.endsWith(QLatin1String(".json"))) path += QLatin1String(".json");
    return write_project_file(path);
}

void ProjectFiles::new_project()
{
    if (!may_discard_changes()) return;
    parameters().reset_to_defaults();
    contour_.apply_method(METHOD_IDEAL);
    contour_.show_store_values();
    optimization_.show_store_values();
    // The text is taken after apply_method() and the pages have had their turn, so whatever they
    // write to the store belongs to the new project and does not mark it as modified.
    take_as_current(QString(), project_file_text(parameters()));
    emit design_replaced();
}

void ProjectFiles::open()
{
    if (!may_discard_changes()) return;
    const QString path = ask_open_path();
    if (!path.isEmpty()) load_from(path);
}

void ProjectFiles::open_recent(const QString& path)
{
    // Checked before the question about unsaved changes, so that nobody has to save or discard
    // work for a file that is gone.
    if (!QFileInfo::exists(path)) {
        recent_.remove(path);
        QMessageBox::warning(&window_, QStringLiteral("Open recent"),
                             QStringLiteral("The project ") + QDir::toNativeSeparators(path) +
                                 QStringLiteral(" no longer exists; it is taken off the list."));
        return;
    }
    if (may_discard_changes()) load_from(path);
}

bool ProjectFiles::load_from(const QString& path)
{
    const auto refuse = [this](const std::exception& e) {
        QMessageBox::critical(&window_, QStringLiteral("Error"),
                              QStringLiteral("Could not load project: ") + QString::fromStdString(e.what()));
        return false;
    };
    ProjectData data;
    try {
        data = load_project_file(fs_path(path));
    } catch (const std::exception& e) {
        return refuse(e);  // read and checked whole before anything changes
    }

    try {
        // The defaults first, so that a key the file does not hold (a file of an older version
        // held only the values written in its session) takes its default, not the session's
        // value; then the method's rules (they set the switches and the truncation page's
        // criterion); then the file's values over them.
        parameters().reset_to_defaults();
        contour_.apply_method(QString::fromStdString(data.method));
        apply_parameters(data, parameters());
        contour_.show_store_values();
        optimization_.show_store_values();
    } catch (const std::exception& e) {
        return refuse(e);
    }
    // The reference is the store's text after loading, not the file's content: a file that lacks
    // some keys still opens as unmodified.
    take_as_current(path, project_file_text(parameters()));
    emit design_replaced();
    window_.statusBar()->showMessage(QStringLiteral("Project loaded: ") + path, 3000);
    return true;
}

void ProjectFiles::fill_recent_menu(QMenu* menu)
{
    menu->clear();
    const QStringList paths = recent_.paths();
    // Each entry's lambda holds its own copy of the path, since `paths` is gone by the time an
    // entry is chosen.
    for (const QString& path : paths)
        menu->addAction(QDir::toNativeSeparators(path), this, [this, path] { open_recent(path); });
    if (paths.isEmpty()) menu->addAction(QStringLiteral("No recent projects"))->setEnabled(false);
    menu->addSeparator();
    menu->addAction(QStringLiteral("Clear list"), this, [this] { clear_recent_files(); })->setEnabled(!paths.isEmpty());
}

}  // namespace vantorel
