#pragma once

#include "detail/DetailStyle.h"
#include "detail/HoverAnimation.h"
#include "support/SemanticColors.h"
#include "support/Symbols.h"

#include <QAbstractButton>

// A footer action: a glyph over a short label, filling its share of the
// footer. Under the pointer the glyph grows by 12 %, glyph and label turn to
// the primary text colour (yellow for the accent button) and a rounded
// background fades in, all eased over 0.13 s.
class FooterButton final : public QAbstractButton {
    Q_OBJECT
    Q_PROPERTY(bool hovering READ isHovering)
    Q_PROPERTY(bool accent READ isAccent)
public:
    explicit FooterButton(QWidget* parent = nullptr);

    // Repaints only when something differs.
    void setContent(Symbols::Symbol symbol, const QString& label, SemanticColors::Role tint,
                    bool accent);

    Symbols::Symbol symbol() const { return m_symbol; }
    QString label() const { return text(); }
    SemanticColors::Role tint() const { return m_tint; }
    bool isAccent() const { return m_accent; }
    bool isHovering() const { return m_hover.isHovering(); }

    // What is painted at this moment of the hover animation.
    QColor tintColor() const { return SemanticColors::color(m_tint, palette()); }
    QColor foregroundColor() const;
    QColor backgroundColor() const;
    qreal iconScale() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Symbols::Symbol m_symbol = Symbols::Symbol::PlayFill;
    SemanticColors::Role m_tint = SemanticColors::Role::SecondaryLabel;
    bool m_accent = false;
    HoverAnimation m_hover;
};
