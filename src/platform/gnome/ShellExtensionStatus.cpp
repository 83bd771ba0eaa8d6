/*
 * Works out whether the extension runs and, if not, which advice to show. Ownership of the
 * extension's bus name decides m_running; the Shell's answers and its ExtensionStateChanged
 * signals fill m_shellState and m_shellError. At start the Shell's version is asked first, because
 * it selects the uuid used in later questions, and GetExtensionInfo follows if the extension is
 * not running. state() combines these fields with a look at the disk, and limitation() turns the
 * result into text for the user.
 */
#include "platform/gnome/ShellExtensionStatus.h"

#include "platform/gnome/ShellFocusReport.h"
#include "support/text/L10n.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDir>
#include <QFileInfo>

namespace {

const QString shellService = QStringLiteral("org.gnome.Shell");
const QString shellPath = QStringLiteral("/org/gnome/Shell");
const QString extensionsInterface = QStringLiteral("org.gnome.Shell.Extensions");

// An empty variable counts as unset, which is how the XDG base directory rules treat it.
QString envOr(const char* name, const QString& fallback)
{
    const QString value = qEnvironmentVariable(name);
    return value.isEmpty() ? fallback : value;
}

} // namespace

ShellExtensionStatus::ShellExtensionStatus(QDBusConnection bus, QObject* parent)
    : QObject(parent), m_bus(bus), m_watcher(QString::fromLatin1(ShellFocusReport::busName), bus,
                                             QDBusServiceWatcher::WatchForOwnerChange),
      m_uuid(QString::fromLatin1(ShellFocusReport::extensionUuid))
{
    connect(&m_watcher, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString&, const QString&, const QString& newOwner) {
                // The watcher reports each change of owner; an empty new owner means the name was
                // given up, so a direct handover from one owner to another leaves the status at
                // running.
                setRunning(!newOwner.isEmpty());
            });
    // Asked once, after the watcher is in place, so that an owner arriving
    // in between is seen either way.
    if (QDBusConnectionInterface* daemon = m_bus.interface())
        m_running = daemon->isServiceRegistered(QString::fromLatin1(ShellFocusReport::busName));
    m_bus.connect(shellService, shellPath, extensionsInterface,
                  QStringLiteral("ExtensionStateChanged"), this,
                  SLOT(shellStateChanged(QString, QVariantMap)));
    askShellVersion();
}

// Both replies, good or failed, lead on to askShell() while the extension is not running. After an
// error m_uuid keeps its previous value, so the question is still asked, under the legacy uuid at
// first.
void ShellExtensionStatus::askShellVersion()
{
    QDBusMessage call = QDBusMessage::createMethodCall(
        shellService, shellPath, QStringLiteral("org.freedesktop.DBus.Properties"),
        QStringLiteral("Get"));
    // Properties.Get takes the interface name first and then the property name.
    call << extensionsInterface << QStringLiteral("ShellVersion");
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this](QDBusPendingCallWatcher* finished) {
                finished->deleteLater();
                const QDBusPendingReply<QVariant> reply = *finished;
                if (!reply.isError()) {
                    m_shellVersion = reply.value().toString();
                    // Only the part before the first dot counts: "46.2" gives 46 and selects the
                    // module form, "3.38.4" gives 3 and the legacy form. Text that is no number
                    // gives 0, which also means legacy.
                    const int major = m_shellVersion.section(u'.', 0, 0).toInt();
                    m_uuid = QString::fromLatin1(ShellFocusReport::extensionUuidFor(major));
                }
                // Asked after the version, so that it is the right form's account.
                if (!m_running)
                    askShell();
            });
}

void ShellExtensionStatus::setRunning(bool running)
{
    // Repeated news of the same status must not emit again, or listeners would ask for the focus
    // once more.
    if (running == m_running)
        return;
    // The field is updated before the signals, so a handler that calls state() or limitation()
    // already sees the new value.
    m_running = running;
    emit runningChanged(running);
    emit changed();
    // Once the name is gone, the reason matters: the Shell is asked for its present account, and
    // its answer may emit changed() a second time.
    if (!running)
        askShell();
}

void ShellExtensionStatus::askShell()
{
    QDBusMessage call = QDBusMessage::createMethodCall(shellService, shellPath, extensionsInterface,
                                                       QStringLiteral("GetExtensionInfo"));
    call << m_uuid;
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this](QDBusPendingCallWatcher* finished) {
                finished->deleteLater();
                const QDBusPendingReply<QVariantMap> reply = *finished;
                // No Shell to ask: the files on disk are all we know.
                if (!reply.isError()) {
                    // Its silence about an installed extension says something too.
                    const bool first = !m_shellAnswered;
                    // Set before setShellState(), whose changed() signal may make a listener call
                    // state() at once.
                    m_shellAnswered = true;
                    setShellState(reply.value());
                    // An empty first answer leaves m_shellState at ShellUnknown, so
                    // setShellState() emits nothing, yet state() may move from NotEnabled to
                    // NotLoaded. When the first answer does alter the state, changed() is emitted
                    // twice, so listeners must tolerate repeats.
                    if (first)
                        emit changed();
                }
            });
}

void ShellExtensionStatus::shellStateChanged(const QString& uuid, const QVariantMap& info)
{
    // The signal names the extension it is about; news of others, including the form this Shell
    // does not load, is dropped.
    if (uuid == m_uuid)
        setShellState(info);
}

void ShellExtensionStatus::setShellState(const QVariantMap& info)
{
    // An empty answer: the Shell does not know the extension (yet).
    const int state = info.value(QStringLiteral("state"), ShellUnknown).toInt();
    const QString error = info.value(QStringLiteral("error")).toString();
    // The same account can arrive both as a reply and as a signal; only a difference in number or
    // error text is announced.
    if (state == m_shellState && error == m_shellError)
        return;
    m_shellState = state;
    m_shellError = error;
    emit changed();
}

QString ShellExtensionStatus::installedMetadata(const QString& uuid)
{
    QStringList roots{envOr("XDG_DATA_HOME", QDir::homePath() + QLatin1String("/.local/share"))};
    // Skipping empty parts matters for a value such as "/usr/share:", since an empty root would
    // make QDir look in the current directory.
    roots << envOr("XDG_DATA_DIRS", QStringLiteral("/usr/local/share:/usr/share"))
                 .split(u':', Qt::SkipEmptyParts);
    // The order is the precedence: the user's own directory comes before the system ones, and the
    // first match wins.
    for (const QString& root : std::as_const(roots)) {
        const QString path = QDir(root).filePath(
            QStringLiteral("gnome-shell/extensions/%1/metadata.json").arg(uuid));
        if (QFileInfo(path).isFile())
            return path;
    }
    return {};
}

ShellExtensionStatus::State ShellExtensionStatus::state() const
{
    // Checked first because m_shellState is not reset when the bus name appears and may still hold
    // the reason for an earlier failure.
    if (m_running)
        return State::Running;
    if (m_shellState == ShellOutOfDate)
        return State::OutOfDate;
    if (m_shellState == ShellError)
        return State::Failed;
    // Known to the Shell means installed, whatever the directories say.
    if (m_shellState != ShellUnknown)
        return State::NotEnabled;
    // The disk is read at each call that gets this far, so the result can change without a
    // changed() signal when files are installed or removed.
    if (installedMetadata(m_uuid).isEmpty())
        return State::NotInstalled;
    // On disk, yet a Shell that answered does not know it: it came after
    // the Shell read its extensions, which on Wayland is only at login.
    return m_shellAnswered ? State::NotLoaded : State::NotEnabled;
}

QString ShellExtensionStatus::limitation() const
{
    // Names the uuid of the form chosen for this Shell; before the version is known that is the
    // legacy one.
    const QString command = QStringLiteral("gnome-extensions enable %1").arg(m_uuid);
    switch (state()) {
    case State::Running:
        return {};
    case State::NotEnabled:
        // On Wayland the Shell reads the extension directories only at
        // login: one installed during this session needs a new one.
        return L10n::isChinese()
                   ? QStringLiteral("Chronvel 的 GNOME Shell 扩展未启用，无法获取当前窗口。"
                                    "请运行：\n%1\n若仍无变化，请注销并重新登录"
                                    "（Wayland 下 GNOME Shell 只在登录时读取新安装的扩展）。")
                         .arg(command)
                   : QStringLiteral("Chronvel's GNOME Shell extension is not enabled, so the "
                                    "active window cannot be seen. Run:\n%1\nIf nothing changes, "
                                    "log out and back in (on Wayland, GNOME Shell reads newly "
                                    "installed extensions only at login).")
                         .arg(command);
    case State::NotLoaded:
        return L10n::isChinese()
                   ? QStringLiteral("Chronvel 的 GNOME Shell 扩展是在本次登录后安装的，GNOME Shell "
                                    "尚未加载它，无法获取当前窗口。请注销并重新登录。")
                   : QStringLiteral("Chronvel's GNOME Shell extension was installed after you "
                                    "logged in, so GNOME Shell has not loaded it yet and the "
                                    "active window cannot be seen. Log out and back in.");
    case State::NotInstalled:
        return L10n::isChinese()
                   ? QStringLiteral("未安装 Chronvel 的 GNOME Shell 扩展，无法获取当前窗口。"
                                    "请重新安装 Chronvel 软件包，然后注销并重新登录。")
                   : QStringLiteral("Chronvel's GNOME Shell extension is not installed, so the "
                                    "active window cannot be seen. Reinstall the Chronvel "
                                    "package, then log out and back in.");
    // The version is shown as "?" while the Shell has not told it, so the sentence does not end up
    // with empty brackets.
    case State::OutOfDate:
        return L10n::isChinese()
                   ? QStringLiteral("已安装的 Chronvel GNOME Shell 扩展尚不支持此版本的 GNOME "
                                    "Shell（%1），无法获取当前窗口。请更新 Chronvel。")
                         .arg(m_shellVersion.isEmpty() ? QStringLiteral("?") : m_shellVersion)
                   : QStringLiteral("The installed Chronvel GNOME Shell extension does not yet "
                                    "support this version of GNOME Shell (%1), so the active "
                                    "window cannot be seen. Update Chronvel.")
                         .arg(m_shellVersion.isEmpty() ? QStringLiteral("?") : m_shellVersion);
    // Inserts the Shell's own error text, which is empty if its answer carried none.
    case State::Failed:
        return L10n::isChinese()
                   ? QStringLiteral("Chronvel 的 GNOME Shell 扩展启动失败（%1），无法获取当前窗口。"
                                    "请重新安装 Chronvel 软件包，然后注销并重新登录。")
                         .arg(m_shellError)
                   : QStringLiteral("Chronvel's GNOME Shell extension failed to start (%1), so "
                                    "the active window cannot be seen. Reinstall the Chronvel "
                                    "package, then log out and back in.")
                         .arg(m_shellError);
    }
    // The cases above cover the declared states; this gives the function a result for any other
    // value.
    return {};
}
