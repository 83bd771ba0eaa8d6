/*
 * Fills its whole rectangle with the separator colour and then any overlay; the constructors
 * differ in which dimension they fix.
 */
#include "detail/DividerLine.h"

#include "support/SemanticColors.h"

#include <QPainter>

DividerLine::DividerLine(QWidget* parent) : QWidget(parent)
{
    setFixedHeight(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

DividerLine::DividerLine(int length, QWidget* parent) : QWidget(parent)
{
    setFixedSize(1, length);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void DividerLine::setOverlay(const QColor& overlay)
{
    m_overlay = overlay;
    update();
}

void DividerLine::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), SemanticColors::separator(palette()));
    // The default overlay has alpha 0 and is skipped; a translucent one lets the separator show
    // through.
    if (m_overlay.alpha() > 0)
        painter.fillRect(rect(), m_overlay);
}
