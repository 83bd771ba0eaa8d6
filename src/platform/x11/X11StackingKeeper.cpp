/*
 * Watches the children of the root window and raises the kept windows when a managed one may have
 * covered them. handleEvent() only records what happened, in m_covered and m_mapped; raise() acts
 * on it once the connection reports the batch as processed. Several restacks in one batch thus
 * cost one round of raising.
 */
#include "platform/x11/X11StackingKeeper.h"

#include <QGuiApplication>
#include <QWindow>

X11StackingKeeper::X11StackingKeeper(const QByteArray& displayName) : m_connection(displayName)
{
    if (!m_connection.isConnected())
        return;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(m_connection.xcb(), m_connection.root(), XCB_CW_EVENT_MASK, &mask);
    xcb_flush(m_connection.xcb());
    m_connection.setEventHandler([this](const xcb_generic_event_t& event) { handleEvent(event); });
    connect(&m_connection, &X11Connection::eventsProcessed, this, &X11StackingKeeper::raise);
}

X11StackingKeeper::~X11StackingKeeper() = default;

void X11StackingKeeper::keepOnTop(QWindow* window)
{
    // On another Qt platform winId() is not an X window id, so nothing is kept there.
    if (!window || !m_connection.isConnected() ||
        QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    const auto id = xcb_window_t(window->winId());
    // Qt made the window on its own connection: it must reach the server
    // before a request of ours names it.
    if (auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>())
        xcb_flush(x11->connection());
    // A window kept twice keeps its first place in the raising order.
    if (!m_windows.contains(id))
        m_windows.append(id);
}

void X11StackingKeeper::handleEvent(const xcb_generic_event_t& event)
{
    switch (event.response_type & 0x7f) {
    case XCB_CONFIGURE_NOTIFY: {
        const auto& e = reinterpret_cast<const xcb_configure_notify_event_t&>(event);
        // Raising our windows causes configure events too; skipping them here keeps raise() from
        // triggering itself.
        if (!e.override_redirect && !m_windows.contains(e.window))
            m_covered = true;
        break;
    }
    case XCB_MAP_NOTIFY: {
        const auto& e = reinterpret_cast<const xcb_map_notify_event_t&>(event);
        if (m_windows.contains(e.window))
            m_mapped.insert(e.window);
        else if (!e.override_redirect)
            m_covered = true;
        break;
    }
    case XCB_UNMAP_NOTIFY:
        // The window stays in m_windows, so it is raised again after its next map event.
        m_mapped.remove(reinterpret_cast<const xcb_unmap_notify_event_t&>(event).window);
        break;
    case XCB_DESTROY_NOTIFY: {
        const xcb_window_t window =
            reinterpret_cast<const xcb_destroy_notify_event_t&>(event).window;
        // The server may hand the id out again later, and a stranger's window must not be raised.
        m_windows.removeAll(window);
        m_mapped.remove(window);
        break;
    }
    default:
        break;
    }
}

void X11StackingKeeper::raise()
{
    if (!m_covered)
        return;
    m_covered = false;
    const uint32_t above = XCB_STACK_MODE_ABOVE;
    // Each raise goes above all siblings, so the window kept last ends on top: with A then B kept,
    // B covers A.
    for (const xcb_window_t window : m_windows) {
        if (!m_mapped.contains(window))
            continue;
        xcb_configure_window(m_connection.xcb(), window, XCB_CONFIG_WINDOW_STACK_MODE, &above);
    }
    xcb_flush(m_connection.xcb());
}
