#include "platform/gnome/ShellExtensionStatus.h"

#include "platform/gnome/ShellFocusReport.h"
#include "support/L10n.h"

#include <QDBusConnectionInterface>
#include <QDir>
#include <QFileInfo>

namespace {

QString envOr(const char* name, const QString& fallback)
{
    const QString value = qEnvironmentVariable(name);
    return value.isEmpty() ? fallback : value;
}

} // namespace

ShellExtensionStatus::ShellExtensionStatus(QDBusConnection bus, QObject* parent)
    : QObject(parent), m_bus(bus), m_watcher(QString::fromLatin1(ShellFocusReport::busName), bus,
                                             QDBusServiceWatcher::WatchForOwnerChange)
{
    connect(&m_watcher, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString&, const QString&, const QString& newOwner) {
                setRunning(!newOwner.isEmpty());
            });
    // Asked once, after the watcher is in place, so that an owner arriving
    // in between is seen either way.
    if (QDBusConnectionInterface* daemon = m_bus.interface())
        m_running = daemon->isServiceRegistered(QString::fromLatin1(ShellFocusReport::busName));
}

void ShellExtensionStatus::setRunning(bool running)
{
    if (running == m_running)
        return;
    m_running = running;
    emit runningChanged(running);
}

QString ShellExtensionStatus::installedMetadata()
{
    QStringList roots{envOr("XDG_DATA_HOME", QDir::homePath() + QLatin1String("/.local/share"))};
    roots << envOr("XDG_DATA_DIRS", QStringLiteral("/usr/local/share:/usr/share"))
                 .split(u':', Qt::SkipEmptyParts);
    for (const QString& root : std::as_const(roots)) {
        const QString path =
            QDir(root).filePath(QStringLiteral("gnome-shell/extensions/%1/metadata.json")
                                    .arg(QLatin1String(ShellFocusReport::extensionUuid)));
        if (QFileInfo(path).isFile())
            return path;
    }
    return {};
}

ShellExtensionStatus::State ShellExtensionStatus::state() const
{
    if (m_running)
        return State::Running;
    return installedMetadata().isEmpty() ? State::NotInstalled : State::NotEnabled;
}

QString ShellExtensionStatus::limitation() const
{
    const QString command = QStringLiteral("gnome-extensions enable %1")
                                .arg(QLatin1String(ShellFocusReport::extensionUuid));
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
    case State::NotInstalled:
        return L10n::isChinese()
                   ? QStringLiteral("未安装 Chronvel 的 GNOME Shell 扩展，无法获取当前窗口。"
                                    "请重新安装 Chronvel 软件包，然后注销并重新登录。")
                   : QStringLiteral("Chronvel's GNOME Shell extension is not installed, so the "
                                    "active window cannot be seen. Reinstall the Chronvel "
                                    "package, then log out and back in.");
    }
    return {};
}
