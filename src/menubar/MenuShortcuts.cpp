#include "menubar/MenuShortcuts.h"

#include <QKeyEvent>
#include <QMenu>

namespace {

bool isModifierKey(int key)
{
    return key == Qt::Key_Control || key == Qt::Key_Shift || key == Qt::Key_Alt ||
           key == Qt::Key_Meta || key == Qt::Key_AltGr;
}

} // namespace

MenuShortcuts::MenuShortcuts(QMenu& menu) : QObject(&menu), m_menu(menu)
{
    m_menu.installEventFilter(this);
}

bool MenuShortcuts::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != &m_menu || event->type() != QEvent::KeyPress)
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    // Plain letters stay with the menu, which uses them to jump between
    // items; only chords with a command modifier can be shortcuts here.
    if (isModifierKey(key->key()) ||
        !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
        return false;
    const QKeySequence pressed(key->keyCombination());
    for (QAction* action : m_menu.actions()) {
        if (!action->isEnabled() || action->isSeparator() || action->shortcut().isEmpty())
            continue;
        if (action->shortcut().matches(pressed) != QKeySequence::ExactMatch)
            continue;
        // Closed first, as a click closes it: whatever the item does (quit,
        // a rebuild of this menu) then finds it shut.
        m_menu.hide();
        action->trigger();
        return true;
    }
    return false;
}
