#pragma once

#include "platform/FocusSource.h"
#include "platform/desktop/DesktopEntryIndex.h"
#include "platform/gnome/GnomeApplicationResolver.h"
#include "platform/gnome/ShellExtensionStatus.h"
#include "platform/gnome/ShellFocusReport.h"

#include <QDBusConnection>
#include <chrono>

// The focus source of a GNOME Shell Wayland session. The Shell tells no client
// which window is active, so Chronvel's own Shell extension reports every
// focus change on the session bus; this listens to it and asks it once for
// the current window whenever it (re)appears. While the extension is not
// running nothing is frontmost, and limitation() tells the user how to
// enable it.
class GnomeFocusSource final : public FocusSource {
    Q_OBJECT
public:
    explicit GnomeFocusSource(QDBusConnection bus = QDBusConnection::sessionBus(),
                              std::unique_ptr<WindowServices> windows = {},
                              QObject* parent = nullptr);
    ~GnomeFocusSource() override;

    std::optional<RunningApplication> frontmostApplication() const override;
    // The Shell extension reports only the focused window: the list holds
    // the frontmost application alone.
    QList<RunningApplication> runningApplications() const override;
    std::optional<QString> applicationPath(const QString& bundleID) const override;
    QIcon iconForFile(const QString& path) const override;
    bool openURL(const QUrl& url) override;
    QString limitation() const override { return m_status.limitation(); }
    bool isAnythingActive() const override { return !m_emptySince; }
    const AppNames* applicationNames() const override { return &m_index.names(); }

    bool isExtensionRunning() const { return m_status.isRunning(); }
    const DesktopEntryIndex& desktopEntries() const { return m_index; }

private slots:
    void focusChanged(const QString& appId, const QString& wmClass, uint pid, const QString& title);

private:
    void extensionRunningChanged(bool running);
    void statusChanged();
    void askCurrentFocus();
    void apply(const ShellFocusReport& report);
    bool isSameApplication(const ShellFocusReport& report,
                           const RunningApplication& application) const;
    static QString identity(const ShellFocusReport& report, const RunningApplication& application);
    void reportNothingActive(std::chrono::steady_clock::time_point since);

    QDBusConnection m_bus;
    DesktopEntryIndex m_index;
    mutable GnomeApplicationResolver m_resolver; // caches icons, also for const lookups
    ShellExtensionStatus m_status;
    QString m_lastLimitation; // as last announced by limitationChanged()
    // The last focused window, kept through a gap without focus: a window
    // of the same application right after it is no activation.
    std::optional<ShellFocusReport> m_front;
    std::optional<RunningApplication> m_frontApplication;
    std::optional<std::chrono::steady_clock::time_point> m_emptySince; // no window has the focus
};
