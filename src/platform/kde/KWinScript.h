#pragma once

#include <QDBusConnection>
#include <QDBusServiceWatcher>
#include <QObject>
#include <QTemporaryDir>

// Our script inside KWin: it calls KWinReceiver on every activation. Loaded
// over D-Bus (org.kde.KWin /Scripting) under one plugin name, so that a copy
// left behind by a run that crashed is unloaded before ours goes in, and
// loaded again when KWin itself restarts. Unloaded when this object goes.
class KWinScript final : public QObject {
    Q_OBJECT
public:
    static constexpr const char* pluginName = "chronvel-activation";

    explicit KWinScript(const QDBusConnection& bus, QObject* parent = nullptr);
    ~KWinScript() override;

    // Replaces any script of our name with one that reports to this
    // connection. Answers come later: loaded() or failed().
    void load();
    // Takes the script out of KWin now, waiting briefly for the answer.
    void unload();
    bool isLoaded() const { return m_loaded; }

    // The script's text, reporting to the given bus name.
    static QString source(const QString& service);

signals:
    void loaded();
    void failed(const QString& reason);

private:
    void call(const QString& method, const QVariantList& args,
              std::function<void(const QDBusMessage&)> then);
    void fail(const QString& reason);

    QDBusConnection m_bus;
    QDBusServiceWatcher m_kwinWatcher;
    QTemporaryDir m_dir;      // the script file lives as long as we do
    bool m_requested = false; // a load was sent and not yet undone
    bool m_loaded = false;
};
