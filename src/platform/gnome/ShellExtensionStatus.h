#pragma once

#include <QDBusConnection>
#include <QDBusServiceWatcher>
#include <QObject>

// Whether Chronvel's GNOME Shell extension is running in this session, and
// what the user must do when it is not. Its bus name is the sign of life: it
// appears when the Shell enables the extension and vanishes when it disables
// it, so enabling it later needs no restart of Chronvel.
class ShellExtensionStatus final : public QObject {
    Q_OBJECT
public:
    enum class State {
        Running,      // its bus name has an owner
        NotEnabled,   // installed, but the Shell does not run it
        NotInstalled, // in none of the extension directories
    };

    explicit ShellExtensionStatus(QDBusConnection bus, QObject* parent = nullptr);

    State state() const;
    bool isRunning() const { return m_running; }
    // Empty while running; otherwise what to do about it, in the current
    // language.
    QString limitation() const;

    // The extension's metadata.json in the first of $XDG_DATA_HOME and
    // $XDG_DATA_DIRS that holds it, as the Shell looks for it; empty if none.
    static QString installedMetadata();

signals:
    // The bus name appeared (running) or vanished.
    void runningChanged(bool running);

private:
    void setRunning(bool running);

    QDBusConnection m_bus;
    QDBusServiceWatcher m_watcher;
    bool m_running = false;
};
