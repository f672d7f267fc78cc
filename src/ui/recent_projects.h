#pragma once
// The projects opened or saved last, most recent first, for "Open recent". The list lives in
// the user's settings (QSettings of "Vantorel"), so that it outlives the window; it holds each
// file once, by its absolute path, and at most `max_entries` of them.

#include <QSettings>
#include <QString>
#include <QStringList>

namespace vantorel {

// The user's settings of the program (its recent projects, the last export choice).
QSettings program_settings();

class RecentProjects {
public:
    static constexpr int max_entries = 8;

    QStringList paths() const;
    // Puts `path` first; an older entry of the same file goes, and so does the oldest entry
    // beyond max_entries.
    void add(const QString& path);
    void remove(const QString& path);
    void clear();

private:
    void keep(const QStringList& paths);
};

}  // namespace vantorel
