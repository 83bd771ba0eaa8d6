#pragma once

#include <QObject>
#include <QVariantAnimation>

class QWidget;

// Whether the pointer is over a widget, and the eased progress between rest
// (0) and hovered (1) that the widget paints with. It follows the widget's
// enter and leave events itself and settles at rest when the widget is hidden
// (a hidden widget cannot be under the pointer). Each change repaints the
// widget; nothing runs while the progress is settled.
class HoverAnimation final : public QObject {
    Q_OBJECT
public:
    HoverAnimation(int durationMs, QWidget* widget);

    bool isHovering() const { return m_hovering; }
    qreal progress() const { return m_progress; }

    // Animates towards the new state from wherever the progress is now.
    void setHovering(bool hovering);
    // Jumps to the state without animating (the widget was hidden).
    void reset(bool hovering = false);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_widget;
    QVariantAnimation m_animation;
    bool m_hovering = false;
    qreal m_progress = 0;
};
