/*
 * Looks a window's identity up in the desktop entry index, from the most exact key to the loosest,
 * and fills the result from the entry found or else from the raw id. Icons are resolved through
 * the entry's file once and then served from m_icons until clearIcons is called.
 */
#include "platform/wayland/AppIdResolver.h"

#include "platform/desktop/DesktopEntryIndex.h"

#include <QFileInfo>

namespace {

QIcon themedIcon(QString name)
{
    if (name.isEmpty())
        return {};
    if (QFileInfo(name).isAbsolute())
        return QFileInfo::exists(name) ? QIcon(name) : QIcon();
    // A theme lookup needs the bare name; some entries add the extension.
    for (const char* suffix : {".png", ".svg", ".xpm"}) {
        // All three suffixes are four characters long, hence the fixed chop: "foo.png" becomes
        // "foo". Other dots stay, as in "org.foo.Bar".
        if (name.endsWith(QLatin1String(suffix))) {
            name.chop(4);
            break;
        }
    }
    return QIcon::fromTheme(name);
}

// Reverse-DNS ids may come with the ".desktop" suffix (KWin passes the file
// name through as the client set it).
QString withoutSuffix(QString id)
{
    if (id.endsWith(QLatin1String(".desktop")))
        id.chop(8);
    return id;
}

} // namespace

RunningApplication AppIdResolver::application(const QString& appId, const QString& desktopId,
                                              const QString& executable)
{
    RunningApplication app;
    const DesktopEntryIndex::Entry* entry = nullptr;
    if (!desktopId.isEmpty())
        entry = m_index.find(withoutSuffix(desktopId));
    if (!entry && !appId.isEmpty())
        entry = m_index.find(withoutSuffix(appId));
    // The looser match runs only after both exact lookups failed, and it gets the app id
    // unstripped.
    if (!entry && (!appId.isEmpty() || !executable.isEmpty()))
        entry = m_index.match(appId, appId, executable);

    if (entry) {
        app.bundleID = entry->id;
        app.name = entry->name(DesktopEntry::messagesLocale());
        app.icon = entryIcon(entry->path());
    }
    // The executable never serves as a name: with both ids empty and no match, the result stays
    // unset.
    const QString fallback = !appId.isEmpty() ? appId : withoutSuffix(desktopId);
    if (!entry && !fallback.isEmpty())
        app.bundleID = fallback;
    // Tested apart from the entry, because an entry that has no name still needs something to
    // show.
    if (!app.name && !fallback.isEmpty())
        app.name = fallback;
    return app;
}

QIcon AppIdResolver::entryIcon(const QString& desktopPath)
{
    const auto cached = m_icons.constFind(desktopPath);
    if (cached != m_icons.constEnd())
        return *cached;
    const std::optional<DesktopEntry> file = DesktopEntry::load(desktopPath);
    const QIcon icon = file ? themedIcon(file->value(QStringLiteral("Icon"))) : QIcon();
    m_icons.insert(desktopPath, icon);
    return icon;
}
