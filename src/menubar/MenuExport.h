#pragma once

#include <QDBusArgument>
#include <QDBusConnection>
#include <QList>
#include <QObject>
#include <QString>

class MenuBarController;
class QMenu;

// One item of the menu as it travels over D-Bus: (kind, id, text, icon).
struct ExportedMenuItem {
    QString kind; // "title", "line", "row", "separator" or "action"
    QString id;   // an action's name, what Activate() takes
    QString text; // as shown, without the menu's mnemonic escapes
    QString icon; // a row's application (its desktop entry id)
    bool operator==(const ExportedMenuItem&) const = default;
};
Q_DECLARE_METATYPE(ExportedMenuItem)

QDBusArgument& operator<<(QDBusArgument& argument, const ExportedMenuItem& item);
const QDBusArgument& operator>>(const QDBusArgument& argument, ExportedMenuItem& item);

// The tray menu on the session bus, for a desktop that has no tray to show
// it in: Chronvel's GNOME Shell extension reads it into a menu in the top bar
// and hands the chosen action back. Small on purpose:
//   name com.chronvel.Chronvel, object /com/chronvel/Menu,
//   interface com.chronvel.Menu
//   GetItems() -> a(ssss)  the menu built afresh, top to bottom
//   Activate(s id)         chooses the action of that id
// The items are the tray menu's own (built by MenuBarController, in the
// current language), so the two never differ.
class MenuExport final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.chronvel.Menu")
public:
    static constexpr char serviceName[] = "com.chronvel.Chronvel";
    static constexpr char objectPath[] = "/com/chronvel/Menu";

    MenuExport(MenuBarController& controller, QDBusConnection bus, QObject* parent = nullptr);
    ~MenuExport() override;

    // Whether the object and the name are on the bus.
    bool isExported() const { return m_exported; }

    // What a menu holds, as exported.
    static QList<ExportedMenuItem> items(const QMenu& menu);

public slots:
    QList<ExportedMenuItem> GetItems();
    void Activate(const QString& id);

private:
    MenuBarController& m_controller;
    QDBusConnection m_bus;
    bool m_exported = false;
};
