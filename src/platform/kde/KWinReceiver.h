#pragma once

#include <QObject>
#include <QString>

// The object our KWin script calls on the session bus. It only turns the
// calls into signals; KdeFocusSource decides what they mean. Anything on the
// user's bus may call it, which gives no more than the user's own KWin could.
class KWinReceiver final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "io.chronvel.KWinReports")
public:
    static constexpr const char* path = "/io/chronvel/KWinReports";
    static constexpr const char* interface = "io.chronvel.KWinReports";

    using QObject::QObject;

public slots:
    // A window became active. Every value comes as text: KWin's script engine
    // passes numbers as doubles, which would not match an integer argument.
    Q_SCRIPTABLE void activated(const QString& resourceClass, const QString& desktopFileName,
                                const QString& pid);
    // No window is active any more.
    Q_SCRIPTABLE void nothingActive();

signals:
    void windowActivated(const QString& resourceClass, const QString& desktopFileName, qint64 pid);
    void noWindowActive();
};
