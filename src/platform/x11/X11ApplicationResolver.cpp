/*
 * Builds an application's identity from a window's properties in falling order of preference: the
 * matching desktop entry first, then the window class, then the window's own icon. Icons of
 * entries are cached by path.
 */
#include "platform/x11/X11ApplicationResolver.h"

#include "platform/IconLookup.h"
#include "platform/desktop/DesktopEntryIndex.h"

X11ApplicationResolver::X11ApplicationResolver(const DesktopEntryIndex& index,
                                               X11WindowReader& reader)
    : m_index(index), m_windowIcons(reader)
{}

RunningApplication X11ApplicationResolver::application(const X11WindowInfo& window)
{
    RunningApplication app;
    app.pid = window.pid;
    const DesktopEntryIndex::Entry* entry =
        m_index.match(window.wmClass, window.wmInstance, window.executable);
    if (entry) {
        app.bundleID = entry->id;
        app.name = entry->name(DesktopEntry::messagesLocale());
        app.icon = entryIcon(entry->path());
    }
    if (!entry && !window.wmClass.isEmpty())
        app.bundleID = window.wmClass;
    // Also reached with an entry that gave no name: the id is then the entry's, the name the
    // window class. Without entry or class both stay unset.
    if (!app.name && !window.wmClass.isEmpty())
        app.name = window.wmClass;
    // A window that no longer exists is not asked for its icon.
    if (app.icon.isNull() && window.exists)
        app.icon = windowIcon(window.window);
    return app;
}

QIcon X11ApplicationResolver::entryIcon(const QString& desktopPath)
{
    const auto cached = m_entryIcons.constFind(desktopPath);
    if (cached != m_entryIcons.constEnd())
        return *cached;
    std::optional<DesktopEntry> desktop = DesktopEntry::load(desktopPath);
    const QIcon icon =
        desktop ? IconLookup::named(desktop->value(QStringLiteral("Icon"))) : QIcon();
    // A null icon is stored as well, so an entry without a usable icon is not loaded again until
    // the cache is cleared.
    m_entryIcons.insert(desktopPath, icon);
    return icon;
}
