// The X11 focus source as the program runs it, reporting each activation with
// the server time stamp of the _NET_ACTIVE_WINDOW change behind it and the
// monotonic time (µs) at which the signal was emitted:
//   P <server ms> <monotonic µs> <bundle id>
// With --toolkit-only it makes no focus source: what the toolkit costs alone on
// the same display.
#include "MonotonicClock.h"
#include "platform/x11/X11FocusSource.h"

#include <QGuiApplication>
#include <cstdio>
#include <cstring>

int main(int argc, char* argv[])
{
    QGuiApplication app(argc, argv);
    if (argc > 1 && std::strcmp(argv[1], "--toolkit-only") == 0)
        return app.exec();
    X11FocusSource focus;
    QObject::connect(&focus, &FocusSource::applicationActivated, &focus,
                     [&focus](const RunningApplication& application) {
                         const long long now = monotonicMicros();
                         std::printf(
                             "P %u %lld %s\n", focus.lastActiveWindowChange(), now,
                             qPrintable(application.bundleID.value_or(QStringLiteral("-"))));
                         std::fflush(stdout);
                     });
    return app.exec();
}
