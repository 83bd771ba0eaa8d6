// What the index of installed applications keeps in memory: writes N made-up
// desktop entries (the shape bench/measure/lifecycle.sh installs, optionally
// with T translations of Name and of Comment each, as installed entries
// carry), builds the index over them as the program does (off the GUI thread),
// then reads the directories again with every file unchanged, and prints what
// the process holds more than before: the heap in use as malloc counts it
// (every arena) and the anonymous resident pages from smaps_rollup. The two
// should agree to within the allocator's slack; a heap figure far below the
// pages would mean memory the allocator holds but we do not use.
//   desktop-index-memory ENTRIES [TRANSLATIONS]
#include "platform/desktop/DesktopEntryIndex.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <malloc.h>

namespace {

struct Usage {
    qint64 heapInUse = 0;   // bytes handed out by malloc, small and mmapped blocks
    qint64 anonymousKb = 0; // resident anonymous pages
};

Usage usage()
{
    const struct mallinfo2 info = mallinfo2();
    Usage now;
    now.heapInUse = qint64(info.uordblks + info.hblkhd);
    QFile smaps(QStringLiteral("/proc/self/smaps_rollup"));
    if (smaps.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : smaps.readAll().split('\n')) {
            if (line.startsWith("Anonymous:"))
                now.anonymousKb = line.mid(10).trimmed().split(' ').first().toLongLong();
        }
    }
    return now;
}

void print(const char* what, const Usage& before, const Usage& after)
{
    std::printf("%-28s heap in use %+8.1f kB   anonymous RSS %+8lld kB\n", what,
                double(after.heapInUse - before.heapInUse) / 1024.0,
                after.anonymousKb - before.anonymousKb);
}

const char* const languages[] = {
    "af", "ar",       "ast", "be", "bg", "bn", "ca", "cs",    "da", "de",    "el",    "en_GB",
    "eo", "es",       "et",  "eu", "fa", "fi", "fr", "ga",    "gl", "he",    "hi",    "hr",
    "hu", "id",       "is",  "it", "ja", "ka", "kk", "ko",    "lt", "lv",    "ml",    "mr",
    "ms", "nb",       "nl",  "nn", "pa", "pl", "pt", "pt_BR", "ro", "ru",    "sk",    "sl",
    "sr", "sr@latin", "sv",  "ta", "te", "th", "tr", "uk",    "vi", "zh_CN", "zh_HK", "zh_TW"};

bool writeEntries(const QString& dir, int count, int translations)
{
    if (!QDir().mkpath(dir))
        return false;
    for (int i = 0; i < count; ++i) {
        QByteArray text = QStringLiteral("[Desktop Entry]\nType=Application\nName=Made-up %1\n"
                                         "Exec=made-up-%1 %U\nIcon=made-up-%1\n"
                                         "StartupWMClass=MadeUp%1\nCategories=Utility;\n")
                              .arg(i)
                              .toUtf8();
        for (int t = 0; t < translations; ++t) {
            const QByteArray lang(languages[t % std::size(languages)]);
            text += "Name[" + lang + "]=Made-up " + QByteArray::number(i) + " (" + lang + ")\n";
            text += "Comment[" + lang + "]=A program made up for measuring, " + lang + "\n";
        }
        QFile file(dir + QStringLiteral("/made-up-%1.desktop").arg(i));
        if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
            return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int count = args.size() > 1 ? args.at(1).toInt() : 5000;
    const int translations = args.size() > 2 ? args.at(2).toInt() : 0;

    QTemporaryDir root;
    const QString apps = root.filePath(QStringLiteral("data/applications"));
    if (!root.isValid() || !writeEntries(apps, count, translations)) {
        std::fprintf(stderr, "cannot write the entries under %s\n", qPrintable(root.path()));
        return 1;
    }
    qputenv("XDG_DATA_HOME", root.filePath(QStringLiteral("data")).toLocal8Bit());
    qputenv("XDG_DATA_DIRS", root.filePath(QStringLiteral("none")).toLocal8Bit());

    const Usage before = usage();
    DesktopEntryIndex index;
    // The first question waits for the first reading.
    const QString last = QStringLiteral("made-up-%1").arg(count - 1);
    const DesktopEntryIndex::Entry* found = count > 0 ? index.find(last) : nullptr;
    if (count > 0 && (!found || found->name(DesktopEntry::messagesLocale()) !=
                                    QStringLiteral("Made-up %1").arg(count - 1))) {
        std::fprintf(stderr, "the index does not hold %s\n", qPrintable(last));
        return 1;
    }
    const Usage built = usage();
    index.refresh();
    const Usage again = usage();
    if (count > 0 && !index.match(QStringLiteral("MadeUp0"), QString(), QString())) {
        std::fprintf(stderr, "the index read again does not match MadeUp0\n");
        return 1;
    }

    std::printf("%d entries, %d translations each\n", count, translations);
    print("index built", before, built);
    print("read again, nothing changed", before, again);
    return 0;
}
