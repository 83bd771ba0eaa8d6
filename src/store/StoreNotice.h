#pragma once

#include <QString>

// Something the store did to the file that the user is told about once, in
// the menu and the panel: the sessions table was missing and was made again,
// or had the wrong shape and was set aside (renamed, never dropped) for a
// sound one.
struct StoreNotice {
    enum class Kind { none, tableMadeAgain, tableSetAside };
    Kind kind = Kind::none;
    QString setAsideTable; // the damaged table's new name (tableSetAside)

    // What the views show, in the language asked for; empty for none.
    QString text(bool chinese) const;
};
