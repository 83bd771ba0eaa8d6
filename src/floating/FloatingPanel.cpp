#include "floating/FloatingPanel.h"

#include "floating/FloatingWindow.h"
#include "floating/StickyWindow.h"
#include "platform/FocusSource.h"

#include <QEvent>
#include <QMouseEvent>
#include <QTimer>
#include <QWindow>

namespace {

constexpr int shadowRequestRepeat = 500; // ms

} // namespace

FloatingPanel::FloatingPanel(FocusSource& focus, int margin)
    : m_focus(focus), m_margin(margin), m_drag(*this)
{
    FloatingWindow::configure(*this);
    new StickyWindow(*this, focus);
    // Always an alpha channel: a compositor may start at any time, and the
    // shape takes care of the pixels while there is none.
    setAttribute(Qt::WA_TranslucentBackground);
}

FloatingPanel::~FloatingPanel() = default;

bool FloatingPanel::isCompositing() const
{
    return m_focus.isCompositing();
}

void FloatingPanel::compositingChanged(bool) {}

QRegion FloatingPanel::translucentShape() const
{
    return {};
}

void FloatingPanel::releaseWindow()
{
    if (!isVisible() && testAttribute(Qt::WA_WState_Created))
        destroy();
}

void FloatingPanel::startShaping()
{
    connect(&m_focus, &FocusSource::compositingChanged, this, &FloatingPanel::onCompositingChanged);
    onCompositingChanged(isCompositing());
}

void FloatingPanel::onCompositingChanged(bool compositing)
{
    compositingChanged(compositing);
    applyShape();
}

void FloatingPanel::applyShape()
{
    if (!isCompositing())
        setMask(opaqueRegion());
    else if (const QRegion shape = translucentShape(); !shape.isEmpty())
        setMask(shape);
    else
        clearMask();
    // The native window may not exist yet; showEvent comes back here.
    if (QWindow* handle = windowHandle(); handle && testAttribute(Qt::WA_WState_Created))
        m_focus.setInputRegion(handle, hitRegion());
}

// A native window made anew has lost the input shape of the old one; and
// once on screen it may sit in a window manager's frame that needs the shape
// too, so it is applied again at the first expose.
void FloatingPanel::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Not yet mapped: a floating helper never takes the focus from the
    // window the user works in (which would also be tracked as ours).
    if (QWindow* handle = windowHandle()) {
        m_focus.keepFromFocus(handle);
        m_focus.refuseCompositorShadow(handle);
    }
    applyShape();
    if (QWindow* handle = windowHandle()) {
        handle->removeEventFilter(this);
        handle->installEventFilter(this);
        m_awaitingExpose = true;
    }
}

bool FloatingPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (m_awaitingExpose && watched == windowHandle() && event->type() == QEvent::Expose &&
        windowHandle()->isExposed()) {
        m_awaitingExpose = false;
        // The window manager's frame exists now. A compositor hears of a
        // change only once it has seen the window mapped, which may come
        // after our first expose: the request is made again a moment later.
        m_focus.refuseCompositorShadow(windowHandle());
        QTimer::singleShot(shadowRequestRepeat, this, [this] {
            if (isVisible() && windowHandle())
                m_focus.refuseCompositorShadow(windowHandle());
        });
        applyShape();
    }
    return QWidget::eventFilter(watched, event);
}

void FloatingPanel::mousePressEvent(QMouseEvent* event)
{
    // Where the desktop honours the input region no press lands outside it;
    // elsewhere (no window system at all) it is checked here.
    if (!hitRegion().contains(event->position().toPoint())) {
        event->ignore();
        return;
    }
    m_drag.press(*event);
}

void FloatingPanel::mouseMoveEvent(QMouseEvent* event)
{
    if (m_drag.move(*event))
        emit dragged();
}

void FloatingPanel::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_drag.release(*event))
        emit clicked();
}
