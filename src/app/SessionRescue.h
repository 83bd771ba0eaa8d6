#pragma once

#include <QObject>

class AppTracker;
class DataStore;

// Stores the open session when the process ends without an orderly quit:
// when the X server goes away, Qt ends the process with exit() and the
// application never reaches its termination sequence. The exit hook hands
// plain data to the store's queue and drains it, since Qt may be unusable by
// then.
class SessionRescue final : public QObject {
    Q_OBJECT
public:
    // One per process; installs the exit hook on first construction.
    SessionRescue(AppTracker& tracker, DataStore& store, QObject* parent = nullptr);
    ~SessionRescue() override;

    // What the exit hook does first, callable directly: stores the open
    // session if it is at least one second old (or already has a row), once,
    // and waits (at most 3 s) until the store's queue is written. The hook
    // then closes the store.
    static void rescueNow();

private:
    void snapshot();

    AppTracker& m_tracker;
};
