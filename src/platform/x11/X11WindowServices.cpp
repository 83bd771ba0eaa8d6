#include "platform/x11/X11WindowServices.h"

#include "platform/x11/X11Connection.h"

#include <QGuiApplication>
#include <QRegion>
#include <QWindow>
#include <vector>

namespace {

// The X window behind a window of Qt's xcb backend, after what Qt asked of
// the server for it has been sent: Qt talks to the server on its own
// connection, and a request of ours must not overtake it.
xcb_window_t sentWindow(QWindow* window)
{
    if (!window || QGuiApplication::platformName() != QLatin1String("xcb"))
        return XCB_WINDOW_NONE;
    const auto id = xcb_window_t(window->winId());
    if (auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>())
        xcb_flush(x11->connection());
    return id;
}

} // namespace

X11WindowServices::X11WindowServices(X11Connection& connection) : m_hints(connection) {}

X11WindowServices::X11WindowServices(const QByteArray& displayName)
    : m_ownConnection(std::make_unique<X11Connection>(displayName)), m_hints(*m_ownConnection)
{}

X11WindowServices::~X11WindowServices() = default;

void X11WindowServices::showOnAllDesktops(QWindow* window)
{
    if (const xcb_window_t id = sentWindow(window))
        m_hints.showOnAllDesktops(id);
}

void X11WindowServices::setInputRegion(QWindow* window, const QRegion& region)
{
    const xcb_window_t id = sentWindow(window);
    if (!id)
        return;
    // Qt works in device-independent pixels; the server in device pixels.
    const qreal dpr = window->devicePixelRatio();
    std::vector<xcb_rectangle_t> rectangles;
    for (const QRect& r : region) {
        const QRect d(
            QPoint(qRound(r.x() * dpr), qRound(r.y() * dpr)),
            QPoint(qRound((r.right() + 1) * dpr) - 1, qRound((r.bottom() + 1) * dpr) - 1));
        rectangles.push_back(
            {int16_t(d.x()), int16_t(d.y()), uint16_t(d.width()), uint16_t(d.height())});
    }
    m_hints.setInputShape(id, rectangles);
}

void X11WindowServices::keepFromFocus(QWindow* window)
{
    if (const xcb_window_t id = sentWindow(window))
        m_hints.refuseFocus(id);
}

void X11WindowServices::refuseCompositorShadow(QWindow* window)
{
    if (const xcb_window_t id = sentWindow(window))
        m_hints.refuseCompositorShadow(id);
}
