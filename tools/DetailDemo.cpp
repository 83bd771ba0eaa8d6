// Shows the detail panel in a small window with a made-up day of use, for
// screenshots and for measuring what the open panel costs while tracking.
//
//   detail-demo [--rows N] [--long-name] [--dark] [--paused] [--hover]
//               [--seconds S] [--shot FILE]
//
// --seconds runs that long and prints the process CPU time used as a share of
// one core; --shot renders the window into FILE once it is laid out and exits.

#include "DemoApps.h"
#include "detail/AppRow.h"
#include "detail/OrbDetailView.h"
#include "store/DataStore.h"
#include "tracking/AppTracker.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QEnterEvent>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <ctime>

namespace {

// Fills a temporary database with one finished session per made-up application, makes one further
// application the frontmost, and opens the detail view on a tracker that works on both.
// FakeFocusSource takes the place of the desktop, so the windows really open on the machine do not
// show up in the picture. What happens after the window is shown is left to single-shot timers,
// which fire once the event loop runs. --shot returns from its own event loop before --seconds is
// looked at, so it wins when both are given.
const char* const names[] = {
    "Firefox",  "Terminal", "Text Editor", "Thunderbird", "Files",    "GIMP",
    "Inkscape", "Slack",    "Zoom",        "Calculator",  "Calendar", "Document Viewer",
    "Videos",   "Music",    "Maps",        "Weather",     "Clocks",   "Contacts",
};

// Counts the CPU time of all threads in the process since it began, so only the difference between
// two calls tells what a stretch of time cost.
double cpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOptions({{"rows", "applications used today", "n", "6"},
                       {"long-name", "give the current application a long name"},
                       {"dark", "dark palette"},
                       {"paused", "do not track"},
                       {"hover", "show the second row and the first button under the pointer"},
                       {"seconds", "run this long and report CPU", "s", "0"},
                       {"shot", "render into this PNG and exit", "file"}});
    parser.process(app);

    if (parser.isSet("dark")) {
        QPalette dark;
        dark.setColor(QPalette::Window, QColor(40, 40, 44));
        dark.setColor(QPalette::WindowText, QColor(235, 235, 235));
        dark.setColor(QPalette::Base, QColor(30, 30, 32));
        dark.setColor(QPalette::Text, QColor(235, 235, 235));
        QApplication::setPalette(dark);
    }

    // Declared before the store, so it is destroyed after it: the directory is removed only once
    // the store that uses the file is gone.
    QTemporaryDir dir;
    FakeFocusSource focus;
    DataStore store(dir.filePath(QStringLiteral("data.db")));
    // Text that is not a number becomes 0, which leaves the list with the current application
    // alone.
    const int rows = parser.value("rows").toInt();
    const TimePoint day = StoredTime::startOfDay(std::chrono::system_clock::now());
    for (int i = 0; i < rows; ++i) {
        // The 18 names repeat when more rows are asked for, and the index then tells them apart:
        // row 18 is "Firefox 18".
        const QString name =
            QString::fromUtf8(names[i % std::size(names)]) +
            (i >= int(std::size(names)) ? QStringLiteral(" %1").arg(i) : QString());
        const QString id = QStringLiteral("org.example.app%1").arg(i);
        DemoApps::install(focus, id, name, i * 47);
        // Every third application, starting with the first, also counts as running; the others are
        // merely installed.
        if (i % 3 == 0)
            DemoApps::launch(focus, id, name);
        // Lengths fall quickly at first, for a list with clear leaders: 9000 s for row 0, 4507 s
        // for row 1, 1535 s for row 5. Starts are just a minute apart, so the sessions overlap.
        AppSession session{std::nullopt, id,
                           name,         day + std::chrono::minutes(i),
                           std::nullopt, 9000.0 / (i + 1) + 7 * i};
        // The end is cut to whole seconds while the duration keeps its fraction: row 6 lasts
        // 1327.7 s but ends 1327 s after its start.
        session.endTime = session.startTime + std::chrono::seconds(int(session.duration));
        store.saveSession(session);
    }
    const QString currentName = parser.isSet("long-name")
                                    ? QStringLiteral("LibreOffice Writer — Quarterly Report Draft")
                                    : QStringLiteral("Terminal");
    DemoApps::install(focus, QStringLiteral("org.example.current"), currentName, 200);
    // Set before tracking starts, so the tracker finds an application in front from the beginning.
    // No session is saved for this one above, unlike the numbered rows.
    focus.frontmost = DemoApps::launch(focus, QStringLiteral("org.example.current"), currentName);

    AppTracker tracker(focus, store);
    if (!parser.isSet("paused"))
        tracker.startTracking();

    OrbDetailView view(tracker, store, focus);
    view.setWindowTitle(QStringLiteral("Chronvel detail"));
    view.show();

    if (parser.isSet("hover")) {
        // As if the pointer were over them, for pictures of the hover look.
        QTimer::singleShot(100, [&] {
            const QList<AppRow*> rows = view.findChildren<AppRow*>();
            QList<QWidget*> targets{view.findChild<QWidget*>(QStringLiteral("pauseButton"))};
            // With fewer than two rows in the view, just the button gets the hover look.
            if (rows.size() > 1)
                targets.append(rows.at(1));
            for (QWidget* target : targets) {
                QEnterEvent enter(QPointF(4, 4), QPointF(4, 4), QPointF(4, 4));
                // sendEvent delivers before it returns, which is why the event can live on the
                // stack.
                QApplication::sendEvent(target, &enter);
            }
        });
    }

    const QString shot = parser.value("shot");
    if (!shot.isEmpty()) {
        // Later than the 100 ms of the hover timer, so a picture taken with --hover shows the
        // hover look.
        QTimer::singleShot(300, [&] {
            view.grab().save(shot);
            QApplication::quit();
        });
        return QApplication::exec();
    }
    const double seconds = parser.value("seconds").toDouble();
    if (seconds > 0) {
        QElapsedTimer wall;
        double cpuStart = 0;
        // Measure after start-up has settled.
        QTimer::singleShot(2000, [&] {
            wall.start();
            cpuStart = cpuSeconds();
        });
        QTimer::singleShot(int(2000 + seconds * 1000), [&] {
            const double cpu = cpuSeconds() - cpuStart;
            const double elapsed = double(wall.elapsed()) / 1000.0;
            std::printf("wall %.1f s, cpu %.3f s, %.2f %% of one core, reloads every %d ms\n",
                        elapsed, cpu, 100.0 * cpu / elapsed, view.reloadInterval());
            QApplication::quit();
        });
    }
    return QApplication::exec();
}
