#include "limits/DesktopNotifier.h"

#include "categories/CategoryLog.h"
#include "support/ProgramIcon.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QVariantMap>

void DesktopNotifier::notify(const QString& summary, const QString& body)
{
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.Notifications"),
        QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
    const QString desktopId = QString::fromLatin1(ProgramIcon::desktopId);
    // The desktop entry lets the server show our name and icon and group our
    // notices; a reminder, so it is not urgent (urgency 1, normal).
    const QVariantMap hints{{QStringLiteral("desktop-entry"), desktopId},
                            {QStringLiteral("urgency"), QVariant::fromValue(uchar(1))}};
    call << QStringLiteral("Chronvel") << uint(0) << desktopId << summary << body << QStringList()
         << hints << int(-1);
    if (!m_bus)
        m_bus = QDBusConnection::sessionBus();
    auto* watcher = new QDBusPendingCallWatcher(m_bus->asyncCall(call));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [summary](QDBusPendingCallWatcher* finished) {
                         const QDBusPendingReply<uint> reply = *finished;
                         if (reply.isError())
                             qCWarning(chronvelCategories,
                                       "Chronvel: the notice \"%s\" was not shown: %s",
                                       qPrintable(summary), qPrintable(reply.error().message()));
                         finished->deleteLater();
                     });
}
