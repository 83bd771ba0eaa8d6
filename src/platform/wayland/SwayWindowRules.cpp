/*
 * Speaks sway's IPC protocol to give our windows rules that Wayland itself has no request for.
 * prepare must run before a window is shown: it sends the focus rule, makes sure there is a title
 * and remembers the position under it. mapped later finds that position by title and sends the
 * placement. Each command opens its own socket connection and blocks until sway has replied.
 */
#include "platform/wayland/SwayWindowRules.h"

#include "platform/wayland/WaylandLog.h"

#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QWindow>
#include <cstdint>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

constexpr char magic[] = {'i', '3', '-', 'i', 'p', 'c'};
constexpr std::uint32_t runCommand = 0;
// Six bytes of magic, then length and type of four bytes each: 14 in all, for requests and replies
// alike.
constexpr std::size_t headerSize = sizeof(magic) + 2 * sizeof(std::uint32_t);

bool writeAll(int fd, const char* data, std::size_t size)
{
    // A stream socket may take only part of the data, so the rest is offered again until nothing
    // is left.
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written <= 0)
            return false;
        data += written;
        size -= std::size_t(written);
    }
    return true;
}

bool readAll(int fd, char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t got = ::read(fd, data, size);
        // Zero means that the other side closed the connection before the full size came, which is
        // as much a failure as an error.
        if (got <= 0)
            return false;
        data += got;
        size -= std::size_t(got);
    }
    return true;
}

// Runs one command on the sway behind socketPath, as swaymsg would; whether
// sway accepted it all. Waits for the answer, which a local sway gives at
// once.
bool runSwayCommand(const QByteArray& socketPath, const QByteArray& command)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // A path that fills sun_path completely is refused too, as the last byte must remain the
    // terminating zero that the initializer put there.
    if (socketPath.isEmpty() || std::size_t(socketPath.size()) >= sizeof(address.sun_path))
        return false;
    std::memcpy(address.sun_path, socketPath.constData(), std::size_t(socketPath.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    QByteArray message(magic, sizeof(magic));
    // Both numbers go out in the machine's own byte order, as the protocol wants. The length
    // counts the command alone, without the header.
    const std::uint32_t header[] = {std::uint32_t(command.size()), runCommand};
    message.append(reinterpret_cast<const char*>(header), sizeof(header));
    message.append(command);
    char reply[headerSize];
    QByteArray body;
    // The steps stop at the first failure, and the descriptor is closed on a single path below
    // whatever the outcome.
    bool ok = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0 &&
              writeAll(fd, message.constData(), std::size_t(message.size())) &&
              readAll(fd, reply, headerSize);
    if (ok) {
        std::uint32_t length = 0;
        // Copied instead of cast, because offset 6 in a char buffer is not aligned for a 32-bit
        // number.
        std::memcpy(&length, reply + sizeof(magic), sizeof(length));
        body.resize(qsizetype(length));
        ok = readAll(fd, body.data(), length);
    }
    ::close(fd);
    if (!ok)
        return false;
    // One result per command in the list.
    for (const QJsonValue& result : QJsonDocument::fromJson(body).array()) {
        if (!result.toObject().value(QStringLiteral("success")).toBool()) {
            qCDebug(chronvelWayland, "sway refused \"%s\": %s", command.constData(),
                    qPrintable(result.toObject().value(QStringLiteral("error")).toString()));
            return false;
        }
    }
    return true;
}

// The criteria are regular expressions, where a bare dot would match any character: "org.foo" is
// sent as "org\.foo".
QString escaped(QString text)
{
    return text.replace(u'.', QLatin1String("\\."));
}

// sway's criteria for our windows: the app_id Qt gives them, and a title.
QByteArray criteria(const QString& title = {})
{
    // Anchored at both ends, so that an id or title that merely contains ours does not match.
    QString out =
        QStringLiteral("[app_id=\"^%1$\"").arg(escaped(QGuiApplication::desktopFileName()));
    if (!title.isEmpty())
        out += QStringLiteral(" title=\"^%1$\"").arg(escaped(title));
    return (out + u']').toUtf8();
}

} // namespace

QByteArray SwayWindowRules::socketForOurWindows()
{
    // Under XWayland the platform name is "xcb", and the result is empty even if sway runs.
    if (QGuiApplication::platformName() != QLatin1String("wayland"))
        return {};
    return qgetenv("SWAYSOCK");
}

void SwayWindowRules::prepare(QWindow* window)
{
    // The rule covers all our windows by app_id, so one success is enough; after a failure the
    // next window tries again.
    if (!m_noFocusSent)
        m_noFocusSent = runSwayCommand(m_socket, "no_focus " + criteria());
    // The window's address in hexadecimal sets it apart from our other living windows. A title set
    // by the program is kept and becomes the key, so it must not change before mapped has seen it.
    if (window->title().isEmpty())
        window->setTitle(QStringLiteral("chronvel-%1").arg(quintptr(window), 0, 16));
    // Once shown, a native window's position reads 0,0: where the program
    // placed it is known only now.
    m_places.insert(window->title(), window->position());
}

void SwayWindowRules::mapped(const QList<QString>& titles)
{
    for (const QString& title : titles) {
        const auto place = m_places.constFind(title);
        // Titles known from the previous call are skipped, so a window the user has moved since is
        // not pulled back. A title that prepare never saw has no place to go to.
        if (m_mapped.contains(title) || place == m_places.constEnd())
            continue;
        // In the layout's coordinates: one logical pixel each, as Qt's.
        runSwayCommand(m_socket,
                       criteria(title) + QStringLiteral(" floating enable, sticky enable, move "
                                                        "absolute position %1 %2")
                                             .arg(place->x())
                                             .arg(place->y())
                                             .toUtf8());
    }
    // Replaced, not added to: a window that went away drops out and is placed again when it
    // returns.
    m_mapped = titles;
}
