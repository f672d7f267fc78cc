#pragma once
// The window's ear on the parameter store: a signal after every write to it, on the GUI
// thread, whoever wrote (a field, a method rule, a project load). The window marks its result
// out of date and its project modified from it.

#include <QObject>
#include <QString>

namespace vantorel {

class Parameters;

class StoreWatch : public QObject {
    Q_OBJECT
public:
    // Listens to the process-wide store as it is at construction, until destroyed (also when
    // another store has become the process-wide one meanwhile, as in a test).
    explicit StoreWatch(QObject* parent = nullptr);
    ~StoreWatch() override;
    StoreWatch(const StoreWatch&) = delete;
    StoreWatch& operator=(const StoreWatch&) = delete;

signals:
    void changed(const QString& key);

private:
    Parameters& store_;
    int listener_id_ = -1;
};

}  // namespace vantorel
