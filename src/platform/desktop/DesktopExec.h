#pragma once

#include <QHash>
#include <QString>

class DesktopEntry;

// The program a desktop entry starts, found as a shell finds it: what a
// window's process is matched against.
namespace DesktopExec {

// Every program on PATH, each name with the first directory that holds it.
QHash<QString, QString> programsOnPath();

// The program desktop's Exec line starts, skipping an "env VAR=value" prefix,
// absolute and canonical; empty when it is not an executable file.
QString program(const DesktopEntry& desktop, const QHash<QString, QString>& onPath);

} // namespace DesktopExec
