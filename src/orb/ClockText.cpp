#include "orb/ClockText.h"

#include <QPainter>
#include <QTransform>
#include <algorithm>

ClockText::ClockText(const QFont& font) : m_font(font) {}

void ClockText::setText(const QString& text)
{
    if (text == m_text)
        return;
    m_text = text;
    qreal width = 0;
    qreal height = 0;
    for (const QChar c : text) {
        const QSizeF size = glyph(c).size();
        width += size.width();
        height = std::max(height, size.height());
    }
    m_size = QSizeF(width, height);
}

void ClockText::draw(QPainter& painter, const QPointF& topLeft) const
{
    painter.setFont(m_font);
    QPointF at = topLeft;
    for (const QChar c : m_text) {
        const auto found = m_glyphs.constFind(c.unicode());
        if (found == m_glyphs.constEnd())
            continue;
        painter.drawStaticText(at, *found);
        at.rx() += found->size().width();
    }
}

const QStaticText& ClockText::glyph(QChar c)
{
    auto found = m_glyphs.find(c.unicode());
    if (found == m_glyphs.end()) {
        QStaticText text{QString(c)};
        text.setTextFormat(Qt::PlainText);
        text.prepare(QTransform(), m_font);
        found = m_glyphs.insert(c.unicode(), text);
    }
    return *found;
}
