/*
 * Opens a connection, reads properties with blocking round trips and delivers events in batches.
 * Both the socket notifier and noteRoundTrip() lead to drain(), which hands events to the handler,
 * emits eventsProcessed() and finally checks whether the connection broke. Handlers may make round
 * trips themselves; the events those read join the running drain.
 */
#include "platform/x11/X11Connection.h"

#include <cstdlib>

X11Connection::X11Connection(const QByteArray& displayName, QObject* parent) : QObject(parent)
{
    // xcb_connect returns a connection object even on failure, which is why the error is asked for
    // separately and the destructor disconnects in every case.
    m_connection =
        xcb_connect(displayName.isEmpty() ? nullptr : displayName.constData(), &m_screenNumber);
    if (xcb_connection_has_error(m_connection)) {
        m_lost = true;
        return;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(m_connection));
    for (int i = 0; i < m_screenNumber && screens.rem; ++i)
        xcb_screen_next(&screens);
    m_root = screens.data->root;

    m_notifier = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(m_connection),
                                                   QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &X11Connection::drain);
}

X11Connection::~X11Connection()
{
    // The notifier goes first, because disconnecting closes the descriptor it watches.
    m_notifier.reset();
    xcb_disconnect(m_connection);
}

bool X11Connection::isConnected() const
{
    return !m_lost && xcb_connection_has_error(m_connection) == 0;
}

QList<xcb_atom_t> X11Connection::internAtoms(const QList<QByteArray>& names)
{
    // All requests go out before the first reply is awaited. The result keeps the order and length
    // of names, so callers can index it by position.
    QList<xcb_intern_atom_cookie_t> cookies;
    for (const QByteArray& name : names)
        cookies << xcb_intern_atom(m_connection, 0, uint16_t(name.size()), name.constData());
    QList<xcb_atom_t> atoms;
    for (const xcb_intern_atom_cookie_t cookie : cookies) {
        const XcbReply<xcb_intern_atom_reply_t> reply(
            xcb_intern_atom_reply(m_connection, cookie, nullptr));
        atoms << (reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE));
    }
    noteRoundTrip();
    return atoms;
}

std::optional<xcb_window_t> X11Connection::windowProperty(xcb_window_t window, xcb_atom_t property)
{
    const QList<uint32_t> values = cardinalsProperty(window, property, XCB_ATOM_WINDOW, 1);
    if (values.isEmpty())
        return std::nullopt;
    return values.first();
}

QList<uint32_t> X11Connection::cardinalsProperty(xcb_window_t window, xcb_atom_t property,
                                                 xcb_atom_t type, uint32_t maxLength)
{
    QList<uint32_t> values;
    if (!isConnected())
        return values;
    const xcb_get_property_cookie_t cookie =
        xcb_get_property(m_connection, 0, window, property, type, 0, maxLength);
    // madeBefore() compares with this number: after read 120, an event with sequence 119 gives -1
    // and counts as earlier, while 120 gives 0 and does not.
    m_lastRead = cookie.sequence;
    const XcbReply<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(m_connection, cookie, nullptr));
    // A missing property or one of another type or format yields an empty list, just like a failed
    // request.
    if (reply && reply->format == 32 && reply->type == type) {
        const auto* data = static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
        // The length is in bytes: 12 bytes hold 3 values.
        const int count = xcb_get_property_value_length(reply.get()) / 4;
        values = QList<uint32_t>(data, data + count);
    }
    noteRoundTrip();
    return values;
}

void X11Connection::noteRoundTrip()
{
    if (m_draining || m_drainQueued || !isConnected())
        return;
    m_drainQueued = true;
    // Queued, so the handler never runs inside the call that is still waiting for its reply.
    QMetaObject::invokeMethod(this, &X11Connection::drain, Qt::QueuedConnection);
}

void X11Connection::drain()
{
    m_drainQueued = false;
    if (m_lost)
        return;
    m_draining = true;
    // xcb_poll_for_event reads the socket whenever its queue is empty. What
    // the batch's own round trips read meanwhile is taken before sleeping.
    XcbReply<xcb_generic_event_t> event(xcb_poll_for_event(m_connection));
    while (event) {
        do {
            if (m_handler)
                m_handler(*event);
            event.reset(xcb_poll_for_event(m_connection));
        } while (event);
        emit eventsProcessed();
        // This looks only at events already read and leaves the socket alone; what is still there
        // wakes the notifier.
        event.reset(xcb_poll_for_queued_event(m_connection));
    }
    m_draining = false;
    checkConnection();
}

void X11Connection::checkConnection()
{
    if (m_lost || xcb_connection_has_error(m_connection) == 0)
        return;
    // Set before the signal, so that slots already see isConnected() false and a second check
    // emits nothing. A broken socket can stay readable, hence the disabled notifier.
    m_lost = true;
    if (m_notifier)
        m_notifier->setEnabled(false);
    emit connectionLost();
}
