#pragma once

#include "platform/XClients.h"
#include "platform/x11/X11FocusSource.h"

#include <QDir>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

// The desktop the focus source tests run on: the system's installed entries
// plus one of the user's own (a calculator entry, in a subdirectory, with a
// Chinese name and an icon file), and three programs placed along the top
// edge so that the bottom of the desktop stays bare for clicks.
class X11TestDesktop final {
public:
    static inline const QString calcEntryId = QStringLiteral("chronvel-test-calc");
    static inline const QString calcChineseName =
        QString::fromUtf8("\xe8\xae\xa1\xe7\xae\x97\xe5\x99\xa8");

    // Call from initTestCase(); false when something could not be set up.
    bool setUp()
    {
        if (!dataHome.isValid())
            return false;
        qputenv("XDG_DATA_HOME", dataHome.path().toLocal8Bit());
        qputenv("XDG_DATA_DIRS", "/usr/share");
        qputenv("LC_ALL", "C");
        qunsetenv("LANGUAGE");

        if (!QDir(dataHome.path()).mkpath(QStringLiteral("applications/chronvel-test")))
            return false;
        const QString iconPath = dataHome.filePath(QStringLiteral("calc.png"));
        QImage icon(16, 16, QImage::Format_ARGB32);
        icon.fill(Qt::red);
        QFile entry(calcEntryPath());
        if (!icon.save(iconPath) || !entry.open(QIODevice::WriteOnly))
            return false;
        entry.write("[Desktop Entry]\nType=Application\nName=Calculator, desk\nName[zh_CN]=" +
                    calcChineseName.toUtf8() + "\nExec=xcalc\nIcon=" + iconPath.toUtf8() +
                    "\nStartupWMClass=XCalc\n");
        entry.close();

        const auto geometry = [](const char* value) {
            return QStringList{QStringLiteral("-geometry"), QString::fromLatin1(value)};
        };
        term = clients.startWindow(QStringLiteral("xterm"), QStringLiteral("chronvelTerm"),
                                   geometry("40x10+0+0"));
        calc = clients.startWindow(QStringLiteral("xcalc"), QStringLiteral("chronvelCalc"),
                                   geometry("+400+0"));
        edit = clients.startWindow(QStringLiteral("xedit"), QStringLiteral("chronvelEdit"),
                                   geometry("300x200+700+0"));
        return term.id && calc.id && edit.id;
    }

    QString calcEntryPath() const
    {
        return dataHome.filePath(QStringLiteral("applications/chronvel-test/calc.desktop"));
    }

    // Activates the window and waits for the announcement it causes.
    static bool switchTo(unsigned long window, QSignalSpy& spy)
    {
        const qsizetype before = spy.count();
        return XClients::activate(window) && QTest::qWaitFor([&] { return spy.count() > before; });
    }

    // Activates the window and waits until its program is frontmost,
    // announced or not (it may have been frontmost already).
    static bool makeFront(const FocusSource& focus, const XClients::Window& window)
    {
        return XClients::activate(window.id) && QTest::qWaitFor([&] {
                   return focus.frontmostApplication().value_or(RunningApplication{}).pid ==
                          window.pid;
               });
    }

    static RunningApplication lastActivation(const QSignalSpy& spy)
    {
        return spy.last().at(0).value<RunningApplication>();
    }

    // Whether the icon draws something, not merely exists.
    static bool drawsSomething(const QIcon& icon)
    {
        const QImage image = icon.pixmap(32, 32).toImage().convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (qAlpha(image.pixel(x, y)) > 0)
                    return true;
            }
        }
        return false;
    }

    QTemporaryDir dataHome;
    XClients clients;
    XClients::Window term;
    XClients::Window calc;
    XClients::Window edit;
};
