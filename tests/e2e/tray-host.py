#!/usr/bin/python3
"""A tray host on the private session bus, and a reader of a tray menu's texts.

  tray-host.py watch <items file>   owns org.kde.StatusNotifierWatcher with a
                                    host registered, and writes each item's
                                    bus name to the file as it registers
  tray-host.py labels <bus name>    prints the labels of that item's menu, one
                                    a line, as a StatusNotifier host shows them

A toolkit gives its tray icon and menu to the desktop over this protocol when
a watcher with a host is on the session bus (KDE Plasma, GNOME with the
AppIndicator extension); the menu's items then travel as com.canonical.dbusmenu
layouts, which is what the host draws. "labels" asks the menu to get ready to
open (AboutToShow), as a host does on a click, before it reads the layout.
"""
import sys

import dbus
import dbus.mainloop.glib
import dbus.service
from gi.repository import GLib

WATCHER = "org.kde.StatusNotifierWatcher"


# Written out because the toolkit looks the host's property up in it, and
# dbus-python's own description lists no properties.
INTROSPECTION = """<node>
 <interface name="org.kde.StatusNotifierWatcher">
  <method name="RegisterStatusNotifierItem"><arg name="service" type="s" direction="in"/></method>
  <method name="RegisterStatusNotifierHost"><arg name="service" type="s" direction="in"/></method>
  <signal name="StatusNotifierItemRegistered"><arg type="s"/></signal>
  <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
  <property name="ProtocolVersion" type="i" access="read"/>
  <property name="RegisteredStatusNotifierItems" type="as" access="read"/>
 </interface>
 <interface name="org.freedesktop.DBus.Properties">
  <method name="Get"><arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="v" direction="out"/></method>
  <method name="GetAll"><arg type="s" direction="in"/><arg type="a{sv}" direction="out"/></method>
 </interface>
 <interface name="org.freedesktop.DBus.Introspectable">
  <method name="Introspect"><arg type="s" direction="out"/></method>
 </interface>
</node>"""


class Watcher(dbus.service.Object):
    def __init__(self, bus, items_file):
        super().__init__(bus, "/StatusNotifierWatcher")
        self.items_file = items_file
        self.items = []

    @dbus.service.method(WATCHER, in_signature="s", sender_keyword="sender")
    def RegisterStatusNotifierItem(self, service, sender=None):
        # Qt passes its own unique name or a well-known one; either reaches it.
        name = service if service.startswith((":", "org.")) else sender
        self.items.append(name)
        with open(self.items_file, "a") as f:
            f.write(name + "\n")
        self.StatusNotifierItemRegistered(name)

    @dbus.service.method(WATCHER, in_signature="s")
    def RegisterStatusNotifierHost(self, service):
        pass

    @dbus.service.signal(WATCHER, signature="s")
    def StatusNotifierItemRegistered(self, service):
        pass

    @dbus.service.method(dbus.INTROSPECTABLE_IFACE, in_signature="", out_signature="s")
    def Introspect(self):
        return INTROSPECTION

    @dbus.service.method(dbus.PROPERTIES_IFACE, in_signature="ss", out_signature="v")
    def Get(self, interface, name):
        return self.GetAll(interface)[name]

    @dbus.service.method(dbus.PROPERTIES_IFACE, in_signature="s", out_signature="a{sv}")
    def GetAll(self, interface):
        return {
            "IsStatusNotifierHostRegistered": dbus.Boolean(True),
            "ProtocolVersion": dbus.Int32(0),
            "RegisteredStatusNotifierItems": dbus.Array(self.items, signature="s"),
        }


def watch(items_file):
    dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    watcher = Watcher(bus, items_file)
    bus.request_name(WATCHER)
    GLib.MainLoop().run()
    del watcher


def labels(service):
    bus = dbus.SessionBus()
    item = bus.get_object(service, "/StatusNotifierItem")
    menu_path = item.Get("org.kde.StatusNotifierItem", "Menu", dbus_interface=dbus.PROPERTIES_IFACE)
    menu = dbus.Interface(bus.get_object(service, menu_path), "com.canonical.dbusmenu")
    menu.AboutToShow(0)
    _, layout = menu.GetLayout(0, -1, dbus.Array([], signature="s"))

    def walk(node):
        _, properties, children = node
        label = properties.get("label")
        if label is not None:
            print(str(label))
        for child in children:
            walk(child)

    walk(layout)


if __name__ == "__main__":
    if len(sys.argv) == 3 and sys.argv[1] == "watch":
        watch(sys.argv[2])
    elif len(sys.argv) == 3 and sys.argv[1] == "labels":
        labels(sys.argv[2])
    else:
        sys.exit(__doc__)
