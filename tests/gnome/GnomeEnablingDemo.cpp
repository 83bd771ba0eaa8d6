// Helps to show the enabling instructions for the documentation
// (tests/gnome/enabling-screenshot.sh runs it inside the GNOME fixture):
//   GnomeEnablingDemo limitation     prints what the focus source tells the user
//   GnomeEnablingDemo capture FILE   saves the Shell's screen as a PNG
// The Shell serves screenshots only to a few well-known names; on the
// fixture's private bus this program takes one of them for itself.
#include "platform/gnome/GnomeFocusSource.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDir>
#include <cstdio>

namespace {

int printLimitation()
{
    GnomeFocusSource focus;
    const QString text = focus.limitation();
    std::fputs(qPrintable(text.isEmpty() ? QStringLiteral("(no limitation)") : text), stdout);
    std::fputs("\n", stdout);
    return 0;
}

int capture(const QString& file)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.registerService(QStringLiteral("org.gnome.Screenshot"))) {
        std::fputs("cannot take the name org.gnome.Screenshot\n", stderr);
        return 1;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.gnome.Shell.Screenshot"), QStringLiteral("/org/gnome/Shell/Screenshot"),
        QStringLiteral("org.gnome.Shell.Screenshot"), QStringLiteral("Screenshot"));
    call << false << false << QDir(file).absolutePath();
    const QDBusMessage reply = bus.call(call, QDBus::Block, 20000);
    if (reply.type() != QDBusMessage::ReplyMessage || !reply.arguments().value(0).toBool()) {
        std::fprintf(stderr, "the Shell took no screenshot: %s\n",
                     qPrintable(reply.errorMessage()));
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.value(1) == QLatin1String("limitation"))
        return printLimitation();
    if (args.value(1) == QLatin1String("capture") && args.size() == 3)
        return capture(args.at(2));
    std::fputs("usage: GnomeEnablingDemo limitation | capture FILE\n", stderr);
    return 2;
}
