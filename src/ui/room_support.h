#pragma once
// Helpers that the window's rooms share: fields bound to store keys, the forms and pages
// they sit in, and the flags of a result record.

#include <QObject>
#include <QString>
#include <QThread>

#include <filesystem>
#include <functional>
#include <string_view>

#include "core/record.h"
#include "core/value.h"

class QFormLayout;
class QSplitter;
class QWidget;

namespace vantorel {

// The contour methods as the method box names them.
inline const QString METHOD_IDEAL = QStringLiteral("Ideal Nozzle");
inline const QString METHOD_TIC = QStringLiteral("TIC");
inline const QString METHOD_TOP = QStringLiteral("TOP");

QString qstr(std::string_view s);

std::filesystem::path fs_path(const QString& path);

// The store's value of a key, or a real 0 where the store does not know the key.
Value store_value_or_zero(std::string_view key);

// A switch of the store: present and not 0.
bool store_flag(const char* key);

// The value a field writes to its key, with the kind the field writes.
Value field_store_value(const QWidget* field);

// Calls `changed` after every value change of a field made by make_widget.
void on_field_changed(QWidget* field, QObject* context, const std::function<void()>& changed);

void configure_form(QFormLayout* form);

// A row label that carries the key of its row.
QWidget* key_label(std::string_view key, const QString& text);

// The key of a form row's label; empty for a row without one.
std::string row_key(const QFormLayout* form, int row);

// The field of the form row whose label carries `key` (where the row holds a layout, its first
// widget), or null.
QWidget* row_field(const QFormLayout* form, std::string_view key);

// Lays out `page` as the inputs (scrolled, at the width their form needs) beside the outputs,
// which take the spare width; the user moves the boundary with the splitter's handle.
QSplitter* make_two_column_page(QWidget* page, QWidget* inputs, QWidget* outputs);

// Seconds on the steady clock, from which a worker tells its time to go.
double steady_seconds();

// A duration as a page tells the time to go: 00 sec, 01 min 15 sec, 01 h 00 min 00 sec,
// 1 d 01 h 01 min 01 sec.
QString duration_text(double seconds);

// "Finished in 0.4 s": under a minute to a tenth of a second ("00 sec" would say too little),
// else as duration_text ("Finished in 01 min 15 sec").
QString finished_in_text(double seconds);

// A boolean failure flag of a record: present and true.
bool record_flag(const Record& record, std::string_view name);

// Runs `worker` on a thread of its own, owned by `owner` and started now: `run` is called on that
// thread; when the worker emits `finished` the thread quits and both are deleted. `thread` (a
// member of `owner`) points to the thread until it is gone, so that the room can wait for it.
// Connect the worker's signals to the room before the call.
template <class Worker, class... Args>
void run_on_own_thread(QObject* owner, Worker* worker, void (Worker::*run)(), void (Worker::*finished)(Args...),
                       QThread*& thread)
{
    thread = new QThread(owner);
    worker->moveToThread(thread);
    QObject::connect(thread, &QThread::started, worker, run);
    QObject::connect(worker, finished, thread, &QThread::quit);
    // The worker goes with its thread, after the room heard `finished` (queued before the quit):
    // until then the room may still ask it to cancel.
    QObject::connect(thread, &QThread::finished, worker, &QObject::deleteLater);
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    QThread* started = thread;
    QObject::connect(thread, &QThread::destroyed, owner, [&thread, started] {
        if (thread == started) thread = nullptr;
    });
    thread->start();
}

}  // namespace vantorel
