#pragma once

#include <QDBusConnection>
#include <QDBusServiceWatcher>
#include <QObject>

// Whether Chronvel's GNOME Shell extension is running in this session, and
// what the user must do when it is not. Its bus name is the sign of life: it
// appears when the Shell enables the extension and vanishes when it disables
// it, so enabling it later needs no restart of Chronvel. While it does not
// run, the Shell's own account of the extension tells "not enabled" from
// "refused" and "failed". Of the two forms installed, the one the running
// Shell loads (by its version) is the one asked about and named.
class ShellExtensionStatus final : public QObject {
    Q_OBJECT
public:
    enum class State {
        Running,      // its bus name has an owner
        NotEnabled,   // installed, but the Shell does not run it
        NotLoaded,    // installed after the Shell started: unknown to it until the next login
        NotInstalled, // in none of the extension directories
        OutOfDate,    // the Shell refuses it: made for other Shell versions
        Failed,       // the Shell tried to start it and it failed
    };
    // The Shell's numbers for an extension's state (ExtensionUtils).
    enum ShellState { ShellUnknown = 0, ShellError = 3, ShellOutOfDate = 4 };

    explicit ShellExtensionStatus(QDBusConnection bus, QObject* parent = nullptr);

    State state() const;
    bool isRunning() const { return m_running; }
    // Empty while running; otherwise what to do about it, in the current
    // language.
    QString limitation() const;

    // The uuid of the form the running Shell loads (the legacy one until the
    // Shell has said its version).
    QString uuid() const { return m_uuid; }

    // The extension's metadata.json in the first of $XDG_DATA_HOME and
    // $XDG_DATA_DIRS that holds it, as the Shell looks for it; empty if none.
    static QString installedMetadata(const QString& uuid);

signals:
    // The bus name appeared (running) or vanished.
    void runningChanged(bool running);
    // state() or the Shell's error text may read differently now.
    void changed();

private slots:
    void shellStateChanged(const QString& uuid, const QVariantMap& info);

private:
    void setRunning(bool running);
    void askShell();
    void askShellVersion();
    void setShellState(const QVariantMap& info);

    QDBusConnection m_bus;
    QDBusServiceWatcher m_watcher;
    bool m_running = false;
    // What the Shell last said about the extension: why it does not run.
    int m_shellState = ShellUnknown;
    QString m_shellError;
    bool m_shellAnswered = false; // a Shell answered for the extension
    QString m_shellVersion;
    QString m_uuid;
};
