#include "platform/UnmanagedWindow.h"

#include <QGuiApplication>
#include <QWindow>

void UnmanagedWindow::apply(QWindow* window)
{
    // Qt sets override-redirect on a created but unmapped window at once.
    if (window && QGuiApplication::platformName() == QLatin1String("xcb"))
        window->setFlags(window->flags() | Qt::X11BypassWindowManagerHint);
}
