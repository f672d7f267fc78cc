#pragma once
// Project files of the window: "Save", "Save As…" and "Load…". A project holds the store's
// values and the contour method; loading one shows it in the contour page.

#include <QObject>
#include <QString>

class QMainWindow;

namespace vantorel {

class ContourRoom;

class ProjectFiles : public QObject {
    Q_OBJECT
public:
    // Dialogs open over `window`, whose status bar tells of a loaded project; `contour` shows
    // the loaded method and values.
    ProjectFiles(QMainWindow& window, ContourRoom& contour);

    // The menu entries, with their file dialogs; "Save" asks for a file only when there is
    // no current one.
    void save();
    void save_as();
    void load();
    // What "Save As…" and "Load…" do after their dialogs; false where the file was not
    // written or read (the error box has told why).
    bool save_as_to(QString path);
    bool load_from(const QString& path);
    // The file that "Save" writes: the last one saved or loaded; empty before.
    const QString& current_file() const { return current_project_file_; }

private:
    bool write_project_file(const QString& path);

    QMainWindow& window_;
    ContourRoom& contour_;
    QString current_project_file_;
};

}  // namespace vantorel
