#include "menubar/TrayGlyph.h"

#include "support/Symbols.h"
#include "support/Unpainted.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QSystemTrayIcon>

namespace {

// The stopwatch in the text colour with a thin halo of the opposite lightness,
// so it stays readable on light and dark panels alike.
QIcon drawGlyph(const QColor& ink)
{
    const QColor halo = ink.lightness() < 128 ? QColor(255, 255, 255, 170) : QColor(0, 0, 0, 170);
    const QPainterPath glyph = Symbols::path(Symbols::Symbol::Timer);
    QIcon icon;
    for (int size : {16, 22, 24, 32, 48, 64}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        const qreal scale = size / 26.0;
        painter.translate(size / 2.0 - 12 * scale, size / 2.0 - 12 * scale);
        painter.scale(scale, scale);
        painter.setPen(QPen(halo, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(halo);
        painter.drawPath(glyph);
        painter.setPen(Qt::NoPen);
        painter.setBrush(ink);
        painter.drawPath(glyph);
        painter.end();
        icon.addPixmap(Unpainted::copy(pixmap));
    }
    return icon;
}

} // namespace

TrayGlyph::TrayGlyph(QSystemTrayIcon& item) : QObject(&item), m_item(item)
{
    // Qt 6.4 has no colour-scheme signal; a scheme change reaches us as a new
    // application palette, which every object of the application is told of.
    if (QCoreApplication* app = QCoreApplication::instance())
        app->installEventFilter(this);
    refresh();
}

void TrayGlyph::refresh()
{
    m_item.setIcon(drawGlyph(QGuiApplication::palette().color(QPalette::WindowText)));
}

bool TrayGlyph::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == QCoreApplication::instance() &&
        event->type() == QEvent::ApplicationPaletteChange)
        refresh();
    return false;
}
