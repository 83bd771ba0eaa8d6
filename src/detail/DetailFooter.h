#pragma once

#include <QWidget>

class FooterButton;

// The row of actions at the foot of the panel: pause or resume, the
// dashboard, quit, split by two short separator lines on a faint band.
class DetailFooter final : public QWidget {
    Q_OBJECT
public:
    explicit DetailFooter(QWidget* parent = nullptr);

    // Sets the first button for the tracking state and builds every label in
    // the language of the moment.
    void setTracking(bool tracking);

    FooterButton* pauseButton() const { return m_pause; }
    FooterButton* dashboardButton() const { return m_dashboard; }
    FooterButton* quitButton() const { return m_quit; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    FooterButton* m_pause;
    FooterButton* m_dashboard;
    FooterButton* m_quit;
};
