#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QSocketNotifier>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <xcb/xcb.h>

// A reply or event from xcb, freed with free() as xcb asks.
struct XcbFree {
    void operator()(void* p) const { std::free(p); }
};
template <typename T> using XcbReply = std::unique_ptr<T, XcbFree>;

// A connection of our own to the X server, apart from the toolkit's. It wakes
// only when the server has sent something: a notifier on the connection's
// socket drains every queued event and hands each to the handler, then
// reports the end of the batch. When the connection breaks the notifier is
// switched off for good.
class X11Connection final : public QObject {
    Q_OBJECT
public:
    using EventHandler = std::function<void(const xcb_generic_event_t&)>;

    // An empty name means $DISPLAY.
    explicit X11Connection(const QByteArray& displayName, QObject* parent = nullptr);
    ~X11Connection() override;

    bool isConnected() const;
    // Whether the socket is still watched; false once the connection broke.
    bool isListening() const { return m_notifier && m_notifier->isEnabled(); }
    xcb_connection_t* xcb() const { return m_connection; }
    xcb_window_t root() const { return m_root; }
    int screenNumber() const { return m_screenNumber; }

    void setEventHandler(EventHandler handler) { m_handler = std::move(handler); }

    // Interned in one round trip; XCB_ATOM_NONE where that failed.
    QList<xcb_atom_t> internAtoms(const QList<QByteArray>& names);

    std::optional<xcb_window_t> windowProperty(xcb_window_t window, xcb_atom_t property);
    QList<uint32_t> cardinalsProperty(xcb_window_t window, xcb_atom_t property, xcb_atom_t type,
                                      uint32_t maxLength = 1024);
    // The sequence number of the last property read. An event the server
    // made before it handled that read carries a lower one, so the value read
    // already holds the change the event announces.
    unsigned int lastRead() const { return m_lastRead; }
    static bool madeBefore(const xcb_generic_event_t& event, unsigned int request)
    {
        return int(event.full_sequence - request) < 0;
    }

    // Call after waiting for a reply outside the event batch: xcb may have
    // read events from the socket meanwhile, which would otherwise wait for
    // the next unrelated wake.
    void noteRoundTrip();

signals:
    // After every batch of events.
    void eventsProcessed();
    // Once, when the connection to the server broke.
    void connectionLost();

private:
    void drain();
    void checkConnection();

    xcb_connection_t* m_connection = nullptr;
    xcb_window_t m_root = XCB_WINDOW_NONE;
    int m_screenNumber = 0;
    std::unique_ptr<QSocketNotifier> m_notifier;
    EventHandler m_handler;
    bool m_draining = false;
    bool m_drainQueued = false;
    bool m_lost = false;
    unsigned int m_lastRead = 0;
};
