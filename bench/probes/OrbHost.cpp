// Hosts the orb the way the program does, for measuring what it costs:
//   orb-host [--paused] [--static]
// A real tracker (on a store in a temporary directory) tracks one made-up
// application with an icon. Whether a compositor runs is asked of the X
// server once at start; --static tells the orb there is none, so it tracks
// and shows its clock but draws no ring: the reference for what the ring
// costs.
#include "FakeFocusSource.h"
#include "orb/OrbWindowManager.h"
#include "store/DataStore.h"
#include "tracking/AppTracker.h"

#include <QApplication>
#include <QPainter>
#include <QTemporaryDir>
#include <xcb/xcb.h>

namespace {

bool compositorRuns()
{
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    if (!c)
        return false;
    const QByteArray name("_NET_WM_CM_S0");
    auto* atom = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, name.size(), name.data()), nullptr);
    if (!atom)
        return false;
    auto* owner = xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, atom->atom), nullptr);
    const bool owned = owner && owner->owner != XCB_NONE;
    free(owner);
    free(atom);
    return owned;
}

QIcon icon()
{
    QPixmap pixmap(64, 64);
    pixmap.fill(QColor("#3465a4"));
    QPainter p(&pixmap);
    p.setPen(QPen(Qt::white, 6));
    p.drawLine(12, 20, 52, 20);
    p.drawLine(12, 40, 40, 40);
    return QIcon(pixmap);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QTemporaryDir dir;
    DataStore store(dir.filePath("data.db"));
    FakeFocusSource focus;
    RunningApplication editor = FakeFocusSource::app("org.example.Editor", "Editor", 1);
    editor.icon = icon();
    focus.frontmost = editor;
    focus.running = {editor};
    focus.compositing = !app.arguments().contains("--static") && compositorRuns();
    AppTracker tracker(focus, store);
    OrbWindowManager manager(tracker, store, focus);
    manager.setup();
    if (!app.arguments().contains("--paused"))
        tracker.startTracking();
    return app.exec();
}
