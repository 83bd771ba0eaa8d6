/*
 * Settles which name and icon stand for an application identity, and hands requests about our own
 * windows to the window services. An icon is sought in the list of running applications, then
 * through the installed entry, and last in one shared generic icon; the backend's virtual methods
 * supply the facts, the order is fixed here. Without window services the four window requests do
 * nothing.
 */
#include "platform/FocusSource.h"

#include "platform/IconLookup.h"
#include "platform/desktop/AppNames.h"
#include "platform/desktop/DesktopEntry.h"
#include "support/Symbols.h"

FocusSource::FocusSource(std::unique_ptr<WindowServices> windows, QObject* parent)
    : QObject(parent), m_windowServices(std::move(windows))
{}

FocusSource::~FocusSource() = default;

QString FocusSource::applicationName(const QString& bundleID, const QString& stored) const
{
    const AppNames* names = applicationNames();
    return names ? names->shown(bundleID, stored, DesktopEntry::messagesLocale()) : stored;
}

void FocusSource::showOnAllDesktops(QWindow* window)
{
    if (m_windowServices)
        m_windowServices->showOnAllDesktops(window);
}

void FocusSource::setInputRegion(QWindow* window, const QRegion& region)
{
    if (m_windowServices)
        m_windowServices->setInputRegion(window, region);
}

void FocusSource::keepFromFocus(QWindow* window)
{
    if (m_windowServices)
        m_windowServices->keepFromFocus(window);
}

void FocusSource::refuseCompositorShadow(QWindow* window)
{
    if (m_windowServices)
        m_windowServices->refuseCompositorShadow(window);
}

QIcon FocusSource::applicationIcon(const QString& bundleID) const
{
    // Tested before the call below, so that an empty identity does not cost a walk of the running
    // applications.
    if (bundleID.isEmpty())
        return {};
    return applicationIcon(bundleID, runningApplications());
}

QIcon FocusSource::applicationIcon(const QString& bundleID,
                                   const QList<RunningApplication>& running) const
{
    if (bundleID.isEmpty())
        return {};
    for (const RunningApplication& app : running) {
        if (app.bundleID && *app.bundleID == bundleID) {
            if (!app.icon.isNull())
                return app.icon;
            // The first match decides: when it has no icon, later entries with the same identity
            // are not tried and the installed icon is next.
            break;
        }
    }
    const QIcon installed = installedIcon(bundleID);
    return installed.isNull() ? genericApplicationIcon() : installed;
}

QIcon FocusSource::installedIcon(const QString& bundleID) const
{
    if (bundleID.isEmpty())
        return {};
    const std::optional<QString> path = applicationPath(bundleID);
    if (!path)
        return {};
    const QIcon icon = iconForFile(*path);
    // A null icon is final for a path like /opt/app/run; only one ending in .desktop has an Icon
    // key left to try.
    if (!icon.isNull() || !path->endsWith(QLatin1String(".desktop")))
        return icon;
    return IconLookup::named(IconLookup::entryIconKey(*path));
}

QIcon FocusSource::genericApplicationIcon()
{
    // A mid grey reads on light and dark panels and on the orb's yellow.
    static const QIcon icon = Symbols::icon(Symbols::Symbol::Application, QColor(0x8E, 0x8E, 0x93));
    return icon;
}
