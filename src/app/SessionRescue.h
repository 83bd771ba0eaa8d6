#pragma once

#include <QObject>

class AppTracker;

// Stores the open session when the process ends without an orderly quit:
// when the X server goes away, Qt ends the process with exit() and the
// application never reaches its termination sequence. The exit hook uses only
// plain data and SQLite's C interface, since Qt may be unusable by then.
class SessionRescue final : public QObject {
    Q_OBJECT
public:
    // One per process; installs the exit hook on first construction.
    SessionRescue(AppTracker& tracker, const QString& databasePath, QObject* parent = nullptr);
    ~SessionRescue() override;

    // What the exit hook does, callable directly: stores the open session if
    // it is at least one second old, once.
    static void rescueNow();

private:
    void snapshot();

    AppTracker& m_tracker;
};
