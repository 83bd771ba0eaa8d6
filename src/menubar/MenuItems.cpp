#include "menubar/MenuItems.h"

#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QWidgetAction>

QString MenuItems::escaped(QString text)
{
    return text.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

QIcon MenuItems::rowIcon(const QIcon& icon)
{
    QPixmap image(16, 16);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    icon.paint(&painter, QRect(0, 0, 16, 16));
    return QIcon(image);
}

// A line that reads as a title: in the text colour, though it cannot be chosen
// (a plain disabled item would be greyed out). The header is bold at the
// menu's own size, as a section title of a native menu is; the lines under it
// are plain.
QAction* MenuItems::titleItem(const QString& text, bool bold, const QString& name, QMenu* menu)
{
    auto* action = new QWidgetAction(menu);
    action->setText(escaped(text));
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setObjectName(name);
    QFont font = menu->font();
    font.setBold(bold);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::Disabled, QPalette::WindowText,
                     palette.color(QPalette::Active, QPalette::WindowText));
    label->setPalette(palette);
    label->setContentsMargins(12, 4, 12, 4);
    action->setDefaultWidget(label);
    action->setEnabled(false);
    return action;
}
