#pragma once

#include <QString>
#include <QStringList>

class DesktopEntry;

// An application's Categories= key: the freedesktop main and additional
// categories its entry declares ("Development;IDE;"), in the entry's order.
namespace DesktopCategories {

// The list, with "\;" kept as a literal semicolon inside a name and empty
// items dropped.
QStringList of(const DesktopEntry& entry);

// Reads only that key from the file at path; empty when the file is not an
// entry or has no such key.
QStringList read(const QString& path);

} // namespace DesktopCategories
