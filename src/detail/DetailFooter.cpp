/*
 * Arranges three equal buttons with two dividers and fills the band behind them. One method sets
 * the symbols, labels, tints and fonts of the buttons, and the constructor calls it once so that
 * none starts blank. The language is read inside that method, so after a language change the
 * labels stay as they were until it is called again. Clicks are not handled here; the buttons are
 * exposed through accessors for others to connect.
 */
#include "detail/DetailFooter.h"

#include "detail/DetailStyle.h"
#include "detail/DividerLine.h"
#include "detail/FooterButton.h"
#include "support/SemanticColors.h"
#include "support/text/L10n.h"

#include <QHBoxLayout>
#include <QPainter>

namespace {

constexpr int dividerLength = 28;

} // namespace

DetailFooter::DetailFooter(QWidget* parent)
    : QWidget(parent), m_pause(new FooterButton(this)), m_dashboard(new FooterButton(this)),
      m_quit(new FooterButton(this))
{
    m_pause->setObjectName(QStringLiteral("pauseButton"));
    m_dashboard->setObjectName(QStringLiteral("dashboardButton"));
    m_quit->setObjectName(QStringLiteral("quitButton"));

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Equal stretch factors share the width left by the dividers evenly, and the buttons'
    // expanding policy lets them fill it.
    layout->addWidget(m_pause, 1);
    layout->addWidget(new DividerLine(dividerLength, this), 0, Qt::AlignVCenter);
    layout->addWidget(m_dashboard, 1);
    layout->addWidget(new DividerLine(dividerLength, this), 0, Qt::AlignVCenter);
    layout->addWidget(m_quit, 1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Comes last, as it needs the three buttons to exist; the footer starts out offering "Resume".
    setTracking(false);
}

void DetailFooter::setTracking(bool tracking)
{
    using Role = SemanticColors::Role;
    using Symbol = Symbols::Symbol;
    const bool chinese = L10n::isChinese();
    // The label names what a click would do, not the present state: tracking offers "Pause" in the
    // accent colour, a pause offers "Resume" in the secondary one.
    if (tracking)
        m_pause->setContent(Symbol::PauseFill,
                            chinese ? QStringLiteral("暂停") : QStringLiteral("Pause"), Role::Pulse,
                            true);
    else
        m_pause->setContent(Symbol::PlayFill,
                            chinese ? QStringLiteral("继续") : QStringLiteral("Resume"),
                            Role::SecondaryLabel, false);
    m_dashboard->setContent(Symbol::ChartBarFill,
                            chinese ? QStringLiteral("数据看板") : QStringLiteral("Dashboard"),
                            Role::SecondaryLabel, false);
    m_quit->setContent(Symbol::Power, chinese ? QStringLiteral("退出") : QStringLiteral("Quit"),
                       Role::SecondaryLabel, false);
    // Chinese characters at 9 px lose their strokes; they take a pixel more.
    const QFont font = DetailStyle::font(chinese ? 10 : 9, QFont::Medium);
    // The font depends on the language, so it is checked on each call; an equal font is skipped to
    // spare a needless change.
    for (FooterButton* button : {m_pause, m_dashboard, m_quit})
        if (button->font() != font)
            button->setFont(font);
}

void DetailFooter::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The parent paints before its children, so this band lies beneath the buttons and dividers.
    painter.fillRect(rect(),
                     SemanticColors::withOpacity(SemanticColors::separator(palette()), 0.12));
}
