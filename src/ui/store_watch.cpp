/*
 * Turns the store's change callbacks into a signal on the thread this object lives in: a write on
 * that thread is signalled at once, one from another thread is queued.
 */
#include "ui/store_watch.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <QThread>

#include "io/parameters.h"

namespace vantorel {

StoreWatch::StoreWatch(QObject* parent) : QObject(parent), store_(parameters())
{
    listener_id_ = store_.add_change_listener([this](std::string_view key) {
        // A copy, because the queued call may outlast the viewed characters.
        const QString name = QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size()));
        if (QThread::currentThread() == thread()) {
            emit changed(name);
            return;
        }
        // A write from another thread reaches the window through its event loop.
        QMetaObject::invokeMethod(
            this, [this, name] { emit changed(name); }, Qt::QueuedConnection);
    });
}

// The listener captures `this`, so it must not outlive it.
StoreWatch::~StoreWatch() { store_.remove_change_listener(listener_id_); }

}  // namespace vantorel
