// The Wayland focus source as the program runs it: prints the monotonic time
// (ns) and id of every applicationActivated, for bench/measure/wayland-activation.sh.
#include "platform/wayland/WlrFocusSource.h"

#include <QCoreApplication>
#include <chrono>
#include <cstdio>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    WlrFocusSource focus;
    if (!focus.isFollowingFocus())
        return 1;
    QObject::connect(
        &focus, &FocusSource::applicationActivated, [](const RunningApplication& application) {
            const auto now = std::chrono::steady_clock::now().time_since_epoch();
            std::printf("%lld %s\n", static_cast<long long>(std::chrono::nanoseconds(now).count()),
                        qPrintable(application.bundleID.value_or(QString())));
            std::fflush(stdout);
        });
    return app.exec();
}
