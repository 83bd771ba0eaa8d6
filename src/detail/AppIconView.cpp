/*
 * Shows one icon at a fixed size, rendering its rounded copy on the first paint that needs it and
 * reusing that copy afterwards.
 */
#include "detail/AppIconView.h"

#include "detail/AppIcon.h"

#include <QPainter>

AppIconView::AppIconView(int side, QWidget* parent) : QWidget(parent), m_side(side)
{
    setFixedSize(side, side);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void AppIconView::setIcon(const QIcon& icon)
{
    if (icon.cacheKey() == m_icon.cacheKey())
        return;
    m_icon = icon;
    // A null pixmap marks the copy as stale, so the next paint renders the new icon.
    m_pixmap = QPixmap();
    update();
}

void AppIconView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (m_icon.isNull()) {
        AppIcon::paintPlaceholder(painter, QRectF(0, 0, m_side, m_side), palette(), true);
        return;
    }
    const qreal dpr = devicePixelRatioF();
    // The ratio can change when the window moves to another screen.
    if (m_pixmap.isNull() || !qFuzzyCompare(m_pixmap.devicePixelRatio(), dpr))
        m_pixmap = AppIcon::rounded(m_icon, m_side, dpr);
    painter.drawPixmap(0, 0, m_pixmap);
}
