#pragma once

#include <QIcon>
#include <QString>
#include <QStringList>

// Finding an icon by the name an installed entry gives in its Icon key.
namespace IconLookup {

// The icon an entry's Icon key names: an absolute path is loaded as a file; a
// bare name (an extension is dropped) is looked up in the icon theme and then
// among the loose pixmaps packages install beside the themes, as Debian's
// menu files do ("name_48x48.xpm", "name.png" in /usr/share/pixmaps). Null
// when nothing is found.
QIcon named(const QString& key);

// Where loose pixmaps live: "pixmaps" under every data directory of
// XDG_DATA_DIRS, and /usr/share/pixmaps in any case. Read afresh each call.
QStringList pixmapDirectories();

// The Icon key of a desktop entry file; empty when it has none or cannot be
// read.
QString entryIconKey(const QString& desktopPath);

} // namespace IconLookup
