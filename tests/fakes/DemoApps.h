#pragma once

#include "FakeFocusSource.h"

#include <QColor>
#include <QPainter>
#include <QPixmap>

// Applications with drawn icons for the benchmarks and the demo, on the
// test suite's focus source.
namespace DemoApps {

// Installs an application with a letter icon in a colour of its own.
inline void install(FakeFocusSource& focus, const QString& bundleID, const QString& name, int hue)
{
    QPixmap pixmap(64, 64);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(pixmap.rect(), QColor::fromHsv(hue % 360, 150, 220));
    painter.setPen(Qt::white);
    QFont font = painter.font();
    font.setPixelSize(38);
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(pixmap.rect(), Qt::AlignCenter, name.left(1).toUpper());
    painter.end();
    const QString path = QStringLiteral("/usr/share/applications/%1.desktop").arg(bundleID);
    focus.installedPaths.insert(bundleID, path);
    focus.fileIcons.insert(path, QIcon(pixmap));
}

// Starts an installed application, with its installed icon.
inline RunningApplication launch(FakeFocusSource& focus, const QString& bundleID,
                                 const QString& name)
{
    RunningApplication app = FakeFocusSource::app(bundleID, name, 1000 + focus.running.size());
    app.icon = focus.fileIcons.value(focus.installedPaths.value(bundleID));
    focus.running.append(app);
    return app;
}

} // namespace DemoApps
