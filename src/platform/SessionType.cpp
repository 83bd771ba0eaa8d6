/*
 * Classifies the session from environment variables alone. sessionTypeFrom() first asks
 * isWaylandSession(), and a session that shows no sign of Wayland returns X11 before a desktop
 * name is looked at. For the rest, desktopNames() gathers the announced names and namesOneOf()
 * tests them against one family after another, so the order of the tests decides when a session
 * matches several.
 */
#include "platform/SessionType.h"

#include <QStringList>

namespace {

// Desktop names as the session announces them, lower case. Several are
// lists ("ubuntu:GNOME", "KDE"), so every entry is looked at.
QStringList desktopNames(const QProcessEnvironment& environment)
{
    QStringList names;
    for (const char* key : {"XDG_CURRENT_DESKTOP", "XDG_SESSION_DESKTOP", "DESKTOP_SESSION"}) {
        // An unset variable reads as an empty string, which the split turns into no names at all.
        const QString value = environment.value(QString::fromLatin1(key)).toLower();
        for (const QString& name : value.split(QLatin1Char(':'), Qt::SkipEmptyParts))
            names << name.trimmed();
    }
    return names;
}

bool namesOneOf(const QStringList& names, std::initializer_list<const char*> wanted)
{
    for (const QString& name : names) {
        for (const char* candidate : wanted) {
            // Whole names are compared, and candidates must be lower case because the session's
            // names were lowered.
            if (name == QLatin1String(candidate))
                return true;
        }
    }
    return false;
}

} // namespace

bool isWaylandSession(const QProcessEnvironment& environment)
{
    // Either sign is enough: a set WAYLAND_DISPLAY wins even over XDG_SESSION_TYPE=x11.
    return environment.value(QStringLiteral("XDG_SESSION_TYPE")).toLower() ==
               QLatin1String("wayland") ||
           !environment.value(QStringLiteral("WAYLAND_DISPLAY")).isEmpty();
}

SessionType sessionTypeFrom(const QProcessEnvironment& environment)
{
    if (!isWaylandSession(environment))
        return SessionType::X11;

    const QStringList names = desktopNames(environment);
    // Checked before the others: Plasma sets KDE_FULL_SESSION and may be
    // listed as "KDE" or "plasma"; GNOME derivatives keep "GNOME" in the list.
    if (namesOneOf(names, {"kde", "plasma", "plasmawayland"}))
        return SessionType::Kde;
    // "ubuntu:GNOME" arrives as "ubuntu" and "gnome"; the second matches here.
    if (namesOneOf(names, {"gnome", "gnome-wayland", "gnome-classic"}))
        return SessionType::Gnome;
    if (namesOneOf(names, {"sway", "hyprland", "labwc", "niri", "river", "wayfire", "wlroots",
                           "qtile", "dwl", "cage"}))
        return SessionType::Wlroots;
    // Reached only when no name matched; presence counts, even with an empty value.
    if (environment.contains(QStringLiteral("SWAYSOCK")) ||
        environment.contains(QStringLiteral("HYPRLAND_INSTANCE_SIGNATURE")) ||
        environment.contains(QStringLiteral("NIRI_SOCKET")))
        return SessionType::Wlroots;
    if (environment.value(QStringLiteral("KDE_FULL_SESSION")) == QLatin1String("true"))
        return SessionType::Kde;
    return SessionType::Unknown;
}

const char* sessionTypeName(SessionType type)
{
    switch (type) {
    case SessionType::X11:
        return "X11";
    case SessionType::Wlroots:
        return "wlroots";
    case SessionType::Kde:
        return "KDE Plasma";
    case SessionType::Gnome:
        return "GNOME";
    case SessionType::Unknown:
        break;
    }
    return "unknown Wayland compositor";
}
