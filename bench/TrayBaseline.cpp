// The smallest Qt program with a tray icon and a menu, named like ours so the
// start-up measurement can find its icon: the floor for our start-up time.
#include <QApplication>
#include <QMenu>
#include <QPixmap>
#include <QSystemTrayIcon>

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
    return app.exec();
}
