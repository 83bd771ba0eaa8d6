#pragma once

#include "categories/Categories.h"
#include "categories/ConfWatch.h"
#include "limits/DesktopNotifier.h"
#include "limits/LimitMonitor.h"

#include <QObject>

class AppTracker;

// Categories, limits and goals as the tracker runs them: read from
// Chronvel.conf, read again within a second of a change to it, crossed
// thresholds told through the desktop's notifications in the user's language.
class LimitSetup final : public QObject {
    Q_OBJECT
public:
    // Reads the file; measures nothing until started.
    LimitSetup(const QString& confPath, Categories::EntryPath entryPath, AppTracker& tracker,
               QObject* parent = nullptr);
    // Once the program's first frame is up: measuring may wait for the store
    // and for the reading of the desktop entries.
    void start() { m_monitor.start(); }

    const Categories& categories() const { return m_categories; }
    // What the views show: time left beside an application, the orb's warning.
    const LimitMonitor& monitor() const { return m_monitor; }

private:
    void reload();

    ConfWatch m_watch;
    Categories m_categories;
    DesktopNotifier m_notifier;
    LimitMonitor m_monitor;
};
