/*
 * Finds out which program each X window belongs to and reads the icons windows carry. The
 * constructor interns the atoms and checks whether the server can report client ids, which decides
 * what inspect() asks for. inspect() sends the requests for all windows before waiting for any
 * reply, then derives a processKey from the best identity found. icon() works separately, decoding
 * one window's icon property.
 */
#include "platform/x11/X11WindowReader.h"

#include "platform/x11/X11Connection.h"

#include <QFile>
#include <QImage>
#include <QPixmap>
#include <cstdlib>
#include <xcb/res.h>

namespace {

// Keys of the three kinds of identity never collide.
constexpr quint64 clientKeyTag = quint64(1) << 40;
// Window and client ids have 32 bits and stay below both tags, while a process id is used
// untagged. Process 4242 has key 4242, client 0x2400000 has 0x10002400000 and window 0x2400007 has
// 0x20002400007.
constexpr quint64 windowKeyTag = quint64(2) << 40;
// WM_CLASS is read whole up to this size (in 32-bit units: 64 KB); a longer
// one is cut there rather than taken for no class at all.
constexpr uint32_t wmClassLongs = 64 * 1024 / 4;

// Linux appends " (deleted)", ten characters, to the link when the running binary was removed or
// replaced, as in an upgrade. Cutting it off turns "/usr/bin/app (deleted)" back into the path the
// program was started from. A link that cannot be read gives an empty string.
QString executableOf(qint64 pid)
{
    QString target = QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid));
    if (target.endsWith(QLatin1String(" (deleted)")))
        target.chop(10);
    return target;
}

} // namespace

// The key comes from the window itself, so windows about which nothing is known are not taken for
// one program.
X11WindowInfo X11WindowInfo::unknown(xcb_window_t window)
{
    X11WindowInfo info;
    info.window = window;
    info.processKey = windowKeyTag | window;
    return info;
}

X11WindowReader::X11WindowReader(X11Connection& connection) : m_connection(connection)
{
    const QList<xcb_atom_t> atoms = m_connection.internAtoms({"_NET_WM_PID", "_NET_WM_ICON"});
    m_netWmPid = atoms.at(0);
    m_netWmIcon = atoms.at(1);
    if (!m_connection.isConnected())
        return;

    xcb_connection_t* c = m_connection.xcb();
    const xcb_query_extension_reply_t* res = xcb_get_extension_data(c, &xcb_res_id);
    if (res && res->present) {
        // Client ids came with version 1.2 of the extension.
        const XcbReply<xcb_res_query_version_reply_t> version(
            xcb_res_query_version_reply(c, xcb_res_query_version(c, 1, 2), nullptr));
        // Versions 1.2 and 2.0 pass, 1.1 does not; without a reply client ids stay unused.
        m_hasClientIds = version && (version->server_major > 1 ||
                                     (version->server_major == 1 && version->server_minor >= 2));
    }
    m_connection.noteRoundTrip();
}

// Returns one entry per window in the order given, also for windows that no longer exist. Waiting
// only after the last request makes a long list cost about one round trip instead of several per
// window.
QList<X11WindowInfo> X11WindowReader::inspect(const QList<xcb_window_t>& windows)
{
    QList<X11WindowInfo> infos;
    if (!m_connection.isConnected()) {
        for (const xcb_window_t window : windows)
            infos.append(X11WindowInfo::unknown(window));
        return infos;
    }
    xcb_connection_t* c = m_connection.xcb();
    struct Cookies {
        xcb_get_property_cookie_t wmClass;
        xcb_get_property_cookie_t pid;
        xcb_res_query_client_ids_cookie_t clientIds;
    };
    QList<Cookies> cookies;
    for (const xcb_window_t window : windows) {
        // The clientIds cookie stays zero without client id support; the second loop tests the
        // same flag and does not wait for it.
        Cookies cookie{};
        cookie.wmClass =
            xcb_get_property(c, 0, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, wmClassLongs);
        cookie.pid = xcb_get_property(c, 0, window, m_netWmPid, XCB_ATOM_CARDINAL, 0, 1);
        if (m_hasClientIds) {
            const xcb_res_client_id_spec_t wanted{window,
                                                  XCB_RES_CLIENT_ID_MASK_CLIENT_XID |
                                                      XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID};
            cookie.clientIds = xcb_res_query_client_ids(c, 1, &wanted);
        }
        cookies.append(cookie);
    }

    for (qsizetype i = 0; i < windows.size(); ++i) {
        X11WindowInfo info = X11WindowInfo::unknown(windows.at(i));
        quint64 clientBase = 0;
        if (const XcbReply<xcb_get_property_reply_t> reply(
                xcb_get_property_reply(c, cookies[i].wmClass, nullptr));
            reply) {
            // A window without WM_CLASS still gets a reply, only an empty one. A destroyed window
            // gives an error and no reply, so exists tells the two apart.
            info.exists = true;
            // "instance\0class\0"
            const QByteArray value(static_cast<const char*>(xcb_get_property_value(reply.get())),
                                   xcb_get_property_value_length(reply.get()));
            // "term\0Term\0" splits into "term", "Term" and an empty part; value() gives an empty
            // array where a part is missing.
            const QList<QByteArray> parts = value.split('\0');
            info.wmInstance = QString::fromLocal8Bit(parts.value(0));
            info.wmClass = QString::fromLocal8Bit(parts.value(1));
        }
        if (const XcbReply<xcb_get_property_reply_t> reply(
                xcb_get_property_reply(c, cookies[i].pid, nullptr));
            reply) {
            // An absent property or one of another type has no value here, so both checks must
            // pass before four bytes are read.
            if (reply->format == 32 && xcb_get_property_value_length(reply.get()) >= 4)
                info.pid = *static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
        }
        if (m_hasClientIds) {
            if (const XcbReply<xcb_res_query_client_ids_reply_t> reply(
                    xcb_res_query_client_ids_reply(c, cookies[i].clientIds, nullptr));
                reply) {
                xcb_res_client_id_value_iterator_t it =
                    xcb_res_query_client_ids_ids_iterator(reply.get());
                for (; it.rem; xcb_res_client_id_value_next(&it)) {
                    const auto& [id, length] = *it.data; // which id this is, and its length
                    if (id.mask & XCB_RES_CLIENT_ID_MASK_CLIENT_XID)
                        clientBase = id.client;
                    // This runs after _NET_WM_PID was read and replaces it: the client writes that
                    // property itself, while this id comes from the server.
                    if ((id.mask & XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID) &&
                        xcb_res_client_id_value_value_length(it.data) >= 1)
                        info.pid = *xcb_res_client_id_value_value(it.data); // the server knows best
                }
            }
        }
        if (info.pid > 0)
            info.executable = executableOf(info.pid);
        // A process id groups windows even across several connections of one process; the client
        // base groups those of one connection. With neither, the key from unknown() stays.
        if (info.pid > 0)
            info.processKey = quint64(info.pid);
        else if (clientBase != 0)
            info.processKey = clientKeyTag | clientBase;
        infos.append(info);
    }
    m_connection.noteRoundTrip();
    return infos;
}

QIcon X11WindowReader::icon(xcb_window_t window)
{
    // Width, height, then width * height ARGB pixels, for each size offered.
    const QList<uint32_t> data =
        m_connection.cardinalsProperty(window, m_netWmIcon, XCB_ATOM_CARDINAL, 1 << 20);
    QIcon icon;
    qsizetype at = 0;
    // A 16x16 image takes 2 + 256 entries, so at moves from 0 to 258, where the next size begins.
    while (at + 2 <= data.size()) {
        const uint32_t width = data.at(at);
        const uint32_t height = data.at(at + 1);
        at += 2;
        // A bad size leaves the start of the next image unknown, so reading ends here and the
        // images already added are kept. The cast makes the product 64-bit on 64-bit systems, and
        // 256 pixels with only 200 entries left also stop the loop.
        if (width == 0 || height == 0 || width > 1024 || height > 1024 ||
            qsizetype(width) * height > data.size() - at)
            break;
        QImage image(int(width), int(height), QImage::Format_ARGB32);
        for (uint32_t y = 0; y < height; ++y) {
            auto* line = reinterpret_cast<uint32_t*>(image.scanLine(int(y)));
            // Both sides hold a pixel as one 32-bit number with alpha on top and colours not
            // premultiplied, so no conversion is needed.
            for (uint32_t x = 0; x < width; ++x)
                line[x] = data.at(at++);
        }
        icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon;
}
