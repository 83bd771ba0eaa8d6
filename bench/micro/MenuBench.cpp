// One rebuild of the tray menu at a large history, five rows with icons.
#include "FakeFocusSource.h"
#include "HistoryGenerator.h"
#include "menubar/MenuBarController.h"
#include "store/DataStore.h"
#include "tracking/AppTracker.h"

#include <QApplication>
#include <QDir>
#include <QMenu>
#include <benchmark/benchmark.h>

namespace {

void buildMenu(benchmark::State& state)
{
    const QString dir =
        qEnvironmentVariable("CHRONVEL_BENCH_DIR", QDir::tempPath() + "/chronvel-bench");
    QDir().mkpath(dir);
    // The row count is part of the name, so each size keeps its own file. StoreBench builds the
    // same name, and the two programs can share a history.
    const QString path = QStringLiteral("%1/history-v2-%2.db").arg(dir).arg(state.range(0));
    HistoryGenerator::ensure(path, state.range(0));

    FakeFocusSource focus;
    // IDs App0 to App59 match those the generator writes with its default of 60 applications, so
    // each one in the history has an icon to find. Hues run from 0 to 354.
    for (int k = 0; k < 60; ++k) {
        QPixmap icon(128, 128);
        icon.fill(QColor::fromHsv(k * 6, 200, 200));
        const QString id = QStringLiteral("org.example.App%1").arg(k);
        focus.installedPaths.insert(id, "/apps/" + id + ".desktop");
        focus.fileIcons.insert("/apps/" + id + ".desktop", QIcon(icon));
    }
    DataStore store(path);
    AppTracker tracker(focus, store);
    MenuBarController controller(tracker, store, focus);
    // Opening the store and setting up the controller stay outside the timed loop.
    controller.setup();
    for (auto _ : state) {
        controller.buildMenu();
        benchmark::DoNotOptimize(controller.menu());
    }
    state.counters["items"] = double(controller.menu()->actions().size());
}
BENCHMARK(buildMenu)->Arg(10'000)->Arg(3'000'000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Set before the application object, which picks its platform plugin when constructed; no
    // display is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
