#pragma once

#include <QObject>
#include <chrono>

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
    // and waits (at most the bound) until the store's queue is written.
    static void rescueNow(std::chrono::milliseconds bound = std::chrono::seconds(3));
    // All the exit hook does: rescueNow(), then the store closed within what
    // is left of the same bound, so that what a lock still holds back is
    // kept in the pending file beside the database for the next start.
    static void finish(std::chrono::milliseconds bound = std::chrono::seconds(3));

private:
    void snapshot();

    AppTracker& m_tracker;
};
