#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// Drives the KWin the fixture started, through its scripting interface: a
// user's click on a window becomes a short script that activates it.
class KWinDriver final {
public:
    static QDBusMessage scripting(const QString& method, const QVariantList& args)
    {
        QDBusMessage message = QDBusMessage::createMethodCall(
            QStringLiteral("org.kde.KWin"), QStringLiteral("/Scripting"),
            QStringLiteral("org.kde.kwin.Scripting"), method);
        message.setArguments(args);
        return QDBusConnection::sessionBus().call(message, QDBus::Block, 5000);
    }
    static bool isScriptLoaded(const QString& name)
    {
        return scripting(QStringLiteral("isScriptLoaded"), {name}).arguments().value(0).toBool();
    }
    // Loads a script under name and starts it; false when KWin refused.
    static bool run(const QString& name, const QString& source)
    {
        static QTemporaryDir dir;
        const QString file = dir.filePath(name + QStringLiteral(".js"));
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return false;
        out.write(source.toUtf8());
        out.close();
        const QDBusMessage id = scripting(QStringLiteral("loadScript"), {file, name});
        if (id.type() == QDBusMessage::ErrorMessage || id.arguments().value(0).toInt() < 0)
            return false;
        return scripting(QStringLiteral("start"), {}).type() != QDBusMessage::ErrorMessage;
    }
    // Activates the first window of this resource class, as a click would.
    // KWin reads and runs a started script a moment later, on its own: the
    // caller waits for the effect, and the script stays until unloadAll().
    bool activate(const QString& resourceClass)
    {
        return activateWhere(
            QStringLiteral("String(w.resourceClass) == \"%1\"").arg(resourceClass));
    }
    // The same for the window of this process.
    bool activateProcess(qint64 pid)
    {
        return activateWhere(QStringLiteral("w.pid == %1").arg(pid));
    }
    // Shows virtual desktop `number` (1-based), adding desktops up to it, as
    // the user's desktop switcher would.
    bool showDesktop(int number)
    {
        return runOnce(QStringLiteral(R"JS(
            if (workspace.desktops < %1) workspace.desktops = %1;
            workspace.currentDesktop = %1;
        )JS")
                           .arg(number));
    }
    bool activateWhere(const QString& condition)
    {
        return runOnce(QStringLiteral(R"JS(
            var all = workspace.windowList ? workspace.windowList() : workspace.clientList();
            for (var i = 0; i < all.length; ++i) {
                var w = all[i];
                if (%1) {
                    if (workspace.activeWindow !== undefined) workspace.activeWindow = w;
                    else workspace.activeClient = w;
                    break;
                }
            }
        )JS")
                           .arg(condition));
    }
    void unloadAll()
    {
        for (const QString& name : m_names)
            scripting(QStringLiteral("unloadScript"), {name});
        m_names.clear();
    }
    ~KWinDriver() { unloadAll(); }

private:
    bool runOnce(const QString& source)
    {
        const QString name = QStringLiteral("chronvel-test-%1").arg(m_names.size());
        m_names << name;
        return run(name, source);
    }

    QStringList m_names;
};
