#pragma once

#include "detail/HoverAnimation.h"
#include "support/Symbols.h"

#include <QAbstractButton>

// The header's close button: a crossed circle, faint at rest; under the
// pointer it darkens and grows by 15 %, eased over 0.12 s.
class CloseButton final : public QAbstractButton {
    Q_OBJECT
    Q_PROPERTY(bool hovering READ isHovering)
public:
    static constexpr int glyphSide = 15;

    explicit CloseButton(QWidget* parent = nullptr);

    Symbols::Symbol symbol() const { return Symbols::Symbol::XmarkCircleFill; }
    bool isHovering() const { return m_hover.isHovering(); }
    QColor glyphColor() const;
    qreal glyphScale() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    HoverAnimation m_hover;
};
