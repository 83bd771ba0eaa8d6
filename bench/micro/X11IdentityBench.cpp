// What it costs to find out who a window belongs to, once the installed
// applications are indexed: the X requests (WM_CLASS, _NET_WM_PID, the
// X-Resource client PID) plus the desktop-entry match, name and icon. Runs
// on a display with some client windows (bench/measure/x11-activation.sh starts them).
#include "platform/desktop/DesktopEntryIndex.h"
#include "platform/x11/X11ApplicationResolver.h"
#include "platform/x11/X11Connection.h"
#include "platform/x11/X11WindowReader.h"

#include <QGuiApplication>
#include <benchmark/benchmark.h>

namespace {

QList<xcb_window_t> clientWindows(X11Connection& connection)
{
    const xcb_atom_t clientList = connection.internAtoms({"_NET_CLIENT_LIST"}).first();
    const QList<uint32_t> list =
        connection.cardinalsProperty(connection.root(), clientList, XCB_ATOM_WINDOW, 4096);
    return QList<xcb_window_t>(list.begin(), list.end());
}

// A window seen for the first time: every request goes to the server.
void BM_ResolveNewWindow(benchmark::State& state)
{
    X11Connection connection({});
    DesktopEntryIndex index;
    X11WindowReader reader(connection);
    X11ApplicationResolver resolver(index, reader);
    const QList<xcb_window_t> windows = clientWindows(connection);
    if (windows.isEmpty()) {
        state.SkipWithError("no client windows on this display");
        return;
    }
    qsizetype i = 0;
    for (auto _ : state) {
        const X11WindowInfo info = reader.inspect(windows.at(i++ % windows.size()));
        benchmark::DoNotOptimize(resolver.application(info));
    }
}
BENCHMARK(BM_ResolveNewWindow)->Unit(benchmark::kMicrosecond);

// The desktop-entry part alone.
void BM_MatchEntry(benchmark::State& state)
{
    DesktopEntryIndex index;
    for (auto _ : state)
        benchmark::DoNotOptimize(index.match(QStringLiteral("XTerm"), QStringLiteral("xterm"),
                                             QStringLiteral("/usr/bin/xterm")));
}
BENCHMARK(BM_MatchEntry);

// Indexing every installed entry, done once at start and after changes.
void BM_BuildIndex(benchmark::State& state)
{
    DesktopEntryIndex index;
    for (auto _ : state)
        index.refresh();
}
BENCHMARK(BM_BuildIndex)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char* argv[])
{
    QGuiApplication app(argc, argv); // icons need it
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
