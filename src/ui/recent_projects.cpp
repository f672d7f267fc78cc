/*
 * Keeps a duplicate-free list of file paths in the user's settings. add and remove read the stored
 * list afresh, edit it and write it back through keep, so the object itself caches nothing.
 */
#include "ui/recent_projects.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace vantorel {

namespace {

const QString kKey = QStringLiteral("recent_projects");

// One spelling per file: "./a/../design.json" and "design.json" are one entry.
QString absolute(const QString& path) { return QDir::cleanPath(QFileInfo(path).absoluteFilePath()); }

}  // namespace

QSettings program_settings() { return QSettings(QStringLiteral("Vantorel"), QStringLiteral("Vantorel")); }

QStringList RecentProjects::paths() const { return program_settings().value(kKey).toStringList(); }

void RecentProjects::add(const QString& path)
{
    const QString entry = absolute(path);
    QStringList list = paths();
    // Removing before prepending moves a known file to the front: with a, b, c stored, adding c
    // gives c, a, b.
    list.removeAll(entry);
    list.prepend(entry);
    keep(list.mid(0, max_entries));
}

void RecentProjects::remove(const QString& path)
{
    QStringList list = paths();
    list.removeAll(absolute(path));
    keep(list);
}

void RecentProjects::clear() { keep({}); }

void RecentProjects::keep(const QStringList& paths)
{
    QSettings s = program_settings();
    // With the key gone, paths() reads an invalid value, which converts to an empty list.
    if (paths.isEmpty())
        s.remove(kKey);
    else
        s.setValue(kKey, paths);
}

}  // namespace vantorel
