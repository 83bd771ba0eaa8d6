#include "platform/kde/KWinScript.h"

#include "platform/kde/KWinReceiver.h"
#include "platform/kde/KdeLog.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QFile>

namespace {

const QString kwinService = QStringLiteral("org.kde.KWin");
const QString scriptingPath = QStringLiteral("/Scripting");
const QString scriptingInterface = QStringLiteral("org.kde.kwin.Scripting");

// Plasma 6 names it windowActivated / activeWindow, Plasma 5.27
// clientActivated / activeClient; the script takes whichever exists. Values
// go as text (see KWinReceiver). The current window is reported once at
// start, so we know it without waiting for a switch.
const char scriptTemplate[] = R"JS(
(function () {
    var service = "%1", path = "%2", iface = "%3";
    function report(window) {
        if (!window) {
            callDBus(service, path, iface, "nothingActive");
            return;
        }
        callDBus(service, path, iface, "activated", String(window.resourceClass || ""),
                 String(window.desktopFileName || ""), String(window.pid || 0));
    }
    if (workspace.windowActivated !== undefined)
        workspace.windowActivated.connect(report);
    else
        workspace.clientActivated.connect(report);
    report(workspace.activeWindow !== undefined ? workspace.activeWindow : workspace.activeClient);
})();
)JS";

} // namespace

KWinScript::KWinScript(const QDBusConnection& bus, QObject* parent)
    : QObject(parent), m_bus(bus),
      m_kwinWatcher(kwinService, bus, QDBusServiceWatcher::WatchForRegistration)
{
    // A KWin that restarts has forgotten every script.
    connect(&m_kwinWatcher, &QDBusServiceWatcher::serviceRegistered, this, [this] {
        m_loaded = false;
        load();
    });
}

KWinScript::~KWinScript()
{
    unload();
}

QString KWinScript::source(const QString& service)
{
    return QString::fromLatin1(scriptTemplate)
        .arg(service, QLatin1String(KWinReceiver::path), QLatin1String(KWinReceiver::interface));
}

void KWinScript::load()
{
    if (!m_dir.isValid())
        return fail(QStringLiteral("no temporary directory for the script"));
    const QString file = m_dir.filePath(QStringLiteral("activation.js"));
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        out.write(source(m_bus.baseService()).toUtf8()) < 0)
        return fail(QStringLiteral("cannot write %1").arg(file));
    out.close();
    m_requested = true;

    // unload (of a copy a crashed run left, or our own) -> load -> start.
    const QString name = QString::fromLatin1(pluginName);
    call(QStringLiteral("unloadScript"), {name}, [this, file, name](const QDBusMessage&) {
        call(QStringLiteral("loadScript"), {file, name}, [this](const QDBusMessage& reply) {
            if (reply.type() == QDBusMessage::ErrorMessage)
                return fail(reply.errorMessage());
            if (reply.arguments().value(0).toInt() < 0)
                return fail(QStringLiteral("KWin refused the script"));
            call(QStringLiteral("start"), {}, [this](const QDBusMessage& started) {
                if (started.type() == QDBusMessage::ErrorMessage)
                    return fail(started.errorMessage());
                m_loaded = true;
                emit loaded();
            });
        });
    });
}

void KWinScript::unload()
{
    // Also when the answers are still on their way: KWin handles our calls
    // in order, so this unload comes after the load it would otherwise miss.
    if (!m_requested)
        return;
    m_requested = false;
    m_loaded = false;
    QDBusMessage message = QDBusMessage::createMethodCall(
        kwinService, scriptingPath, scriptingInterface, QStringLiteral("unloadScript"));
    message << QString::fromLatin1(pluginName);
    // At exit: a short wait, so a hung KWin cannot hold up the quit.
    m_bus.call(message, QDBus::Block, 1000);
}

void KWinScript::call(const QString& method, const QVariantList& args,
                      std::function<void(const QDBusMessage&)> then)
{
    QDBusMessage message =
        QDBusMessage::createMethodCall(kwinService, scriptingPath, scriptingInterface, method);
    message.setArguments(args);
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(message, 5000), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [watcher, then = std::move(then)] {
        watcher->deleteLater();
        then(watcher->reply());
    });
}

void KWinScript::fail(const QString& reason)
{
    qCWarning(chronvelKde, "KWin: cannot load the activation script: %s", qPrintable(reason));
    emit failed(reason);
}
