// Who a window belongs to: the installed desktop entry, its localized name and
// icon, found again when entries change on disk.
#include "platform/X11TestDesktop.h"

#include <QtTest>

// The programs run through all tests on one shared desktop, while the locale and the entries on
// disk change around them.
class X11IdentityTest final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void xtermIsItsInstalledEntry();
    void userEntryGivesIdAndLocalizedName_data();
    void userEntryGivesIdAndLocalizedName();
    void newEntryIsSeenWithoutRestart();

private:
    X11TestDesktop m_desktop;
    std::unique_ptr<X11FocusSource> m_focus;
};

void X11IdentityTest::initTestCase()
{
    QVERIFY(m_desktop.setUp());
}

void X11IdentityTest::init()
{
    // Built before the test body sets a locale, so a row passes only if the source takes up the
    // locale later than at its construction.
    m_focus = std::make_unique<X11FocusSource>();
    QVERIFY(m_focus->isFollowingFocus());
}

void X11IdentityTest::cleanup()
{
    m_focus.reset();
    // The locale rows change both variables, and a row without a LANGUAGE does not set it, so a
    // value left behind would decide the next row's name.
    qputenv("LC_ALL", "C");
    qunsetenv("LANGUAGE");
}

void X11IdentityTest::xtermIsItsInstalledEntry()
{
    // Puts another program in front, so that going to the terminal is a change and gives an
    // activation.
    QVERIFY(X11TestDesktop::makeFront(*m_focus, m_desktop.calc));
    QSignalSpy spy(m_focus.get(), &FocusSource::applicationActivated);
    QVERIFY(X11TestDesktop::switchTo(m_desktop.term.id, spy));
    const RunningApplication xterm = X11TestDesktop::lastActivation(spy);
    QCOMPARE(xterm.bundleID, QStringLiteral("debian-xterm"));
    QCOMPARE(xterm.name, QStringLiteral("XTerm"));
    QCOMPARE(xterm.pid, m_desktop.term.pid);
    // Its icon is not checked here: Debian's entry names one that no icon
    // theme on a fresh machine has. Icons are checked on the calculator's
    // entry, whose icon file the test lays out itself.
    QCOMPARE(m_focus->applicationPath(QStringLiteral("debian-xterm")),
             QStringLiteral("/usr/share/applications/debian-xterm.desktop"));
}

void X11IdentityTest::userEntryGivesIdAndLocalizedName_data()
{
    QTest::addColumn<QByteArray>("locale");
    QTest::addColumn<QByteArray>("language");
    QTest::addColumn<QString>("name");

    const QString chinese = X11TestDesktop::calcChineseName;
    const QString plain = QStringLiteral("Calculator, desk");
    QTest::newRow("zh_CN") << QByteArray("zh_CN.UTF-8") << QByteArray() << chinese;
    // There is no translation for the modifier, so the name for zh_CN is taken.
    QTest::newRow("zh_CN with modifier")
        << QByteArray("zh_CN.UTF-8@stroke") << QByteArray() << chinese;
    // Expects the plain name because a translation for zh_CN does not serve another country; only
    // a bare zh would.
    QTest::newRow("zh_TW has no translation") << QByteArray("zh_TW.UTF-8") << QByteArray() << plain;
    QTest::newRow("C") << QByteArray("C") << QByteArray() << plain;
    // The first language in the list has no translation and means the plain name; the search must
    // not go on to zh_CN.
    QTest::newRow("LANGUAGE first")
        << QByteArray("zh_CN.UTF-8") << QByteArray("en_US:zh_CN") << plain;
    // Under the C locale messages are untranslated whatever LANGUAGE says, as in gettext.
    QTest::newRow("LANGUAGE ignored under C") << QByteArray("C") << QByteArray("zh_CN") << plain;
}

void X11IdentityTest::userEntryGivesIdAndLocalizedName()
{
    QFETCH(QByteArray, locale);
    QFETCH(QByteArray, language);
    QFETCH(QString, name);
    qputenv("LC_ALL", locale);
    if (!language.isEmpty())
        qputenv("LANGUAGE", language);

    QVERIFY(X11TestDesktop::makeFront(*m_focus, m_desktop.term));
    QSignalSpy spy(m_focus.get(), &FocusSource::applicationActivated);
    QVERIFY(X11TestDesktop::switchTo(m_desktop.calc.id, spy));
    QCOMPARE(X11TestDesktop::lastActivation(spy).bundleID, X11TestDesktop::calcEntryId);
    QCOMPARE(X11TestDesktop::lastActivation(spy).name, name);
    QVERIFY(X11TestDesktop::drawsSomething(X11TestDesktop::lastActivation(spy).icon));

    const std::optional<QString> path = m_focus->applicationPath(X11TestDesktop::calcEntryId);
    // The entry lies in a subdirectory, so its id has to lead back to a nested file. A mismatch or
    // a missing path returns here, so the dereference below needs no check of its own.
    QCOMPARE(path, m_desktop.dataHome.filePath(
                       QStringLiteral("applications/chronvel-test/calc.desktop")));
    QVERIFY(X11TestDesktop::drawsSomething(m_focus->iconForFile(*path)));
}

void X11IdentityTest::newEntryIsSeenWithoutRestart()
{
    // Finds the editor by process and gives its present id, or an empty string if it is not listed
    // or has none. Asking again each time lets the checks below poll it.
    const auto editID = [this] {
        for (const RunningApplication& app : m_focus->runningApplications()) {
            if (app.pid == m_desktop.edit.pid)
                return app.bundleID.value_or(QString());
        }
        return QString();
    };
    // The starting point: no entry claims the window, so its class serves as the id.
    QCOMPARE(editID(), QStringLiteral("Xedit"));
    QCOMPARE(m_focus->applicationPath(QStringLiteral("chronvel-edit")), std::nullopt);

    const QString path =
        m_desktop.dataHome.filePath(QStringLiteral("applications/chronvel-edit.desktop"));
    QFile entry(path);
    QVERIFY(entry.open(QIODevice::WriteOnly));
    // StartupWMClass is what ties this entry to the editor's window, whose class is Xedit.
    entry.write("[Desktop Entry]\nType=Application\nName=Editor\nExec=xedit\n"
                "StartupWMClass=Xedit\n");
    // The text may sit in the buffer until now; without closing, the source could find an empty
    // file.
    entry.close();
    // Neither the editor nor the source is started again: the id of a running program has to
    // change once the new file is noticed.
    QTRY_COMPARE(editID(), QStringLiteral("chronvel-edit"));
    QCOMPARE(m_focus->applicationPath(QStringLiteral("chronvel-edit")), path);

    // Checks the way back to the window class, and leaves the shared data directory as it was
    // found.
    QVERIFY(QFile::remove(path));
    QTRY_COMPARE(editID(), QStringLiteral("Xedit"));
}

QTEST_MAIN(X11IdentityTest)
#include "tst_x11_identity.moc"
