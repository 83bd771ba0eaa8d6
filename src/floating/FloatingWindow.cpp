/*
 * Sets the flags that keep a window on top and unfocused. Call it before showing: setWindowFlags()
 * hides a visible widget.
 */
#include "floating/FloatingWindow.h"

#include <QWidget>

void FloatingWindow::configure(QWidget& window)
{
    window.setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                          Qt::WindowDoesNotAcceptFocus);
    window.setAttribute(Qt::WA_ShowWithoutActivating);
    window.setAttribute(Qt::WA_X11DoNotAcceptFocus);
    window.setFocusPolicy(Qt::NoFocus);
}
