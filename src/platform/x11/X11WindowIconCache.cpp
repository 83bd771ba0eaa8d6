#include "platform/x11/X11WindowIconCache.h"

#include "platform/x11/X11WindowIconEngine.h"
#include "platform/x11/X11WindowReader.h"

X11WindowIconCache::X11WindowIconCache(X11WindowReader& reader)
    : m_reader(reader), m_source(std::make_shared<Source>(Source{this}))
{}

X11WindowIconCache::~X11WindowIconCache() = default;

QIcon X11WindowIconCache::icon(xcb_window_t window)
{
    const auto cached = m_icons.constFind(window);
    if (cached != m_icons.constEnd())
        return *cached;
    const QIcon icon(new X11WindowIconEngine(m_source, window));
    m_icons.insert(window, icon);
    return icon;
}

void X11WindowIconCache::forget(xcb_window_t window)
{
    m_icons.remove(window);
    m_read.removeOne(window);
}

QIcon X11WindowIconCache::read(xcb_window_t window)
{
    // An engine copied out of an icon we dropped may ask again: it gets the
    // pixels, and the window counts as read once.
    m_read.removeOne(window);
    m_read.append(window);
    while (m_read.size() > limit) {
        // Its pixels go once no view holds the icon; the next question for
        // the window reads the property again.
        m_icons.remove(m_read.takeFirst());
    }
    return m_reader.icon(window);
}
