#pragma once

#include <QHash>
#include <QIcon>
#include <QList>
#include <memory>
#include <xcb/xcb.h>

class X11WindowReader;

// The windows' own icons (_NET_WM_ICON), handed out as icons that read the
// property only when something asks for their size or pixels. Listing the
// running applications then costs no icon at all; only the applications whose
// icon a view looks up are read. Of those, the last `limit` windows keep their
// icon here; an older one is read again if it is asked for again (a view that
// holds its icon keeps the pixels).
class X11WindowIconCache final {
public:
    static constexpr qsizetype limit = 32;

    explicit X11WindowIconCache(X11WindowReader& reader);
    ~X11WindowIconCache();
    X11WindowIconCache(const X11WindowIconCache&) = delete;
    X11WindowIconCache& operator=(const X11WindowIconCache&) = delete;

    // The same icon (same cache key) for a window until it is forgotten or
    // pushed out by newer ones, so that views can tell it has not changed.
    QIcon icon(xcb_window_t window);
    void forget(xcb_window_t window);

    // How many windows have an icon here, and how many of those were read.
    qsizetype size() const { return m_icons.size(); }
    qsizetype readCount() const { return m_read.size(); }

private:
    // What the icons reach back to; it goes with the cache, and an icon that
    // outlives it keeps what it read or stays null.
    struct Source {
        X11WindowIconCache* cache;
    };
    // The icons' engine: reads the window's icon on first use and keeps it.
    class Engine;

    QIcon read(xcb_window_t window);

    X11WindowReader& m_reader;
    std::shared_ptr<Source> m_source;
    QHash<xcb_window_t, QIcon> m_icons;
    QList<xcb_window_t> m_read; // oldest first
};
