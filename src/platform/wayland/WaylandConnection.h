#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QSocketNotifier>
#include <chrono>
#include <cstdint>
#include <memory>

struct wl_display;
struct wl_registry;
struct wl_interface;

// A connection of our own to the Wayland compositor, apart from the toolkit's
// (the user interface stays on XWayland). It wakes only when the compositor
// has sent something: a notifier on the socket reads the events, dispatches
// them to the listeners, and then reports the end of the batch, so that state
// sent in pieces is judged whole. When the connection breaks the notifier is
// switched off for good.
class WaylandConnection final : public QObject {
    Q_OBJECT
public:
    using Clock = std::chrono::steady_clock;

    struct Global {
        uint32_t name = 0;
        QByteArray interface;
        uint32_t version = 0;
    };

    // An empty name means $WAYLAND_DISPLAY (or "wayland-0"); a path is taken
    // as it is, a bare name under $XDG_RUNTIME_DIR.
    explicit WaylandConnection(const QByteArray& socketName = {}, QObject* parent = nullptr);
    ~WaylandConnection() override;

    bool isConnected() const { return m_display != nullptr && !m_lost; }
    bool isListening() const { return m_notifier && m_notifier->isEnabled(); }
    wl_display* display() const { return m_display; }

    // The globals the compositor announced by the end of the constructor.
    const QList<Global>& globals() const { return m_globals; }
    bool offers(const char* interface) const;
    // Binds the named global at the lower of maxVersion and the offered
    // version; null when it is not offered. The version bound is returned
    // through boundVersion when given.
    void* bind(const wl_interface* interface, uint32_t maxVersion,
               uint32_t* boundVersion = nullptr);

    // Sends what is queued and waits until the compositor answered all of it,
    // dispatching meanwhile. For setting up only: it blocks.
    bool roundtrip();
    // Sends queued requests without waiting.
    void flush();

    // When the batch being dispatched was found on the socket: the nearest we
    // get to the compositor's own time, as these protocols carry no stamps.
    Clock::time_point batchArrival() const { return m_arrival; }

signals:
    // After every batch of events.
    void eventsProcessed();
    // Once, when the connection to the compositor broke.
    void connectionLost();

private:
    static void onGlobal(void* data, wl_registry* registry, uint32_t name, const char* interface,
                         uint32_t version);
    static void onGlobalRemove(void* data, wl_registry* registry, uint32_t name);
    void readEvents();
    void lose();

    wl_display* m_display = nullptr;
    wl_registry* m_registry = nullptr;
    QList<Global> m_globals;
    std::unique_ptr<QSocketNotifier> m_notifier;
    Clock::time_point m_arrival = Clock::now();
    bool m_lost = false;
};
