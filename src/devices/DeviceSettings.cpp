/*
 * Reads the copies' folder and this computer's name from an INI file, then passes both to the
 * two-value constructor, which tidies the path and fills in a missing name.
 */
#include "devices/DeviceSettings.h"

#include <QDir>
#include <QSettings>
#include <QSysInfo>

namespace {

// Only the leading character is replaced: "~/Sync" becomes the home path plus "/Sync", while
// "~other/Sync" stays as it is.
QString expandHome(QString path)
{
    // People write the folder as they would in a shell.
    if (path == QLatin1String("~") || path.startsWith(QLatin1String("~/")))
        path.replace(0, 1, QDir::homePath());
    return path;
}

} // namespace

DeviceSettings::DeviceSettings(const QString& configPath)
{
    const QSettings settings(configPath, QSettings::IniFormat);
    const QString folder = settings.value(QStringLiteral("devices/folder")).toString().trimmed();
    const QString name = settings.value(QStringLiteral("devices/name")).toString().trimmed();
    *this = DeviceSettings(expandHome(folder), name);
}

DeviceSettings::DeviceSettings(QString folder, QString name)
    : m_folder(folder.isEmpty() ? QString() : QDir::cleanPath(folder)), m_name(std::move(name))
{
    if (m_name.isEmpty())
        m_name = QSysInfo::machineHostName();
}
