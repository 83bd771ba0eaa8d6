/*
 * Answers the Workspace queries from public containers in memory, so callers decide what the
 * desktop looks like by filling them. install() ties a bundle ID to a made-up path and that path
 * to an icon; launch() follows the same two steps to find the icon for a new running entry, so
 * install() has to come first. Neither of them touches frontmost, which the caller sets.
 */
#pragma once

#include "platform/Workspace.h"

#include <QColor>
#include <QHash>
#include <QPainter>
#include <QPixmap>

// A desktop for the benchmarks and the demo: applications with drawn icons,
// some of them running, all of them installed.
class DemoWorkspace final : public Workspace {
public:
    std::optional<RunningApplication> frontmost;
    QList<RunningApplication> running;
    QHash<QString, QString> installedPaths;
    QHash<QString, QIcon> fileIcons;

    std::optional<RunningApplication> frontmostApplication() const override { return frontmost; }
    QList<RunningApplication> runningApplications() const override { return running; }
    std::optional<QString> applicationPath(const QString& bundleID) const override
    {
        const auto it = installedPaths.constFind(bundleID);
        return it == installedPaths.constEnd() ? std::nullopt : std::optional<QString>(*it);
    }
    QIcon iconForFile(const QString& path) const override { return fileIcons.value(path); }
    bool openURL(const QUrl&) override { return true; }

    // Installs an application with a letter icon in a colour of its own.
    void install(const QString& bundleID, const QString& name, int hue)
    {
        QPixmap pixmap(64, 64);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        // The modulo keeps the hue within 0 to 359, so 400 is drawn as 40.
        painter.fillRect(pixmap.rect(), QColor::fromHsv(hue % 360, 150, 220));
        painter.setPen(Qt::white);
        QFont font = painter.font();
        font.setPixelSize(38);
        font.setBold(true);
        painter.setFont(font);
        painter.drawText(pixmap.rect(), Qt::AlignCenter, name.left(1).toUpper());
        // The painter must let go of the pixmap before the icon below copies it.
        painter.end();
        const QString path = QStringLiteral("/usr/share/applications/%1.desktop").arg(bundleID);
        installedPaths.insert(bundleID, path);
        fileIcons.insert(path, QIcon(pixmap));
    }

    RunningApplication launch(const QString& bundleID, const QString& name)
    {
        // The number is 1000 for the first launch and 1001 for the second, as long as nothing is
        // taken out of running.
        RunningApplication app{name,
                               bundleID,
                               fileIcons.value(installedPaths.value(bundleID)),
                               1000 + running.size(),
                               {}};
        running.append(app);
        return app;
    }
};
