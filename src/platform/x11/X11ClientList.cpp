/*
 * Keeps the window list and what each listed window says about itself, so that repeated questions
 * cost no round trip. windows() reads the list again only after markChanged(), and then drops the
 * infos of windows that left. infos() asks the reader about all windows not yet cached in a single
 * call.
 */
#include "platform/x11/X11ClientList.h"

#include "platform/x11/X11Connection.h"

#include <QSet>

X11ClientList::X11ClientList(X11Connection& connection, X11WindowReader& reader,
                             xcb_atom_t clientListAtom)
    : m_connection(connection), m_reader(reader), m_clientListAtom(clientListAtom)
{}

QList<xcb_window_t> X11ClientList::windows()
{
    if (!m_changed)
        return m_windows;
    m_changed = false;
    // The length counts 32-bit units, so up to 65536 windows are read. A failed read also comes
    // back empty: every cached info is then dropped, and the list stays empty until the next
    // markChanged().
    const QList<uint32_t> list = m_connection.cardinalsProperty(
        m_connection.root(), m_clientListAtom, XCB_ATOM_WINDOW, 1 << 16);
    m_windows = QList<xcb_window_t>(list.begin(), list.end());

    const QSet<xcb_window_t> listed(m_windows.begin(), m_windows.end());
    for (auto it = m_infos.begin(); it != m_infos.end();) {
        if (listed.contains(it.key())) {
            ++it;
            continue;
        }
        // The callback runs while the iterator is in use, so it must not change m_infos, not even
        // through infos().
        if (onWindowGone)
            onWindowGone(it.key());
        it = m_infos.erase(it);
    }
    return m_windows;
}

QList<X11WindowInfo> X11ClientList::infos(const QList<xcb_window_t>& windows)
{
    QList<xcb_window_t> unknown;
    for (const xcb_window_t window : windows) {
        if (!m_infos.contains(window))
            unknown.append(window);
    }
    QHash<xcb_window_t, X11WindowInfo> uncached;
    if (!unknown.isEmpty()) {
        for (const X11WindowInfo& info : m_reader.inspect(unknown)) {
            // A window that is gone, or has not said anything yet, is asked
            // again next time.
            if (info.exists && (info.pid > 0 || !info.wmClass.isEmpty()))
                m_infos.insert(info.window, info);
            else
                uncached.insert(info.window, info);
        }
    }
    // One entry per requested window, in the order asked: {5, 9, 5} gives three. info() relies on
    // this when it takes the first.
    QList<X11WindowInfo> result;
    result.reserve(windows.size());
    for (const xcb_window_t window : windows) {
        const auto it = m_infos.constFind(window);
        result.append(it != m_infos.constEnd()
                          ? *it
                          : uncached.value(window, X11WindowInfo::unknown(window)));
    }
    return result;
}
