#pragma once

#include "platform/FocusSource.h"
#include "platform/wayland/WaylandConnection.h"

#include <memory>
#include <optional>

class AppIdResolver;
class DesktopEntryIndex;
class SwayWindowRules;
class WlrToplevelList;

// The focus source of a wlroots compositor (sway, Hyprland, labwc, niri, river,
// Wayfire): wlr-foreign-toplevel on a connection of our own names the
// activated window, and an activation is announced when its app_id differs
// from the last one, or when it comes back after a longer time with nothing
// active (an empty workspace). A compositor without the protocol, or one
// that went away, leaves it knowing no application and saying why.
class WlrFocusSource final : public FocusSource {
    Q_OBJECT
public:
    // An empty socket name means $WAYLAND_DISPLAY.
    explicit WlrFocusSource(const QByteArray& socketName = {},
                            std::unique_ptr<WindowServices> windows = {},
                            QObject* parent = nullptr);
    ~WlrFocusSource() override;

    std::optional<RunningApplication> frontmostApplication() const override;
    QList<RunningApplication> runningApplications() const override;
    std::optional<QString> applicationPath(const QString& bundleID) const override;
    QIcon iconForFile(const QString& path) const override;
    bool openURL(const QUrl& url) override;
    QString limitation() const override;
    bool isAnythingActive() const override { return !m_emptySince; }
    const AppNames* applicationNames() const override;
    // On XWayland our windows go unmanaged (see UnmanagedWindow). As native
    // Wayland windows on sway, sway is told by IPC to leave the focus alone
    // when they map, and to float them on every workspace where the program
    // placed them once mapped (see SwayWindowRules).
    void keepFromFocus(QWindow* window) override;

    // Connected, and the compositor offers wlr-foreign-toplevel.
    bool isFollowingFocus() const;
    bool isListening() const { return m_connection.isListening(); }

private:
    void update();
    bool isOwn(const QString& appId) const;
    void placeOurNewWindows();
    void lose();

    std::unique_ptr<DesktopEntryIndex> m_index;
    std::unique_ptr<AppIdResolver> m_resolver;
    WaylandConnection m_connection;
    std::unique_ptr<WlrToplevelList> m_toplevels;
    // The app_id last announced, kept through a time with nothing active:
    // the same program right after it is no activation.
    std::optional<QString> m_frontAppId;
    std::optional<WaylandConnection::Clock::time_point> m_emptySince;
    std::unique_ptr<SwayWindowRules> m_sway; // our native windows on sway
};
