#pragma once

#include <QIcon>
#include <QString>

class QAction;
class QMenu;

// The pieces the tray menu is made of.
namespace MenuItems {

// How wide an application's name may grow in a row before it is shortened
// with "…": a long name would otherwise stretch the whole menu across the
// screen.
constexpr int rowNameWidth = 200;

// Texts made from data go through here: a menu reads "&" as the mark of a
// mnemonic, so "AT&T" would show as "ATT" with an underlined T.
QString escaped(QString text);

// The icon scaled into a 16 x 16 image, as the rows show it.
QIcon rowIcon(const QIcon& icon);

// A line that reads as a title: in the text colour, though it cannot be
// chosen. Bold for the header; `name` is its label's object name.
QAction* titleItem(const QString& text, bool bold, const QString& name, QMenu* menu);

} // namespace MenuItems
