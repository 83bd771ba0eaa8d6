#pragma once

#include "detail/DetailStyle.h"
#include "support/SemanticColors.h"

#include <QWidget>

// One line of text in one font and colour role, never wrapped; when allowed, it is
// shortened with an ellipsis at the end when it does not fit. The colour is taken from the palette
// when painting, so it follows a change of appearance by itself.
class TextLine final : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString text READ text)
public:
    TextLine(const QFont& font, SemanticColors::Role role, QWidget* parent = nullptr);

    const QString& text() const { return m_text; }
    // Repaints, and asks for a new layout, only when the text differs.
    void setText(const QString& text);

    SemanticColors::Role role() const { return m_role; }
    void setRole(SemanticColors::Role role);
    QColor color() const { return SemanticColors::color(m_role, palette()); }

    void setAlignment(Qt::Alignment alignment);
    // Whether the line may be narrower than its text, shortened with an
    // ellipsis; otherwise it always gets the width of its text.
    void setElides(bool elides);
    // The text as painted in the current width.
    QString displayedText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int textWidth(const QString& text) const;

    QString m_text;
    SemanticColors::Role m_role;
    Qt::Alignment m_alignment = Qt::AlignLeft | Qt::AlignVCenter;
    bool m_elides = false;
};
