/*
 * Hosts the detail view in a floating window and draws what surrounds it. contentRect() is the
 * common base: the hit region, the opaque region, the shadow and the border all derive from it, so
 * each change of the content's geometry applies the window shape again and repaints. With
 * compositing a cached shadow image is drawn around the content; without it a 1 px border is
 * painted.
 */
#include "detail/OrbDetailPanel.h"

#include "detail/OrbDetailView.h"
#include "floating/OrbPlacement.h"
#include "floating/Shadow.h"
#include "support/Colors.h"
#include "support/SemanticColors.h"

#include <QEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <cmath>

namespace {

constexpr qreal shadowSigma = 6;
constexpr int shadowDrop = 3; // the light comes from above
constexpr qreal shadowOpacity = 0.32;

} // namespace

OrbDetailPanel::OrbDetailPanel(AppTracker& tracker, DataStore& store, FocusSource& focus)
    : FloatingPanel(focus, shadowMargin), m_view(new OrbDetailView(tracker, store, focus, this))
{
    setObjectName("orbDetailPanel");
    // The margin is added on both sides: a detail area of 240 x 360 with a margin of 18 makes a
    // window of 276 x 396.
    setFixedSize(OrbPlacement::detailWidth + 2 * shadowMargin,
                 OrbPlacement::detailHeight + 2 * shadowMargin);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(shadowMargin, shadowMargin, shadowMargin, shadowMargin);
    layout->addWidget(m_view);
    // The content grows and shrinks with today's list.
    if (auto* content = m_view->findChild<QWidget*>(QStringLiteral("content")))
        content->installEventFilter(this);
    startShaping();
}

OrbDetailPanel::~OrbDetailPanel() = default;

QRect OrbDetailPanel::contentRect() const
{
    // The view reports its content in its own coordinates; adding its position, which the layout
    // margin sets, gives panel coordinates.
    return m_view->contentRect().translated(m_view->pos());
}

QRegion OrbDetailPanel::hitRegion() const
{
    return isCompositing() ? QRegion(contentRect()) : opaqueRegion();
}

QRegion OrbDetailPanel::opaqueRegion() const
{
    // One pixel larger on each side than the content, to take in the border. It has to match the
    // rectangle paintEvent() fills, or the border is cut off or an unpainted edge shows.
    return QRegion(contentRect().adjusted(-1, -1, 1, 1));
}

void OrbDetailPanel::releaseWindow()
{
    // A visible panel keeps its window and its shadow, as it may have to paint at any moment.
    if (isVisible())
        return;
    m_shadow = QImage();
    m_shadowFor = QSize();
    FloatingPanel::releaseWindow();
}

void OrbDetailPanel::compositingChanged(bool)
{
    update();
}

bool OrbDetailPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Resize || event->type() == QEvent::Move) {
        applyShape();
        update();
    }
    return FloatingPanel::eventFilter(watched, event);
}

void OrbDetailPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect content = contentRect();
    if (isCompositing()) {
        const QImage& image = shadow(content.size(), devicePixelRatioF());
        // The image starts 18 px left of the content but only 15 px above it, which lowers the
        // whole shadow by 3 px.
        painter.drawImage(content.topLeft() - QPoint(shadowMargin, shadowMargin - shadowDrop),
                          image);
        return;
    }
    // Opaque: the border is mixed with the panel's background here, as there
    // is nothing behind the window to blend it with.
    const QRect border = content.adjusted(-1, -1, 1, 1);
    painter.fillRect(border, Colors::adaptiveBackground(palette()));
    // Drawn over the background just filled, so a translucent separator colour blends with it. The
    // order of the two fills matters.
    painter.fillRect(border, SemanticColors::separator(palette()));
}

// A blurred copy of the content's rectangle, made once per size.
const QImage& OrbDetailPanel::shadow(const QSize& content, qreal dpr)
{
    // The ratio is part of the key: a panel moved to a screen with another scale needs a new image
    // even at the same size.
    if (m_shadowFor == content && m_shadow.devicePixelRatio() == dpr)
        return m_shadow;
    const QSize full = content + QSize(2 * shadowMargin, 2 * shadowMargin);
    // Allocated in device pixels, while the painters below work in logical ones once the ratio is
    // set.
    QImage shape(full * dpr, QImage::Format_ARGB32_Premultiplied);
    shape.setDevicePixelRatio(dpr);
    shape.fill(Qt::transparent);
    {
        QPainter p(&shape);
        p.fillRect(QRect(QPoint(shadowMargin, shadowMargin), content), Qt::black);
    }
    // The blur works on device pixels, so sigma is scaled too: 6 becomes 12 at a ratio of 2.
    m_shadow = Shadow::cast(shape, Qt::black, shadowOpacity, shadowSigma * dpr);
    // What lies under the content would show through its translucent
    // background; only the part outside is the shadow.
    {
        QPainter p(&m_shadow);
        p.setCompositionMode(QPainter::CompositionMode_Clear);
        // The hole is 3 px higher than the shape was drawn, at y = 15 instead of 18. As the image
        // is painted 15 px above the content, the hole falls exactly on the content.
        p.fillRect(QRect(QPoint(shadowMargin, shadowMargin - shadowDrop), content),
                   Qt::transparent);
    }
    m_shadowFor = content;
    return m_shadow;
}
