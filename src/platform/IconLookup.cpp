/*
 * Turns the icon name from a desktop entry into an icon. An absolute path is used as it is; a bare
 * name goes to the icon theme first and to the pixmap directories after. Failure shows as a null
 * icon or an empty key, so callers can fall back.
 */
#include "platform/IconLookup.h"

#include "platform/desktop/DesktopEntry.h"

#include <QDir>
#include <QFileInfo>

namespace {

// Directory order outranks size: name.xpm in the first directory wins over name_48x48.xpm in the
// second.
QIcon fromPixmaps(const QString& name)
{
    // Larger files first: the sizes Debian's menu policy asks packages for.
    static const char* const patterns[] = {"%1_48x48.xpm", "%1_32x32.xpm", "%1.png", "%1.svg",
                                           "%1.xpm"};
    for (const QString& directory : IconLookup::pixmapDirectories()) {
        for (const char* pattern : patterns) {
            const QString file =
                directory + QLatin1Char('/') + QString::fromLatin1(pattern).arg(name);
            if (QFileInfo(file).isFile())
                return QIcon(file);
        }
    }
    return {};
}

} // namespace

QIcon IconLookup::named(const QString& key)
{
    if (key.isEmpty())
        return {};
    // QIcon loads its file on demand, so a missing file is ruled out here to give a null icon.
    if (QFileInfo(key).isAbsolute())
        return QFileInfo(key).isFile() ? QIcon(key) : QIcon();
    // Some entries name the icon with its file extension; a theme lookup
    // needs the bare name.
    QString bare = key;
    for (const char* suffix : {".png", ".svg", ".xpm"}) {
        if (bare.endsWith(QLatin1String(suffix))) {
            // Each suffix has four characters, and one at most is dropped: "a.svg.png" becomes
            // "a.svg".
            bare.chop(4);
            break;
        }
    }
    if (bare.isEmpty() || bare.contains(QLatin1Char('/')))
        return {};
    const QIcon themed = QIcon::fromTheme(bare);
    return themed.isNull() ? fromPixmaps(bare) : themed;
}

QStringList IconLookup::pixmapDirectories()
{
    QString dataDirs = qEnvironmentVariable("XDG_DATA_DIRS");
    if (dataDirs.isEmpty())
        dataDirs = QStringLiteral("/usr/local/share:/usr/share");
    QStringList directories;
    // Cleaning makes "/usr/share/" and "/usr/share" yield the same string, which the duplicate
    // checks below compare.
    for (const QString& dir : dataDirs.split(QLatin1Char(':'), Qt::SkipEmptyParts))
        directories.append(QDir::cleanPath(dir + QStringLiteral("/pixmaps")));
    const QString debian = QStringLiteral("/usr/share/pixmaps");
    if (!directories.contains(debian))
        directories.append(debian);
    directories.removeDuplicates();
    return directories;
}

QString IconLookup::entryIconKey(const QString& desktopPath)
{
    const std::optional<DesktopEntry> entry = DesktopEntry::load(desktopPath);
    return entry ? entry->value(QStringLiteral("Icon")) : QString();
}
