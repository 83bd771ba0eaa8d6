// Shows the orb on the current display, for looking at it and for taking
// screenshots:
//   orb-demo [--paused] [--no-icon] [--opaque] [--hover] [--detail] [--at X,Y]
// --opaque tells the orb there is no compositor. The tracked application is a
// made-up editor with a drawn icon; tracking starts as with the real program.
#include "FakeFocusSource.h"
#include "orb/FloatingOrbView.h"
#include "orb/OrbPanel.h"
#include "orb/OrbWindowManager.h"
#include "store/DataStore.h"
#include "tracking/AppTracker.h"

#include <QApplication>
#include <QPainter>
#include <QTemporaryDir>

namespace {

QIcon editorIcon()
{
    QPixmap pixmap(64, 64);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient fill(0, 0, 0, 64);
    fill.setColorAt(0, QColor("#4a7bd0"));
    fill.setColorAt(1, QColor("#1d3f86"));
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRect(0, 0, 64, 64);
    p.setPen(QPen(Qt::white, 5, Qt::SolidLine, Qt::RoundCap));
    for (int i = 0; i < 4; ++i)
        p.drawLine(14, 16 + i * 11, 50 - (i % 2) * 14, 16 + i * 11);
    return QIcon(pixmap);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    QTemporaryDir dir;
    DataStore store(dir.filePath("data.db"));
    FakeFocusSource focus;
    focus.compositing = !args.contains("--opaque");
    RunningApplication editor = FakeFocusSource::app("org.example.Editor", "Editor", 42);
    if (!args.contains("--no-icon"))
        editor.icon = editorIcon();
    focus.running = {editor};
    focus.frontmost = editor;

    AppTracker tracker(focus, store);
    OrbWindowManager manager(tracker, store, focus);
    manager.setup();
    if (!args.contains("--paused"))
        tracker.startTracking();
    const int at = args.indexOf("--at");
    if (at >= 0 && at + 1 < args.size()) {
        const QStringList xy = args[at + 1].split(',');
        manager.orbPanel()->move(xy.value(0).toInt(), xy.value(1).toInt());
    }
    if (args.contains("--hover"))
        manager.orbPanel()->view()->setHovered(true);
    if (args.contains("--detail"))
        manager.showDetail();
    return app.exec();
}
