#pragma once

#include "categories/Categories.h"
#include "categories/ConfWatch.h"
#include "limits/DesktopNotifier.h"
#include "limits/LimitMonitor.h"

#include <QObject>
#include <functional>

class AppTracker;

// Categories, limits and goals as the tracker runs them: read from
// Chronvel.conf, read again within a second of a change to it, crossed
// thresholds told through the desktop's notifications in the user's language.
class LimitSetup final : public QObject {
    Q_OBJECT
public:
    // The name an application is told by in the language of the moment, from
    // its id and the name its sessions were stored under
    // (FocusSource::applicationName in the tracker).
    using AppName = std::function<QString(const QString& bundleID, const QString& stored)>;

    // Reads the file; measures nothing until started.
    LimitSetup(const QString& confPath, Categories::EntryPath entryPath, AppName appName,
               AppTracker& tracker, QObject* parent = nullptr);
    // Once the program's first frame is up: measuring may wait for the store
    // and for the reading of the desktop entries.
    void start() { m_monitor.start(); }

    const Categories& categories() const { return m_categories; }
    // What the views show: time left beside an application, the orb's warning.
    const LimitMonitor& monitor() const { return m_monitor; }

private:
    void reload();

    ConfWatch m_watch;
    AppName m_appName;
    Categories m_categories;
    DesktopNotifier m_notifier;
    LimitMonitor m_monitor;
};
