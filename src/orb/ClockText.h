#pragma once

#include <QFont>
#include <QHash>
#include <QSizeF>
#include <QStaticText>
#include <QString>

class QPainter;

// The session clock under the orb's icon. Its text changes every second but
// is made of a dozen characters only ("0" to "9" and ":"), so each character
// is laid out once and kept, and a new text is only a row of them: laying out
// the whole string anew each second costs a text shaping pass every time.
// The font is monospaced, so the row has the whole string's width.
class ClockText final {
public:
    explicit ClockText(const QFont& font);

    void setText(const QString& text);
    const QString& text() const { return m_text; }
    // The row's width and the tallest character's height.
    QSizeF size() const { return m_size; }
    void draw(QPainter& painter, const QPointF& topLeft) const;

private:
    const QStaticText& glyph(QChar c);

    QFont m_font;
    QString m_text;
    QSizeF m_size;
    QHash<char16_t, QStaticText> m_glyphs;
};
