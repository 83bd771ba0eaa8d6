/*
 * Covers what can be done without seeing any window: handing a URL to the desktop, and wording the
 * limitation in Chinese or English.
 */
#include "platform/UnavailableFocusSource.h"

#include "support/text/L10n.h"

#include <QDesktopServices>

bool UnavailableFocusSource::openURL(const QUrl& url)
{
    // Opening an address needs no knowledge of windows.
    return QDesktopServices::openUrl(url);
}

QString UnavailableFocusSource::activeWindowHiddenText()
{
    return L10n::isChinese() ? QStringLiteral("无法获取当前窗口")
                             : QStringLiteral("Cannot see the active window on this desktop");
}
