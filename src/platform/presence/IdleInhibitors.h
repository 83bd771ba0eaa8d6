#pragma once

#include "platform/presence/IdleWatch.h"

#include <QDBusConnection>
#include <QObject>

class LogindSource;
class ScreenSaverService;

// Whether anything holds the user present while no input comes (a video
// playing). Players call org.freedesktop.ScreenSaver.Inhibit; who owns that
// name decides where the answer is:
// - nobody (a bare window manager): our own ScreenSaverService;
// - GNOME: gnome-settings-daemon's proxy turns it into an idle inhibitor of
//   org.gnome.SessionManager (IsInhibited with the idle flag);
// - KDE: the screen locker hands it to PowerDevil's policy agent
//   (HasInhibition of screen settings);
// - Xfce and others: org.freedesktop.PowerManagement.Inhibit's HasInhibit;
// and logind's "idle" block inhibitors of this user. Each is asked without
// starting anything; any yes is a yes.
class IdleInhibitors final : public QObject {
    Q_OBJECT
public:
    IdleInhibitors(const QDBusConnection& sessionBus, LogindSource* logind,
                   const ScreenSaverService* own, QObject* parent = nullptr);

    void query(IdleWatch::Answer answer);

private:
    QDBusConnection m_bus;
    LogindSource* m_logind;
    const ScreenSaverService* m_own;
};
