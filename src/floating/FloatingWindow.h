#pragma once

class QWidget;

// Makes a top-level widget a floating panel: no frame, above ordinary
// windows, no taskbar entry, and never given the focus or activated, neither
// when it is shown nor when it is clicked. Whether a window manager manages
// it is the focus source's choice (FocusSource::keepFromFocus): the X11 and
// XWayland backends leave it unmanaged and keep it on top themselves.
namespace FloatingWindow {

void configure(QWidget& window);

} // namespace FloatingWindow
