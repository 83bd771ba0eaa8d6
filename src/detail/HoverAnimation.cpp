/*
 * Tracks the pointer over one widget through an event filter and turns each change of state into
 * an eased progress for painting. Enter and leave events go to setHovering(), which animates; a
 * hide event goes to reset(), which jumps. Each animation step stores the progress and asks the
 * widget to repaint.
 */
#include "detail/HoverAnimation.h"

#include "detail/DetailStyle.h"

#include <QEvent>
#include <QWidget>

HoverAnimation::HoverAnimation(int durationMs, QWidget* widget) : QObject(widget), m_widget(widget)
{
    m_animation.setDuration(durationMs);
    m_animation.setEasingCurve(DetailStyle::easeInOut());
    connect(&m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_progress = value.toReal();
        m_widget->update();
    });
    widget->installEventFilter(this);
}

bool HoverAnimation::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_widget) {
        switch (event->type()) {
        case QEvent::Enter:
            setHovering(true);
            break;
        case QEvent::Leave:
            setHovering(false);
            break;
        case QEvent::Hide:
            reset();
            break;
        default:
            break;
        }
    }
    // The event is only observed: the base class lets it through, so the widget still handles it.
    return QObject::eventFilter(watched, event);
}

void HoverAnimation::setHovering(bool hovering)
{
    if (hovering == m_hovering)
        return;
    m_hovering = hovering;
    // A reversal midway runs for the same duration from the current progress,
    // the way an interrupted ease-in-out animation picks up.
    m_animation.stop();
    // Leaving at progress 0.4 runs from 0.4 to 0, so the painted state does not jump.
    m_animation.setStartValue(m_progress);
    m_animation.setEndValue(hovering ? 1.0 : 0.0);
    m_animation.start();
}

void HoverAnimation::reset(bool hovering)
{
    m_animation.stop();
    m_hovering = hovering;
    m_progress = hovering ? 1.0 : 0.0;
    // Stopping the animation reports no value, so the repaint is asked for here.
    m_widget->update();
}
