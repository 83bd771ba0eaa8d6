// Which desktop this is, from the environment alone, and which platform
// plugin our windows get there.
#include "app/UiPlatform.h"
#include "platform/SessionType.h"

#include <QtTest>

// Test data columns are stored through Qt's meta-type system, which this makes SessionType known
// to. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(SessionType)

namespace {

// "NAME=value" entries; "NAME=" sets an empty value.
QProcessEnvironment environment(const QStringList& entries)
{
    // Starts empty instead of copying the process environment, so the desktop of whoever runs the
    // tests cannot change a row.
    QProcessEnvironment env;
    // "XDG_CURRENT_DESKTOP=ubuntu:GNOME" becomes that name with the value "ubuntu:GNOME".
    // "WAYLAND_DISPLAY=" still inserts the variable, which lets a row tell set-but-empty from not
    // set.
    for (const QString& entry : entries)
        env.insert(entry.section(QLatin1Char('='), 0, 0), entry.section(QLatin1Char('='), 1));
    return env;
}

} // namespace

class SessionChoiceTest final : public QObject {
    Q_OBJECT

private slots:
    void detectsTheSession_data();
    void detectsTheSession();
    void keepsOurWindowsOnXWayland_data();
    void keepsOurWindowsOnXWayland();
};

void SessionChoiceTest::detectsTheSession_data()
{
    QTest::addColumn<QStringList>("env");
    QTest::addColumn<SessionType>("expected");
    using S = SessionType;
    // The typed parameters turn each braced list into a QStringList and keep the streamed types
    // equal to the column types, which Qt Test insists on.
    const auto row = [](const char* name, QStringList env, SessionType type) {
        QTest::newRow(name) << env << type;
    };
    // X11 is the answer when nothing points to Wayland.
    row("nothing set", {}, S::X11);
    row("plain X11", {"DISPLAY=:0", "XDG_SESSION_TYPE=x11", "XDG_CURRENT_DESKTOP=XFCE"}, S::X11);
    // The desktop name alone never makes a session Wayland: the same KDE value gives Kde further
    // down, where the session type is wayland.
    row("KDE on X11 stays X11", {"DISPLAY=:0", "XDG_SESSION_TYPE=x11", "XDG_CURRENT_DESKTOP=KDE"},
        S::X11);
    row("GNOME on X11 stays X11",
        {"DISPLAY=:0", "XDG_SESSION_TYPE=x11", "XDG_CURRENT_DESKTOP=ubuntu:GNOME"}, S::X11);
    row("empty WAYLAND_DISPLAY is not Wayland", {"WAYLAND_DISPLAY=", "DISPLAY=:0"}, S::X11);
    // XDG_SESSION_TYPE is enough by itself; no WAYLAND_DISPLAY is set here.
    row("sway", {"XDG_SESSION_TYPE=wayland", "XDG_CURRENT_DESKTOP=sway"}, S::Wlroots);
    row("Hyprland by desktop name", {"WAYLAND_DISPLAY=wayland-1", "XDG_CURRENT_DESKTOP=Hyprland"},
        S::Wlroots);
    row("labwc, mixed case list",
        {"WAYLAND_DISPLAY=wayland-0", "XDG_CURRENT_DESKTOP=wlroots:LabWC"}, S::Wlroots);
    row("sway known by its socket only", {"WAYLAND_DISPLAY=wayland-1", "SWAYSOCK=/run/sway.sock"},
        S::Wlroots);
    row("Hyprland by its signature",
        {"WAYLAND_DISPLAY=wayland-1", "HYPRLAND_INSTANCE_SIGNATURE=abc"}, S::Wlroots);
    // DISPLAY is also set under Wayland when XWayland runs, so its presence must not turn the
    // answer into X11.
    row("Plasma 5", {"XDG_SESSION_TYPE=wayland", "XDG_CURRENT_DESKTOP=KDE", "DISPLAY=:1"}, S::Kde);
    row("Plasma by session desktop",
        {"WAYLAND_DISPLAY=wayland-0", "XDG_SESSION_DESKTOP=plasmawayland"}, S::Kde);
    row("Plasma by KDE_FULL_SESSION", {"WAYLAND_DISPLAY=wayland-0", "KDE_FULL_SESSION=true"},
        S::Kde);
    row("GNOME", {"XDG_SESSION_TYPE=wayland", "XDG_CURRENT_DESKTOP=GNOME"}, S::Gnome);
    row("Ubuntu's GNOME", {"WAYLAND_DISPLAY=wayland-0", "XDG_CURRENT_DESKTOP=ubuntu:GNOME"},
        S::Gnome);
    row("GNOME found in DESKTOP_SESSION", {"WAYLAND_DISPLAY=wayland-0", "DESKTOP_SESSION=gnome"},
        S::Gnome);
    // Unknown means Wayland with a compositor not recognised, not a failure to tell Wayland from
    // X11.
    row("type wayland, DISPLAY of XWayland, unknown desktop",
        {"XDG_SESSION_TYPE=wayland", "DISPLAY=:0", "XDG_CURRENT_DESKTOP=Weston"}, S::Unknown);
    row("WAYLAND_DISPLAY alone", {"WAYLAND_DISPLAY=wayland-0"}, S::Unknown);
}

void SessionChoiceTest::detectsTheSession()
{
    QFETCH(QStringList, env);
    QFETCH(SessionType, expected);
    QCOMPARE(sessionTypeFrom(environment(env)), expected);
    // Both functions must agree on every row. For "WAYLAND_DISPLAY alone" the type is Unknown, yet
    // isWaylandSession has to be true.
    QCOMPARE(isWaylandSession(environment(env)), expected != SessionType::X11);
}

void SessionChoiceTest::keepsOurWindowsOnXWayland_data()
{
    QTest::addColumn<QStringList>("env");
    QTest::addColumn<QString>("expected"); // empty: leave Qt's own choice
    QTest::newRow("X11") << QStringList{"DISPLAY=:0", "XDG_SESSION_TYPE=x11"} << QString();
    QTest::newRow("Wayland with XWayland")
        << QStringList{"WAYLAND_DISPLAY=wayland-0", "DISPLAY=:0"} << QStringLiteral("xcb");
    QTest::newRow("Wayland by session type with XWayland")
        << QStringList{"XDG_SESSION_TYPE=wayland", "DISPLAY=:1"} << QStringLiteral("xcb");
    // Without DISPLAY there is no X server to connect to, so xcb must not be picked.
    QTest::newRow("Wayland without XWayland")
        << QStringList{"WAYLAND_DISPLAY=wayland-0"} << QString();
    // This differs from the "Wayland with XWayland" row only in QT_QPA_PLATFORM, which shows that
    // the user's value is what stops the switch to xcb.
    QTest::newRow("the user chose a plugin")
        << QStringList{"WAYLAND_DISPLAY=wayland-0", "DISPLAY=:0", "QT_QPA_PLATFORM=wayland"}
        << QString();
    QTest::newRow("an empty choice is no choice")
        << QStringList{"WAYLAND_DISPLAY=wayland-0", "DISPLAY=:0", "QT_QPA_PLATFORM="}
        << QStringLiteral("xcb");
}

void SessionChoiceTest::keepsOurWindowsOnXWayland()
{
    QFETCH(QStringList, env);
    QFETCH(QString, expected);
    const std::optional<QByteArray> platform = uiPlatformFor(environment(env));
    // No answer is turned into an empty array, the form the expected column uses for "leave Qt's
    // own choice".
    QCOMPARE(platform.value_or(QByteArray()), expected.toLatin1());
}

// Only environments built in memory are examined, so the test needs no display and no GUI
// application object.
QTEST_GUILESS_MAIN(SessionChoiceTest)
#include "tst_session_choice.moc"
