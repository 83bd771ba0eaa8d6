#include "platform/gnome/GnomeApplicationResolver.h"

#include "platform/desktop/DesktopEntryIndex.h"

#include <QFileInfo>

namespace {

QIcon themedIcon(const QString& name)
{
    if (name.isEmpty())
        return {};
    if (QFileInfo(name).isAbsolute())
        return QFileInfo::exists(name) ? QIcon(name) : QIcon();
    return QIcon::fromTheme(name);
}

} // namespace

GnomeApplicationResolver::GnomeApplicationResolver(const DesktopEntryIndex& index) : m_index(index)
{}

RunningApplication GnomeApplicationResolver::application(const ShellFocusReport& report)
{
    RunningApplication app;
    app.pid = report.pid;
    const DesktopEntryIndex::Entry* entry = nullptr;
    // The Shell names the entry by its file name; ids of windows it could
    // not place ("window:N") name nothing installed.
    static const QLatin1String suffix(".desktop");
    if (report.appId.endsWith(suffix))
        entry = m_index.find(report.appId.chopped(suffix.size()));
    // The Shell has already tried the class and the programs it launched;
    // guessing from the program file would only add wrong answers (every
    // foot window, whatever its app_id, would be "foot").
    if (!entry)
        entry = m_index.match(report.wmClass, {}, {});
    if (entry) {
        app.bundleID = entry->id;
        app.name = entry->name(DesktopEntry::messagesLocale());
        app.icon = entryIcon(entry->path());
        return app;
    }
    if (!report.wmClass.isEmpty()) {
        app.bundleID = report.wmClass;
        app.name = report.wmClass;
    }
    return app;
}

QIcon GnomeApplicationResolver::entryIcon(const QString& desktopPath)
{
    const auto cached = m_entryIcons.constFind(desktopPath);
    if (cached != m_entryIcons.constEnd())
        return *cached;
    std::optional<DesktopEntry> desktop = DesktopEntry::load(desktopPath);
    const QIcon icon = desktop ? themedIcon(desktop->value(QStringLiteral("Icon"))) : QIcon();
    m_entryIcons.insert(desktopPath, icon);
    return icon;
}
