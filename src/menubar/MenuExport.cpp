/*
 * Publishes the tray menu's actions over D-Bus and turns a reader's choice back into a trigger on
 * one of them. The constructor registers the object and then the service name, and m_exported
 * holds only if both succeeded. GetItems() has the controller rebuild the menu and flattens it
 * into records of four strings; Activate() looks an id up among the actions present at that
 * moment. Ids are object names, so a choice still finds its item after a rebuild in between.
 */
#include "menubar/MenuExport.h"

#include "menubar/MenuBarController.h"

#include <QAction>
#include <QDBusConnectionInterface>
#include <QDBusMetaType>
#include <QLabel>
#include <QMenu>
#include <QWidgetAction>

QDBusArgument& operator<<(QDBusArgument& argument, const ExportedMenuItem& item)
{
    argument.beginStructure();
    // This order is the wire format: operator>> must read the four strings in the same one.
    argument << item.kind << item.id << item.text << item.icon;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, ExportedMenuItem& item)
{
    argument.beginStructure();
    argument >> item.kind >> item.id >> item.text >> item.icon;
    argument.endStructure();
    return argument;
}

MenuExport::MenuExport(MenuBarController& controller, QDBusConnection bus, QObject* parent)
    : QObject(parent), m_controller(controller), m_bus(bus)
{
    // Both types must be known to QtDBus before a call to GetItems() arrives, or its reply cannot
    // be marshalled.
    qDBusRegisterMetaType<ExportedMenuItem>();
    qDBusRegisterMetaType<QList<ExportedMenuItem>>();
    if (!m_bus.isConnected() ||
        !m_bus.registerObject(QLatin1String(objectPath), this, QDBusConnection::ExportAllSlots))
        return;
    // The instance lock keeps a second Chronvel from getting here, so a name
    // that is taken belongs to something else: then nobody reads the menu.
    QDBusConnectionInterface* daemon = m_bus.interface();
    // Asked for after the object is registered, so whoever sees the name appear finds the menu
    // behind it.
    m_exported = daemon && daemon->registerService(QLatin1String(serviceName),
                                                   QDBusConnectionInterface::DontQueueService,
                                                   QDBusConnectionInterface::DontAllowReplacement)
                                   .value() == QDBusConnectionInterface::ServiceRegistered;
    if (!m_exported)
        m_bus.unregisterObject(QLatin1String(objectPath));
}

MenuExport::~MenuExport()
{
    if (!m_exported)
        return;
    m_bus.interface()->unregisterService(QLatin1String(serviceName));
    m_bus.unregisterObject(QLatin1String(objectPath));
}

QList<ExportedMenuItem> MenuExport::items(const QMenu& menu)
{
    QList<ExportedMenuItem> out;
    for (const QAction* action : menu.actions()) {
        // Tested first: a separator is an enabled action by default and would otherwise go out as
        // an "action" without an id.
        if (action->isSeparator()) {
            out.append({QStringLiteral("separator"), {}, {}, {}});
            continue;
        }
        // A menu's "&&" is a plain "&"; the other side shows text as it is.
        QString text = action->text();
        text.replace(QStringLiteral("&&"), QStringLiteral("&"));
        // Tested before isEnabled(), because title items are disabled too and would pass for rows.
        if (const auto* widget = qobject_cast<const QWidgetAction*>(action)) {
            const QWidget* label = widget->defaultWidget();
            const bool header = label && label->objectName() == QLatin1String("menuHeader");
            out.append({header ? QStringLiteral("title") : QStringLiteral("line"), {}, text, {}});
        } else if (action->isEnabled()) {
            out.append({QStringLiteral("action"), action->objectName(), text, {}});
        } else {
            out.append({QStringLiteral("row"), {}, text, action->data().toString()});
        }
    }
    return out;
}

QList<ExportedMenuItem> MenuExport::GetItems()
{
    // As the tray's menu is when it opens: the figures of this moment.
    m_controller.buildMenu();
    // While the tray menu is open the rebuild is skipped, and these are the items already on show.
    return items(*m_controller.menu());
}

void MenuExport::Activate(const QString& id)
{
    if (id.isEmpty())
        return;
    for (QAction* action : m_controller.menu()->actions()) {
        if (action->objectName() == id && action->isEnabled() && !action->isSeparator()) {
            action->trigger();
            // The search ends with the trigger, since a rebuild deletes the actions this list
            // points to.
            return;
        }
    }
}
