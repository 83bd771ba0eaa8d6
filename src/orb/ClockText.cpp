/*
 * Lays out a text character by character and draws it as a row of cached pieces. The setters only
 * discard what is out of date; size(), offsetOf() and draw() fetch their pieces through glyph(),
 * which lays out a character on first use.
 */
#include "orb/ClockText.h"

#include <QPainter>
#include <QTransform>
#include <algorithm>

ClockText::ClockText(const QFont& font)
{
    setFont(font);
}

void ClockText::setFont(const QFont& font)
{
    m_font = font;
    m_hasFont = true;
    m_glyphs.clear();
    m_sized = false;
}

void ClockText::setText(const QString& text)
{
    if (text == m_text)
        return;
    m_text = text;
    m_sized = false;
}

QSizeF ClockText::size()
{
    if (m_sized)
        return m_size;
    qreal width = 0;
    qreal height = 0;
    for (const QChar c : std::as_const(m_text)) {
        const QSizeF size = glyph(c).size();
        width += size.width();
        height = std::max(height, size.height());
    }
    m_size = QSizeF(width, height);
    m_sized = true;
    return m_size;
}

qreal ClockText::offsetOf(qsizetype index)
{
    qreal offset = 0;
    // An index past the end gives the full width; with characters 10 wide, index 2 of "12:34"
    // gives 20.
    for (qsizetype i = 0; i < std::min(index, m_text.size()); ++i)
        offset += glyph(m_text[i]).size().width();
    return offset;
}

void ClockText::draw(QPainter& painter, const QPointF& topLeft)
{
    // The pieces were prepared with this font; under another one QStaticText would lay them out
    // again.
    painter.setFont(m_font);
    QPointF at = topLeft;
    for (const QChar c : std::as_const(m_text)) {
        const QStaticText& text = glyph(c);
        painter.drawStaticText(at, text);
        at.rx() += text.size().width();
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
    // The reference points into the hash, so it holds only until the next insertion.
    return *found;
}
