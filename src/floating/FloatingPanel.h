#pragma once

#include "floating/WindowDrag.h"

#include <QMargins>
#include <QWidget>

class FocusSource;

// A floating window whose body is surrounded by a transparent margin for what
// is drawn outside it (a glow, a shadow). Frameless, above other windows, on
// every desktop, never focused (FloatingWindow, StickyWindow).
//
// Only the hit region takes the pointer: elsewhere clicks and hover fall
// through to the windows below. With a compositor the margin is see-through
// (and the window may be cut to what it draws there, translucentShape());
// without one nothing can be blended with what lies behind, so the window is
// cut to its opaque region. Both are asked for again whenever compositing
// starts or stops and whenever the native window is shown. The window draws
// its own shadow or glow, so compositors are asked to add none.
//
// A press in the hit region that moves past the drag distance moves the
// window; one that does not is a click.
class FloatingPanel : public QWidget {
    Q_OBJECT
public:
    FloatingPanel(FocusSource& focus, int margin);
    ~FloatingPanel() override;

    // The body's rectangle on screen, and placing the window by its body.
    QRect bodyGeometry() const { return geometry().marginsRemoved(margins()); }
    void setBodyGeometry(const QRect& body) { setGeometry(body.marginsAdded(margins())); }
    QPoint bodyOffset() const { return {m_margin, m_margin}; }

    bool isCompositing() const;

    // While hidden, gives back the native window and the pixels kept for it
    // (its backing store, several hundred kB for a panel); the next show makes
    // them anew. Nothing else of the panel changes.
    virtual void releaseWindow();

signals:
    void clicked();
    // Each movement of a drag.
    void dragged();

protected:
    // Window coordinates. The hit region must lie within the opaque region.
    virtual QRegion hitRegion() const = 0;
    virtual QRegion opaqueRegion() const = 0;
    // With a compositor, the window's shape: all it draws, glow and shadow
    // included. Empty (the default) for the whole window. A compositor that
    // draws shadows anyway follows this outline instead of the window's
    // rectangle.
    virtual QRegion translucentShape() const;
    // Compositing began or ended; the shape is applied after this returns.
    virtual void compositingChanged(bool compositing);
    // Applies the shape and input region anew: subclasses call it when their
    // regions change.
    void applyShape();
    // Called once from the subclass's constructor, when its regions can be
    // asked for.
    void startShaping();

    FocusSource& focus() const { return m_focus; }

    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QMargins margins() const { return {m_margin, m_margin, m_margin, m_margin}; }
    void onCompositingChanged(bool compositing);

    FocusSource& m_focus;
    int m_margin;
    WindowDrag m_drag;
    bool m_awaitingExpose = false;
};
