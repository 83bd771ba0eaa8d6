#pragma once

#include <QObject>

class QMenu;

// Makes the shortcuts a menu shows act while that menu is open. An open
// QMenu holds the keyboard grab and takes every key itself, so the
// application's shortcut map never sees Ctrl+P and friends; this filter
// looks the pressed keys up among the menu's own enabled items and
// chooses the item as a click would: the menu closes, then the item fires.
class MenuShortcuts final : public QObject {
    Q_OBJECT
public:
    explicit MenuShortcuts(QMenu& menu);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QMenu& m_menu;
};
