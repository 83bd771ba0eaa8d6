#include "platform/desktop/DesktopExec.h"

#include "platform/desktop/DesktopEntry.h"

#include <QDirIterator>
#include <QFileInfo>

// One listing per directory instead of a search of every directory for every
// entry's Exec.
QHash<QString, QString> DesktopExec::programsOnPath()
{
    QHash<QString, QString> programs;
    const QStringList dirs = qEnvironmentVariable("PATH").split(u':', Qt::SkipEmptyParts);
    for (const QString& dir : dirs) {
        QDirIterator it(dir, QDir::Files | QDir::System | QDir::Hidden);
        while (it.hasNext()) {
            it.next();
            if (!programs.contains(it.fileName()))
                programs.insert(it.fileName(), it.filePath());
        }
    }
    return programs;
}

QString DesktopExec::program(const DesktopEntry& desktop, const QHash<QString, QString>& onPath)
{
    const QStringList args = desktop.execArguments();
    qsizetype i = 0;
    if (i < args.size() && QFileInfo(args.at(i)).fileName() == QLatin1String("env")) {
        ++i;
        while (i < args.size() && args.at(i).contains(u'=') && !args.at(i).startsWith(u'='))
            ++i;
    }
    if (i >= args.size())
        return {};
    QString program = args.at(i);
    if (!QFileInfo(program).isAbsolute()) {
        program = program.contains(u'/') ? QString() : onPath.value(program);
        if (program.isEmpty() || !QFileInfo(program).isExecutable())
            return {};
    }
    return QFileInfo(program).canonicalFilePath();
}
