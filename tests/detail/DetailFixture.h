#pragma once

#include "fakes/SolidIcon.h"
#include "fakes/TrackerRig.h"

#include <QPainter>
#include <QPixmap>
#include <QTemporaryDir>
#include <memory>

// The tracker rig, with installed applications and their icons.
struct DetailFixture : TrackerRig {

    // Makes bundleID an installed application with an icon of its own.
    QIcon install(const QString& bundleID, QColor colour = Qt::blue)
    {
        const QString path = QStringLiteral("/apps/%1.desktop").arg(bundleID);
        const QIcon icon = solidIcon(colour);
        focus.installedPaths.insert(bundleID, path);
        focus.fileIcons.insert(path, icon);
        return icon;
    }
};
