// The smallest Qt program with a tray icon, a menu and a 70 x 70 floating
// window, named like ours so the start-up measurement finds its window: the
// floor for our start-up time.
#include <QApplication>
#include <QMenu>
#include <QPixmap>
#include <QSystemTrayIcon>
#include <QWidget>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Chronvel"));
    QPixmap pixmap(22, 22);
    pixmap.fill(Qt::darkGray);
    QSystemTrayIcon icon{QIcon(pixmap)};
    QMenu menu;
    menu.addAction(QStringLiteral("Quit"));
    icon.setContextMenu(&menu);
    icon.show();
    QWidget orb(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    orb.setFixedSize(70, 70);
    orb.show();
    return app.exec();
}
