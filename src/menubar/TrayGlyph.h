#pragma once

#include <QObject>

class QSystemTrayIcon;

// Keeps the tray icon's stopwatch in the text colour of the current palette.
// The desktop may switch between light and dark at any time; the glyph drawn
// for the start-up palette would then be dark on dark, so it is drawn again
// whenever the application's palette changes.
class TrayGlyph final : public QObject {
public:
    explicit TrayGlyph(QSystemTrayIcon& item);

    // Draws the glyph for the application palette of the moment.
    void refresh();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QSystemTrayIcon& m_item;
};
