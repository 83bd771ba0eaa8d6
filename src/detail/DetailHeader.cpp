#include "detail/DetailHeader.h"

#include "detail/CloseButton.h"
#include "detail/StatusDot.h"
#include "detail/TextLine.h"
#include "support/text/L10n.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QResizeEvent>
#include <QVBoxLayout>

DetailHeader::DetailHeader(QWidget* parent)
    : QWidget(parent), m_dot(new StatusDot(this)),
      m_title(new TextLine(DetailStyle::font(13, QFont::Bold), SemanticColors::Role::Pulse, this)),
      m_status(new TextLine(DetailStyle::font(10), SemanticColors::Role::SecondaryLabel, this)),
      m_close(new CloseButton(this)), m_notice(new QLabel(this))
{
    m_dot->setObjectName(QStringLiteral("statusDot"));
    m_title->setObjectName(QStringLiteral("titleLabel"));
    m_status->setObjectName(QStringLiteral("statusLabel"));
    m_close->setObjectName(QStringLiteral("closeButton"));
    m_title->setText(QStringLiteral("Chronvel"));
    m_status->setElides(true);

    // The dot and the close button carry room around what they draw (glow,
    // growth on hover); the margins and the first gap give that room back so
    // the drawn parts sit 14 pt from the edges and 6 pt from the title.
    const int closeRoom = (m_close->width() - CloseButton::glyphSide) / 2;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* layout = new QHBoxLayout;
    column->addLayout(layout);
    layout->setContentsMargins(14 - StatusDot::glowMargin, 10, 14 - closeRoom, 10);
    layout->setSpacing(0);
    layout->addWidget(m_dot);
    layout->addSpacing(6 - StatusDot::glowMargin);
    layout->addWidget(m_title);
    layout->addSpacing(6);
    layout->addWidget(m_status, 1);
    layout->addSpacing(8);
    layout->addWidget(m_close);

    m_notice->setObjectName(QStringLiteral("statusNotice"));
    m_notice->setTextFormat(Qt::PlainText);
    m_notice->setWordWrap(true);
    m_notice->setFont(DetailStyle::font(11));
    m_notice->setContentsMargins(14, 0, 14, 8);
    m_notice->hide();
    column->addWidget(m_notice);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void DetailHeader::setNotice(const QString& text)
{
    m_noticeText = text;
    refresh();
}

// The saving problem first: the status line has room for the words "Not
// saving" only, and the reason is what the user needs to act.
void DetailHeader::showNotice()
{
    QStringList lines;
    if (!m_savingProblem.isEmpty())
        lines.append(m_savingProblem);
    if (!m_noticeText.isEmpty())
        lines.append(m_noticeText);
    const QString text = lines.join(QLatin1Char('\n'));
    QPalette palette = m_notice->palette();
    palette.setColor(QPalette::WindowText,
                     SemanticColors::color(SemanticColors::Role::SecondaryLabel, this->palette()));
    m_notice->setPalette(palette);
    if (text == m_notice->text() && m_notice->isHidden() == text.isEmpty())
        return;
    m_notice->setText(text);
    m_notice->setVisible(!text.isEmpty());
    fitNotice();
}

void DetailHeader::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    fitNotice();
}

// A wrapped label offers the height of a width it guesses, wider than the
// panel; the layouts above keep to that offer, so instructions of several
// lines lost their first and last ones. The notice asks for the height of
// the width it really has (the header's, edge to edge). The label's answer
// never falls below its minimum, hence the last height is let go first.
void DetailHeader::fitNotice()
{
    if (m_notice->isHidden())
        return;
    const int last = m_notice->minimumHeight();
    m_notice->setMinimumHeight(0);
    const int height = m_notice->heightForWidth(width());
    m_notice->setFixedHeight(height > 0 ? height : last);
}

void DetailHeader::setTracking(bool tracking)
{
    m_tracking = tracking;
    refresh();
}

void DetailHeader::setAway(bool away)
{
    m_away = away;
    refresh();
}

void DetailHeader::setNothingActive(bool nothingActive)
{
    m_nothingActive = nothingActive;
    refresh();
}

void DetailHeader::setBlind(bool blind)
{
    m_blind = blind;
    refresh();
}

void DetailHeader::setSavingProblem(const QString& problem)
{
    m_savingProblem = problem;
    refresh();
}

void DetailHeader::refresh()
{
    const bool blind = m_tracking && m_blind;
    const bool away = m_tracking && !blind && m_away;
    const bool idle = m_tracking && !blind && !away && m_nothingActive;
    const bool problem = !m_savingProblem.isEmpty();
    m_dot->setLight(problem                                  ? StatusDot::Light::Problem
                    : m_tracking && !blind && !away && !idle ? StatusDot::Light::Live
                                                             : StatusDot::Light::Off);
    const bool chinese = L10n::isChinese();
    if (problem)
        m_status->setText(chinese ? QStringLiteral("未在保存") : QStringLiteral("Not saving"));
    else if (blind)
        m_status->setText(chinese ? QStringLiteral("无法获取窗口") : QStringLiteral("Cannot see"));
    else if (away)
        m_status->setText(chinese ? QStringLiteral("离开") : QStringLiteral("Away"));
    else if (idle)
        m_status->setText(chinese ? QStringLiteral("无活动窗口")
                                  : QStringLiteral("Nothing active"));
    else if (m_tracking)
        m_status->setText(chinese ? QStringLiteral("追踪中") : QStringLiteral("Tracking"));
    else
        m_status->setText(chinese ? QStringLiteral("已暂停") : QStringLiteral("Paused"));
    showNotice();
}
