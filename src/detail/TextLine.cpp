/*
 * Measures and paints a single line of text. The size hints and the elided text come from the same
 * font metrics and respect the contents margins, so layout and painting agree. Setters request a
 * new layout only where the size can change, and a repaint otherwise.
 */
#include "detail/TextLine.h"

#include <QPainter>
#include <cmath>

TextLine::TextLine(const QFont& font, SemanticColors::Role role, QWidget* parent)
    : QWidget(parent), m_role(role)
{
    setFont(font);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void TextLine::setElides(bool elides)
{
    m_elides = elides;
    // A fixed policy holds the line at its hinted width; a preferred one lets a layout shrink it,
    // down to what minimumSizeHint() allows.
    setSizePolicy(elides ? QSizePolicy::Preferred : QSizePolicy::Fixed, QSizePolicy::Fixed);
    updateGeometry();
}

void TextLine::setText(const QString& text)
{
    if (text == m_text)
        return;
    // Compared before the old text is replaced. In a monospaced font a change from 12:01 to 12:02
    // keeps the width, so a ticking time repaints without disturbing the layout.
    const bool widthChanged = textWidth(text) != textWidth(m_text);
    m_text = text;
    if (widthChanged)
        updateGeometry();
    update();
}

void TextLine::setRole(SemanticColors::Role role)
{
    if (role == m_role)
        return;
    m_role = role;
    update();
}

void TextLine::setAlignment(Qt::Alignment alignment)
{
    m_alignment = alignment;
    update();
}

int TextLine::textWidth(const QString& text) const
{
    // Rounded up, so that a line given its hinted width never elides.
    return int(std::ceil(QFontMetricsF(font()).horizontalAdvance(text)));
}

QString TextLine::displayedText() const
{
    if (!m_elides)
        return m_text;
    // Uses the width inside the margins, the same area paintEvent() draws in.
    return QFontMetricsF(font()).elidedText(m_text, Qt::ElideRight, contentsRect().width());
}

QSize TextLine::sizeHint() const
{
    const QMargins m = contentsMargins();
    return QSize(textWidth(m_text) + m.left() + m.right(),
                 fontMetrics().height() + m.top() + m.bottom());
}

QSize TextLine::minimumSizeHint() const
{
    if (!m_elides)
        return sizeHint();
    // Any width will do: the text is shortened to fit.
    const QMargins m = contentsMargins();
    // Only the margins count towards the width, while the height stays that of a full line.
    return QSize(m.left() + m.right(), fontMetrics().height() + m.top() + m.bottom());
}

void TextLine::paintEvent(QPaintEvent*)
{
    if (m_text.isEmpty())
        return;
    QPainter painter(this);
    painter.setPen(color());
    // TextSingleLine turns line breaks into spaces, so the text stays within the hinted height.
    painter.drawText(contentsRect(), int(m_alignment) | Qt::TextSingleLine, displayedText());
}
