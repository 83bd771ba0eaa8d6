#include "platform/kde/KWinReceiver.h"

void KWinReceiver::activated(const QString& resourceClass, const QString& desktopFileName,
                             const QString& pid)
{
    // "1234" or "1234.0", depending on how the script engine printed it.
    emit windowActivated(resourceClass, desktopFileName, qint64(pid.toDouble()));
}

void KWinReceiver::nothingActive()
{
    emit noWindowActive();
}
