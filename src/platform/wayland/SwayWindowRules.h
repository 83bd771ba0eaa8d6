#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPoint>
#include <QString>

class QWindow;

// Our native Wayland windows on sway. A native window can neither place
// itself nor ask to float on every workspace, and sway focuses every window
// that appears; sway does all three when told over its IPC ($SWAYSOCK). Each window gets
// a title of its own, so that sway's criteria can name it once it is mapped.
class SwayWindowRules final {
public:
    // $SWAYSOCK while our windows are native ones on sway; empty otherwise.
    static QByteArray socketForOurWindows();

    explicit SwayWindowRules(QByteArray socket) : m_socket(std::move(socket)) {}

    // Before the window is first shown.
    void prepare(QWindow* window);
    // The titles of our windows that sway has now: the new ones float on
    // every workspace where the program placed them.
    void mapped(const QList<QString>& titles);

private:
    QByteArray m_socket;
    bool m_noFocusSent = false;
    QHash<QString, QPoint> m_places; // where the program put each, by title
    QList<QString> m_mapped;
};
