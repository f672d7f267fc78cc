#include "ui/project_files.h"

#include <QDir>
#include <QFileDialog>
#include <QMainWindow>
#include <QMessageBox>
#include <QStatusBar>

#include <exception>

#include "io/parameters.h"
#include "io/project_file.h"
#include "ui/contour_room.h"
#include "ui/room_support.h"

namespace vantorel {

ProjectFiles::ProjectFiles(QMainWindow& window, ContourRoom& contour)
    : QObject(&window), window_(window), contour_(contour)
{
}

bool ProjectFiles::write_project_file(const QString& path)
{
    try {
        save_project_file(fs_path(path), parameters());
        return true;
    } catch (const std::exception& e) {
        QMessageBox::critical(&window_, QStringLiteral("Save failed"),
                              QStringLiteral("Could not save project: ") + QString::fromStdString(e.what()));
        return false;
    }
}

void ProjectFiles::save()
{
    if (current_project_file_.isEmpty())
        save_as();
    else
        write_project_file(current_project_file_);
}

void ProjectFiles::save_as()
{
    const QString path = QFileDialog::getSaveFileName(&window_, QStringLiteral("Save Vantorel Project"),
                                                      QStringLiteral("nozzle_project.json"),
                                                      QStringLiteral("Vantorel Project (*.json)"));
    if (!path.isEmpty()) save_as_to(path);
}

bool ProjectFiles::save_as_to(QString path)
{
    if (!path.endsWith(QLatin1String(".json"))) path += QLatin1String(".json");
    if (!write_project_file(path)) return false;
    current_project_file_ = path;
    return true;
}

void ProjectFiles::load()
{
    const QString path = QFileDialog::getOpenFileName(&window_, QStringLiteral("Load Vantorel Project"),
                                                      QDir::currentPath(), QStringLiteral("Vantorel Project (*.json)"));
    if (!path.isEmpty()) load_from(path);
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
        return refuse(e);
    }

    current_project_file_ = path;
    try {
        // The method's rules first (they reset the switches), then the file's values over them.
        contour_.apply_method(QString::fromStdString(data.method));
        apply_parameters(data, parameters());
        contour_.show_store_values();
    } catch (const std::exception& e) {
        return refuse(e);
    }
    window_.statusBar()->showMessage(QStringLiteral("Project loaded: ") + path, 3000);
    return true;
}

}  // namespace vantorel
