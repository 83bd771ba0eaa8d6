#pragma once

#include <QWidget>

class CloseButton;
class QLabel;
class StatusDot;
class TextLine;

// The panel's header: the tracking light, the program's name, the tracking
// status in words, and the close button; under them, when there is one, a
// notice of why the figures may be incomplete, in full, wrapped.
class DetailHeader final : public QWidget {
    Q_OBJECT
public:
    explicit DetailHeader(QWidget* parent = nullptr);

    // Sets the light and the status text, in the language of the moment.
    void setTracking(bool tracking);
    // While tracking, the user being away (asleep, locked, idle) greys the
    // light and says so; a pause outranks it, being the user's own choice.
    void setAway(bool away);
    // While tracking with nothing active (the desktop clicked, a window
    // that takes no focus) there is no session: the light is grey and the
    // status says so.
    void setNothingActive(bool nothingActive);
    // The desktop hides the active window: nothing can be tracked, whatever
    // the switch says, and that is the state shown (the notice says why).
    void setBlind(bool blind);
    // While sessions cannot be written, the light turns red, the status line
    // says "Not saving" and the notice gives the problem in full; an empty
    // problem gives them back.
    void setSavingProblem(const QString& problem);

    // Empty hides the notice (unless there is a saving problem to show).
    void setNotice(const QString& text);

    CloseButton* closeButton() const { return m_close; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    StatusDot* m_dot;
    TextLine* m_title;
    TextLine* m_status;
    CloseButton* m_close;
    QLabel* m_notice;
    void refresh();
    void fitNotice();
    void showNotice();

    bool m_tracking = false;
    bool m_away = false;
    bool m_nothingActive = false;
    bool m_blind = false;
    QString m_savingProblem;
    QString m_noticeText;
};
