/*
 * Opens a remote-desktop session with Mutter over D-Bus and sends key presses into it. The
 * constructor creates the session, keeps its object path and starts it; later keys go to that path
 * through sessionCall, which waits for the reply and keeps the error text of a failed call. Check
 * isReady before sending keys, because a failed CreateSession leaves the path empty.
 */
#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QTest>

// Key presses as a user makes them, through Mutter's remote-desktop virtual
// keyboard. The session belongs to our bus connection and ends with it.
class MutterKeyboard final {
public:
    // X keysyms, which is what NotifyKeyboardKeysym takes, not hardware key codes.
    static constexpr quint32 altL = 0xffe9;
    static constexpr quint32 tab = 0xff09;
    static constexpr quint32 shiftL = 0xffe1;

    explicit MutterKeyboard(QDBusConnection bus = QDBusConnection::sessionBus()) : m_bus(bus)
    {
        const QDBusMessage reply = m_bus.call(QDBusMessage::createMethodCall(
            service(), QStringLiteral("/org/gnome/Mutter/RemoteDesktop"),
            QStringLiteral("org.gnome.Mutter.RemoteDesktop"), QStringLiteral("CreateSession")));
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
            m_error = reply.errorMessage();
            return;
        }
        m_session = reply.arguments().constFirst().value<QDBusObjectPath>().path();
        m_started = sessionCall(QStringLiteral("Start"), {});
    }
    ~MutterKeyboard()
    {
        if (m_started)
            sessionCall(QStringLiteral("Stop"), {});
    }

    bool isReady() const { return m_started; }
    QString error() const { return m_error; }

    bool key(quint32 keysym, bool pressed)
    {
        return sessionCall(QStringLiteral("NotifyKeyboardKeysym"), {keysym, pressed});
    }
    // Alt+Tab, released at once: the Shell switches to the application used
    // before this one without showing its switcher.
    bool altTab()
    {
        bool ok = key(altL, true) && key(tab, true);
        QTest::qWait(30);
        // The call stands before ok so that both releases are sent even when a press failed; with
        // ok first, the && would skip them and could leave Alt held down.
        ok = key(tab, false) && ok;
        ok = key(altL, false) && ok;
        return ok;
    }

private:
    static QString service() { return QStringLiteral("org.gnome.Mutter.RemoteDesktop"); }
    bool sessionCall(const QString& method, const QVariantList& arguments)
    {
        QDBusMessage call = QDBusMessage::createMethodCall(
            service(), m_session, QStringLiteral("org.gnome.Mutter.RemoteDesktop.Session"), method);
        call.setArguments(arguments);
        const QDBusMessage reply = m_bus.call(call);
        if (reply.type() == QDBusMessage::ReplyMessage)
            return true;
        // Keeps the latest failure only; a later success does not clear it.
        m_error = reply.errorMessage();
        return false;
    }

    QDBusConnection m_bus;
    QString m_session;
    QString m_error;
    bool m_started = false;
};
