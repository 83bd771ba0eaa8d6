#pragma once

#include <QWidget>

// The 7 pt tracking light of the panel's header: green with a soft green glow
// while tracking, grey without a glow while paused. The widget leaves room
// around the dot for the glow; layouts account for that margin.
class StatusDot final : public QWidget {
    Q_OBJECT
    Q_PROPERTY(bool tracking READ isTracking)
public:
    static constexpr int diameter = 7;
    static constexpr int glowMargin = 4;

    explicit StatusDot(QWidget* parent = nullptr);

    bool isTracking() const { return m_tracking; }
    void setTracking(bool tracking);

    QColor dotColor() const;
    // Transparent while paused.
    QColor glowColor() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_tracking = false;
};
