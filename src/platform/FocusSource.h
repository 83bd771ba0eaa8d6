#pragma once

#include "platform/RunningApplication.h"
#include "platform/WindowServices.h"

#include <QList>
#include <QObject>
#include <QUrl>
#include <chrono>
#include <memory>
#include <optional>

class AppNames;
class QRegion;
class QWindow;

// What the program needs of the desktop: which application is frontmost, which
// are running, where installed applications and their icons are, and a way to
// open an address. One implementation per platform; tests use a fake.
class FocusSource : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // The requests about our own floating windows go to windows (none when
    // null), unless a backend answers them itself.
    explicit FocusSource(std::unique_ptr<WindowServices> windows, QObject* parent = nullptr);
    ~FocusSource() override;

    virtual std::optional<RunningApplication> frontmostApplication() const = 0;
    // One entry per running application, in the desktop's order.
    virtual QList<RunningApplication> runningApplications() const = 0;
    // Path of the installed application with this identity, if there is one.
    virtual std::optional<QString> applicationPath(const QString& bundleID) const = 0;
    // Icon of the installed application or file at this path; never fails, but
    // may be a null icon when nothing can be found.
    virtual QIcon iconForFile(const QString& path) const = 0;
    virtual bool openURL(const QUrl& url) = 0;

    // The icon of the application with this identity, by the one rule every
    // view follows: the first running application with it, when that one has
    // an icon; else the installed application's icon; else
    // genericApplicationIcon(). Only the empty identity (nothing tracked)
    // gives a null icon, for which each view shows its own "nothing" sign.
    QIcon applicationIcon(const QString& bundleID) const;
    // The same, searching a list of running applications the caller already
    // holds, so that one walk serves a whole list of identities.
    QIcon applicationIcon(const QString& bundleID, const QList<RunningApplication>& running) const;
    // The installed application's icon alone: its icon through
    // iconForFile(); for a desktop entry the backend found nothing for, the
    // entry's Icon key among the loose pixmaps (IconLookup). Null for the
    // empty identity (without asking the backend) and for one that is not
    // installed.
    QIcon installedIcon(const QString& bundleID) const;
    // Our own sign for an application we know no icon of; one icon for the
    // life of the program.
    static QIcon genericApplicationIcon();

    // The name of the application with this identity, by the one rule every
    // view follows: its installed entry's Name in the language of the moment
    // (read afresh), else the name given, the one stored with its sessions.
    // Rows keep the language they were stored in; a list shows one language.
    QString applicationName(const QString& bundleID, const QString& stored) const;
    // The names of the installed applications, for backends that read the
    // desktop entries; without them every name is shown as stored.
    virtual const AppNames* applicationNames() const { return nullptr; }

    // Window-system services for our own floating windows. The defaults hand
    // them to the window services given at construction, and do nothing
    // without any.
    virtual void showOnAllDesktops(QWindow* window);
    virtual bool isCompositing() const { return true; }
    // Limits where the window takes the pointer; elsewhere clicks and hover
    // go to the windows below. An empty region gives the whole window back.
    // Painting is not affected.
    virtual void setInputRegion(QWindow* window, const QRegion& region);
    // Before the window is first shown: showing it never moves the keyboard
    // focus to it.
    virtual void keepFromFocus(QWindow* window);
    // The window draws its own glow or shadow; the compositor adds none.
    virtual void refuseCompositorShadow(QWindow* window);

    // Empty while this desktop lets us see the active window. Otherwise a
    // short text for the user, in the current language, saying what is
    // missing; nothing is tracked then, rather than something wrong.
    virtual QString limitation() const { return {}; }

    // Whether some window is active now. False from nothingActive() until
    // the next window is active, which may be one of the same application
    // (no activation then). Platforms that never emit nothingActive() keep
    // the default.
    virtual bool isAnythingActive() const { return true; }

signals:
    // A different application became frontmost.
    void applicationActivated(const RunningApplication& application);
    void compositingChanged(bool compositing);
    // No application is frontmost any more (the desktop was clicked, the last
    // window closed), since this moment. A new activation may follow at once.
    void nothingActive(std::chrono::steady_clock::time_point since);
    void limitationChanged();

private:
    std::unique_ptr<WindowServices> m_windowServices;
};
