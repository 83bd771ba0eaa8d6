// Writes a usage history for the browser test and the screenshots through the
// real store, as the tracker would: a busy last five weeks, sparse weekdays
// for a year before, every day in the local time zone of the caller.
//   browser_history <file>
#include "store/DataStore.h"

#include <QDate>
#include <QDateTime>
#include <QTimeZone>
#include <array>
#include <chrono>
#include <cstdio>
#include <random>

using namespace std::chrono;

namespace {

struct App {
    const char* id;
    const char* name;
    int weight; // how often it comes to the front
};

// Bundle ids as the X11 backend finds them; one without a desktop entry.
constexpr std::array<App, 8> apps = {{
    {"org.gnome.Terminal", "Terminal", 30},
    {"firefox-esr", "Firefox ESR", 26},
    {"org.gnome.TextEditor", "Text Editor", 16},
    {"libreoffice-writer", "LibreOffice Writer", 10},
    {"thunderbird", "Thunderbird", 8},
    {"org.gnome.Nautilus", "Files", 6},
    {"org.gnome.Calculator", "Calculator", 3},
    {"Xephyr", "Xephyr", 1},
}};

const App& pick(std::mt19937& random)
{
    int total = 0;
    for (const App& app : apps)
        total += app.weight;
    int roll = int(random() % unsigned(total));
    for (const App& app : apps) {
        if (roll < app.weight)
            return app;
        roll -= app.weight;
    }
    return apps.front();
}

TimePoint localTime(QDate day, int secondsIntoDay)
{
    const QDateTime at(day, QTime(0, 0).addSecs(secondsIntoDay), QTimeZone::systemTimeZone());
    return TimePoint(milliseconds(at.toMSecsSinceEpoch()));
}

// One working day: sessions back to back from the morning, with short gaps.
int writeDay(DataStore& store, std::mt19937& random, QDate day, int sessions)
{
    int at = 8 * 3600 + int(random() % 3600);
    int written = 0;
    for (; written < sessions && at < 22 * 3600; ++written) {
        const App& app = pick(random);
        const double length = 30.0 + double(random() % 2400) + double(random() % 1000) / 1000.0;
        AppSession session{std::nullopt,       app.id,       app.name,
                           localTime(day, at), std::nullopt, length};
        session.endTime =
            session.startTime + duration_cast<system_clock::duration>(duration<double>(length));
        store.saveSession(session);
        at += int(length) + 5 + int(random() % 600);
    }
    return written;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fputs("usage: browser_history <file>\n", stderr);
        return 2;
    }
    DataStore store(QString::fromLocal8Bit(argv[1]));
    if (!store.isOpen()) {
        std::fprintf(stderr, "browser_history: cannot open %s\n", argv[1]);
        return 1;
    }
    std::mt19937 random(16);
    const QDate today = QDate::currentDate();
    int written = 0;
    for (QDate day = today.addDays(-400); day <= today; day = day.addDays(1)) {
        const bool recent = day.daysTo(today) < 35;
        const bool weekend = day.dayOfWeek() > 5;
        if (recent)
            written += writeDay(store, random, day, weekend ? 6 : 22);
        else if (!weekend)
            written += writeDay(store, random, day, 3 + int(random() % 4));
    }
    std::printf("%d sessions up to %s\n", written, qPrintable(today.toString(Qt::ISODate)));
    return 0;
}
