#pragma once

class QWidget;

// Makes a top-level widget a floating panel: no frame, above ordinary
// windows, no taskbar entry, and never given the focus or activated, neither
// when it is shown nor when it is clicked. The window manager still manages
// it (no override-redirect), so it stays on top and can be moved.
namespace FloatingWindow {

void configure(QWidget& window);

} // namespace FloatingWindow
