#pragma once

#include "platform/FocusSource.h"
#include "platform/kde/KWinReceiver.h"
#include "platform/kde/KWinScript.h"

#include <QDBusConnection>
#include <QHash>
#include <memory>
#include <optional>

class AppIdResolver;
class DesktopEntryIndex;

// The focus source of KDE Plasma on Wayland (5.27 and 6). KWin offers no
// protocol that names the active window to clients, so our script inside
// KWin reports each activation over the session bus, with the window's
// desktop file name, resource class and pid. An activation is announced when
// the reported application differs from the last one (by identity, whatever
// process the window belongs to), or when it comes back after a longer time
// with nothing active (an empty desktop).
class KdeFocusSource final : public FocusSource {
    Q_OBJECT
public:
    explicit KdeFocusSource(const QDBusConnection& bus = QDBusConnection::sessionBus(),
                            std::unique_ptr<WindowServices> windows = {},
                            QObject* parent = nullptr);
    ~KdeFocusSource() override;

    std::optional<RunningApplication> frontmostApplication() const override;
    QList<RunningApplication> runningApplications() const override;
    std::optional<QString> applicationPath(const QString& bundleID) const override;
    QIcon iconForFile(const QString& path) const override;
    bool openURL(const QUrl& url) override;
    QString limitation() const override;
    bool isAnythingActive() const override { return !m_emptySince; }
    const AppNames* applicationNames() const override;
    // On XWayland our windows go unmanaged (see UnmanagedWindow): KWin's
    // default hides the utility windows of an inactive program.
    void keepFromFocus(QWindow* window) override;

    // The script is in KWin and reports to us.
    bool isFollowingFocus() const { return m_script.isLoaded(); }
    const KWinScript& script() const { return m_script; }

signals:
    // The script went in (again); reports follow.
    void scriptLoaded();

private:
    void windowActivated(const QString& resourceClass, const QString& desktopFileName, qint64 pid);
    void noWindowActive();
    void setFollowing(bool following);

    QDBusConnection m_bus;
    std::unique_ptr<DesktopEntryIndex> m_index;
    std::unique_ptr<AppIdResolver> m_resolver;
    KWinReceiver m_receiver;
    KWinScript m_script;
    bool m_registered = false;
    bool m_failed = false;
    // The application last announced, kept through a time with nothing
    // active: the same one right after it is no activation.
    std::optional<RunningApplication> m_front;
    std::optional<std::chrono::steady_clock::time_point> m_emptySince;
    QHash<QString, RunningApplication> m_seen; // by id, for runningApplications()
};
