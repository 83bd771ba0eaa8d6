/*
 * Owns one client connection to the compositor and runs it from Qt's event loop. The constructor
 * connects and collects the offered globals in one roundtrip, which offers and bind then search.
 * From there on a socket notifier drives readEvents, which dispatches to the listeners and then
 * emits eventsProcessed once for the batch. Any failure ends in lose, after which the object stays
 * but no longer reads.
 */
#include "platform/wayland/WaylandConnection.h"

#include "platform/wayland/WaylandLog.h"

#include <QDebug>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <wayland-client.h>

WaylandConnection::WaylandConnection(const QByteArray& socketName, QObject* parent)
    : QObject(parent)
{
    m_display = wl_display_connect(socketName.isEmpty() ? nullptr : socketName.constData());
    if (!m_display) {
        qCDebug(chronvelWayland, "Wayland: cannot connect to the compositor (%s)",
                socketName.isEmpty() ? "WAYLAND_DISPLAY" : socketName.constData());
        return;
    }
    // Static because libwayland keeps the pointer instead of a copy of the listener.
    static const wl_registry_listener listener = {&WaylandConnection::onGlobal,
                                                  &WaylandConnection::onGlobalRemove};
    m_registry = wl_display_get_registry(m_display);
    wl_registry_add_listener(m_registry, &listener, this);
    // The registry announces its globals during this wait, so bind can be used as soon as the
    // constructor returns.
    if (!roundtrip())
        return;

    m_notifier =
        std::make_unique<QSocketNotifier>(wl_display_get_fd(m_display), QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &WaylandConnection::readEvents);
}

WaylandConnection::~WaylandConnection()
{
    // The notifier goes first, as disconnecting closes the descriptor it watches; the registry has
    // to go while its display still exists.
    m_notifier.reset();
    if (m_registry)
        wl_registry_destroy(m_registry);
    if (m_display)
        wl_display_disconnect(m_display);
}

bool WaylandConnection::offers(const char* interface) const
{
    for (const Global& global : m_globals) {
        if (global.interface == interface)
            return true;
    }
    return false;
}

void* WaylandConnection::bind(const wl_interface* interface, uint32_t maxVersion,
                              uint32_t* boundVersion)
{
    if (!isConnected())
        return nullptr;
    for (const Global& global : m_globals) {
        if (global.interface != interface->name)
            continue;
        // Neither side may be asked for more than it knows: with maxVersion 3 and a compositor
        // that offers 2, version 2 is bound. The caller learns it through boundVersion and must
        // not send newer requests.
        const uint32_t version = std::min(maxVersion, global.version);
        if (boundVersion)
            *boundVersion = version;
        return wl_registry_bind(m_registry, global.name, interface, version);
    }
    return nullptr;
}

bool WaylandConnection::roundtrip()
{
    if (!isConnected())
        return false;
    // Taken before dispatching, so events handled inside the roundtrip carry a time from its start
    // and not one left from an earlier batch.
    m_arrival = Clock::now();
    if (wl_display_roundtrip(m_display) < 0) {
        lose();
        return false;
    }
    return true;
}

void WaylandConnection::flush()
{
    // EAGAIN only says that the socket is full; the requests stay in the buffer for a later flush.
    if (isConnected() && wl_display_flush(m_display) < 0 && errno != EAGAIN)
        lose();
}

void WaylandConnection::onGlobal(void* data, wl_registry*, uint32_t name, const char* interface,
                                 uint32_t version)
{
    static_cast<WaylandConnection*>(data)->m_globals.append(
        Global{name, QByteArray(interface), version});
}

void WaylandConnection::onGlobalRemove(void* data, wl_registry*, uint32_t name)
{
    auto* self = static_cast<WaylandConnection*>(data);
    // Removal is announced by number alone, the same one that onGlobal stored.
    self->m_globals.removeIf([name](const Global& global) { return global.name == name; });
}

void WaylandConnection::readEvents()
{
    // The socket is readable, so read_events will not block. Anything that
    // was queued earlier (during a roundtrip) is dispatched first, because
    // prepare_read refuses while the queue holds events.
    m_arrival = Clock::now();
    while (wl_display_prepare_read(m_display) != 0) {
        if (wl_display_dispatch_pending(m_display) < 0)
            return lose();
    }
    // A successful prepare_read has to be ended by read_events, so nothing may return between the
    // two. Pending requests are sent before the read.
    wl_display_flush(m_display);
    if (wl_display_read_events(m_display) < 0 || wl_display_dispatch_pending(m_display) < 0)
        return lose();
    // Listeners may have sent requests in reply (a destroy after closed).
    flush();
    // The flush just above can itself have lost the connection.
    if (!m_lost)
        emit eventsProcessed();
}

void WaylandConnection::lose()
{
    // Several calls can fail on the same broken connection; the warning and the signal come once.
    if (m_lost)
        return;
    m_lost = true;
    // There is no notifier yet if the constructor's roundtrip failed. Left enabled, it would keep
    // firing, since a closed socket always counts as readable.
    if (m_notifier)
        m_notifier->setEnabled(false);
    qCWarning(chronvelWayland, "Wayland: the connection to the compositor broke (%s)",
              std::strerror(wl_display_get_error(m_display)));
    emit connectionLost();
}
