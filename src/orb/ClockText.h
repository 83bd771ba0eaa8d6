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
// The font is monospaced, so the row has the whole string's width. Nothing
// is laid out before the text is measured or drawn, so the font may come
// late (choosing it reads the font database, which start-up need not wait
// for).
class ClockText final {
public:
    ClockText() = default;
    explicit ClockText(const QFont& font);

    bool hasFont() const { return m_hasFont; }
    void setFont(const QFont& font);
    void setText(const QString& text);
    const QString& text() const { return m_text; }
    // The row's width and the tallest character's height.
    QSizeF size();
    // How far into the row the character at `index` begins.
    qreal offsetOf(qsizetype index);
    void draw(QPainter& painter, const QPointF& topLeft);

private:
    const QStaticText& glyph(QChar c);

    QFont m_font;
    bool m_hasFont = false;
    QString m_text;
    QSizeF m_size;
    bool m_sized = false;
    QHash<char16_t, QStaticText> m_glyphs;
};
