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
        const QString name = QStringLiteral("chronvel-test-activate-%1").arg(m_names.size());
        m_names << name;
        const bool ok = run(name, QStringLiteral(R"JS(
            var all = workspace.windowList ? workspace.windowList() : workspace.clientList();
            for (var i = 0; i < all.length; ++i) {
                if (String(all[i].resourceClass) == "%1") {
                    if (workspace.activeWindow !== undefined) workspace.activeWindow = all[i];
                    else workspace.activeClient = all[i];
                    break;
                }
            }
        )JS")
                                      .arg(resourceClass));
        return ok;
    }
    void unloadAll()
    {
        for (const QString& name : m_names)
            scripting(QStringLiteral("unloadScript"), {name});
        m_names.clear();
    }
    ~KWinDriver() { unloadAll(); }

private:
    QStringList m_names;
};
