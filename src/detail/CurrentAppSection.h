#pragma once

#include <QIcon>
#include <QWidget>

class AppIconView;
class TextLine;

// The application being tracked now: its icon, its name and the running time
// of its session.
class CurrentAppSection final : public QWidget {
    Q_OBJECT
public:
    explicit CurrentAppSection(QWidget* parent = nullptr);

    // An empty name shows a dash.
    void setApplication(const QString& name, const QIcon& icon);
    // Repaints only when the clock text changes.
    void setDuration(double seconds);

private:
    AppIconView* m_icon;
    TextLine* m_name;
    TextLine* m_clock;
};
