/*
 * Turns one INI key into the idle threshold, going through text so that the whole value has to be
 * a number. Each early return leaves m_idle at its default, so the object is usable whatever the
 * file holds.
 */
#include "platform/presence/PresenceSettings.h"

#include "platform/presence/PresenceLog.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>
#include <QtGlobal>

PresenceSettings::PresenceSettings(const QString& path)
{
    const QSettings settings(path, QSettings::IniFormat);
    const QVariant value = settings.value(QStringLiteral("tracking/idleSeconds"));
    if (!value.isValid())
        return;
    bool ok = false;
    // Spaces around the number are dropped, while "5m" or "1.5" clears ok. Zero passes the range
    // check below, because it is the setting for off.
    const qlonglong seconds = value.toString().trimmed().toLongLong(&ok);
    // A day is more than anyone means; beyond it the value is a typo.
    if (!ok || seconds < 0 || seconds > 24 * 3600) {
        qCWarning(chronvelPresence,
                  "Chronvel: [tracking] idleSeconds=%s in %s is not a number of seconds from 0 "
                  "to 86400; using %lld",
                  qPrintable(value.toString()), qPrintable(path),
                  static_cast<long long>(defaultIdle.count()));
        return;
    }
    m_idle = std::chrono::seconds(seconds);
}

QString PresenceSettings::defaultPath()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(QStringLiteral("Chronvel/Chronvel.conf"));
}
