#include "platform/presence/IdleInhibitors.h"

#include "platform/presence/LogindSource.h"
#include "platform/presence/ScreenSaverService.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <memory>

namespace {

// org.gnome.SessionManager's inhibit flag for idleness.
constexpr uint gnomeIdleFlag = 8;
// PowerDevil's RequiredPolicy::ChangeScreenSettings, what a screen saver
// inhibitor becomes on KDE.
constexpr uint kdeScreenSettings = 4;

struct Question {
    const char* service;
    const char* path;
    const char* interface;
    const char* method;
    std::optional<uint> argument;
};

const Question questions[] = {
    {"org.gnome.SessionManager", "/org/gnome/SessionManager", "org.gnome.SessionManager",
     "IsInhibited", gnomeIdleFlag},
    {"org.kde.Solid.PowerManagement.PolicyAgent", "/org/kde/Solid/PowerManagement/PolicyAgent",
     "org.kde.Solid.PowerManagement.PolicyAgent", "HasInhibition", kdeScreenSettings},
    {"org.freedesktop.PowerManagement", "/org/freedesktop/PowerManagement/Inhibit",
     "org.freedesktop.PowerManagement.Inhibit", "HasInhibit", std::nullopt},
};

// One answer for many questions: yes at the first yes, no once all said no.
struct Tally {
    IdleWatch::Answer answer;
    int open = 0;
    bool done = false;
    void say(bool inhibited)
    {
        --open;
        if (done || (!inhibited && open > 0))
            return;
        done = true;
        answer(inhibited);
    }
};

} // namespace

IdleInhibitors::IdleInhibitors(const QDBusConnection& sessionBus, LogindSource* logind,
                               const ScreenSaverService* own, QObject* parent)
    : QObject(parent), m_bus(sessionBus), m_logind(logind), m_own(own)
{}

void IdleInhibitors::query(IdleWatch::Answer answer)
{
    if (m_own && m_own->isInhibited()) {
        answer(true);
        return;
    }
    auto tally = std::make_shared<Tally>();
    tally->answer = std::move(answer);
    tally->open = 1 + (m_bus.isConnected() ? int(std::size(questions)) : 0);
    if (m_bus.isConnected()) {
        for (const Question& q : questions) {
            QDBusMessage call = QDBusMessage::createMethodCall(
                QString::fromLatin1(q.service), QString::fromLatin1(q.path),
                QString::fromLatin1(q.interface), QString::fromLatin1(q.method));
            // A desktop that is not running is not started by asking.
            call.setAutoStartService(false);
            if (q.argument)
                call << *q.argument;
            auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
            connect(watcher, &QDBusPendingCallWatcher::finished, this, [watcher, tally] {
                watcher->deleteLater();
                const QDBusMessage reply = watcher->reply();
                tally->say(reply.type() == QDBusMessage::ReplyMessage &&
                           !reply.arguments().isEmpty() && reply.arguments().constFirst().toBool());
            });
        }
    }
    if (m_logind)
        m_logind->queryIdleInhibited([tally](bool inhibited) { tally->say(inhibited); });
    else
        tally->say(false);
}
