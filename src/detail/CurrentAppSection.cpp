/*
 * Lays out an icon beside two stacked text lines and passes new values on to them. The name and
 * icon are set together, while the running time has its own setter and can be updated more often.
 * The child widgets hold what is shown; the section keeps only pointers to them, and as their
 * parent it deletes them.
 */
#include "detail/CurrentAppSection.h"

#include "detail/AppIconView.h"
#include "detail/TextLine.h"
#include "support/text/TimeFormatter.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

CurrentAppSection::CurrentAppSection(QWidget* parent)
    : QWidget(parent), m_icon(new AppIconView(36, this)),
      m_name(
          new TextLine(DetailStyle::font(13, QFont::DemiBold), SemanticColors::Role::Label, this)),
      m_clock(new TextLine(DetailStyle::monoFont(11), SemanticColors::Role::Pulse, this))
{
    m_icon->setObjectName(QStringLiteral("currentAppIcon"));
    m_name->setObjectName(QStringLiteral("currentAppName"));
    m_clock->setObjectName(QStringLiteral("sessionClock"));
    m_name->setElides(true);

    auto* texts = new QVBoxLayout;
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(3);
    texts->addWidget(m_name);
    // With an alignment given, the clock keeps its own width at the left edge instead of filling
    // the column.
    texts->addWidget(m_clock, 0, Qt::AlignLeft);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(14, 10, 14, 10);
    layout->setSpacing(10);
    layout->addWidget(m_icon);
    layout->addLayout(texts, 1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    // Start in the empty state, a dash and the placeholder icon, with the clock at zero.
    setApplication(QString(), QIcon());
    setDuration(0);
}

void CurrentAppSection::setApplication(const QString& name, const QIcon& icon)
{
    m_name->setText(name.isEmpty() ? QStringLiteral("\u2014") : name);
    m_icon->setIcon(icon);
}

void CurrentAppSection::setDuration(double seconds)
{
    m_clock->setText(TimeFormatter::clock(seconds));
}
