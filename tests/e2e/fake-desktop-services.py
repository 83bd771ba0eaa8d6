#!/usr/bin/python3
"""Small stand-ins for the desktop services Chronvel listens to, on private buses.

  fake-desktop-services.py login1 <log file> <database>   (system bus)
  fake-desktop-services.py screensaver <log file>        (session bus)
  fake-desktop-services.py gnome|kde <log file>          (session bus)
  fake-desktop-services.py inhibit <log file> <seconds>  (session bus)

gnome and kde own org.freedesktop.ScreenSaver as those desktops do and turn
its Inhibit calls into their own idle inhibitors (org.gnome.SessionManager's
IsInhibited with the idle flag 8, PowerDevil's HasInhibition of screen
settings 4). inhibit is a player: it calls org.freedesktop.ScreenSaver.Inhibit,
holds it for the given seconds, calls UnInhibit and stays on the bus.

login1 answers Inhibit with one end of a pipe and notes when the other end is
closed (the lock released), together with the number of rows the database
holds at that moment. Both have a control interface org.chronvel.Test on
/org/chronvel/Test for the test to drive them with dbus-send.
"""
import os
import sqlite3
import sys
import time

import dbus
import dbus.mainloop.glib
import dbus.service
from gi.repository import GLib

SESSION_PATH = "/org/freedesktop/login1/session/_31"


def note(line):
    with open(LOG, "a") as f:
        f.write("%s %.6f\n" % (line, time.time()))


def rows(database):
    try:
        with sqlite3.connect("file:%s?mode=ro" % database, uri=True) as db:
            return db.execute("SELECT count(*) FROM app_sessions").fetchone()[0]
    except sqlite3.Error:
        return -1


class Session(dbus.service.Object):
    def __init__(self, bus):
        super().__init__(bus, SESSION_PATH)
        self.locked = False

    @dbus.service.signal("org.freedesktop.login1.Session")
    def Lock(self):
        pass

    @dbus.service.signal("org.freedesktop.login1.Session")
    def Unlock(self):
        pass

    @dbus.service.method("org.freedesktop.DBus.Properties", in_signature="ss", out_signature="v")
    def Get(self, interface, name):
        if name == "LockedHint":
            return dbus.Boolean(self.locked)
        raise dbus.exceptions.DBusException("no such property", name="org.freedesktop.DBus.Error.UnknownProperty")


class Manager(dbus.service.Object):
    def __init__(self, bus, database):
        super().__init__(bus, "/org/freedesktop/login1")
        self.database = database
        self.idle_inhibited = os.environ.get("FAKE_IDLE_INHIBITOR") == "1"

    @dbus.service.signal("org.freedesktop.login1.Manager", signature="b")
    def PrepareForSleep(self, start):
        pass

    @dbus.service.method("org.freedesktop.login1.Manager", in_signature="ssss", out_signature="h")
    def Inhibit(self, what, who, why, mode):
        read_end, write_end = os.pipe()
        note("inhibit %s %s %s" % (what, who, mode))

        def released(fd, condition):
            note("released rows=%d" % rows(self.database))
            os.close(fd)
            return False

        GLib.io_add_watch(read_end, GLib.IO_HUP | GLib.IO_ERR, released)
        fd = dbus.types.UnixFd(write_end)
        os.close(write_end)
        return fd

    @dbus.service.method("org.freedesktop.login1.Manager", in_signature="", out_signature="a(ssssuu)")
    def ListInhibitors(self):
        found = [("sleep", "someone", "why", "delay", 0, 1)]
        if self.idle_inhibited:
            uid = int(os.environ.get("FAKE_IDLE_INHIBITOR_UID", os.getuid()))
            found.append(("idle", "video player", "playing", "block", uid, 2))
        return dbus.Array(found, signature="(ssssuu)")

    @dbus.service.method("org.freedesktop.login1.Manager", in_signature="u", out_signature="o")
    def GetSessionByPID(self, pid):
        return dbus.ObjectPath(SESSION_PATH)


class LoginControl(dbus.service.Object):
    def __init__(self, bus, manager, session):
        super().__init__(bus, "/org/chronvel/Test")
        self.manager, self.session = manager, session

    @dbus.service.method("org.chronvel.Test", in_signature="b")
    def Sleep(self, start):
        note("sleep %s" % bool(start))
        self.manager.PrepareForSleep(start)

    @dbus.service.method("org.chronvel.Test", in_signature="b")
    def SetLocked(self, locked):
        self.session.locked = bool(locked)
        (self.session.Lock if locked else self.session.Unlock)()


class ScreenSaver(dbus.service.Object):
    def __init__(self, bus):
        super().__init__(bus, "/org/freedesktop/ScreenSaver")
        self.active = False

    @dbus.service.signal("org.freedesktop.ScreenSaver", signature="b")
    def ActiveChanged(self, active):
        pass

    @dbus.service.method("org.freedesktop.ScreenSaver", in_signature="", out_signature="b")
    def GetActive(self):
        return self.active


class ScreenSaverControl(dbus.service.Object):
    def __init__(self, bus, saver):
        super().__init__(bus, "/org/chronvel/Test")
        self.saver = saver

    @dbus.service.method("org.chronvel.Test", in_signature="b")
    def SetActive(self, active):
        self.saver.active = bool(active)
        self.saver.ActiveChanged(active)


class DesktopScreenSaver(dbus.service.Object):
    """org.freedesktop.ScreenSaver as GNOME's proxy or KDE's locker offer it."""

    def __init__(self, bus, cookies):
        super().__init__(bus, "/org/freedesktop/ScreenSaver")
        self.cookies, self.last = cookies, 0

    @dbus.service.method("org.freedesktop.ScreenSaver", in_signature="ss", out_signature="u")
    def Inhibit(self, application, reason):
        self.last += 1
        self.cookies.add(self.last)
        note("inhibit %s" % application)
        return self.last

    @dbus.service.method("org.freedesktop.ScreenSaver", in_signature="u")
    def UnInhibit(self, cookie):
        self.cookies.discard(cookie)
        note("uninhibit")

    @dbus.service.method("org.freedesktop.ScreenSaver", in_signature="", out_signature="b")
    def GetActive(self):
        return False


class GnomeSession(dbus.service.Object):
    def __init__(self, bus, cookies):
        super().__init__(bus, "/org/gnome/SessionManager")
        self.cookies = cookies

    @dbus.service.method("org.gnome.SessionManager", in_signature="u", out_signature="b")
    def IsInhibited(self, flags):
        return bool(flags & 8) and bool(self.cookies)


class KdePolicyAgent(dbus.service.Object):
    def __init__(self, bus, cookies):
        super().__init__(bus, "/org/kde/Solid/PowerManagement/PolicyAgent")
        self.cookies = cookies

    @dbus.service.method("org.kde.Solid.PowerManagement.PolicyAgent", in_signature="u", out_signature="b")
    def HasInhibition(self, types):
        return bool(types & 4) and bool(self.cookies)


def play(bus, seconds):
    saver = bus.get_object("org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver")
    cookie = saver.Inhibit("video player", "playing", dbus_interface="org.freedesktop.ScreenSaver")
    note("inhibited")

    def release():
        saver.UnInhibit(cookie, dbus_interface="org.freedesktop.ScreenSaver")
        note("released")
        return False

    GLib.timeout_add(int(seconds * 1000), release)


if __name__ == "__main__":
    dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
    LOG = sys.argv[2]
    keep = []
    if sys.argv[1] == "login1":
        bus = dbus.SystemBus()
        manager, session = Manager(bus, sys.argv[3]), Session(bus)
        keep += [manager, session, LoginControl(bus, manager, session)]
        keep.append(dbus.service.BusName("org.freedesktop.login1", bus))
    elif sys.argv[1] in ("gnome", "kde"):
        bus = dbus.SessionBus()
        cookies = set()
        keep.append(DesktopScreenSaver(bus, cookies))
        if sys.argv[1] == "gnome":
            keep.append(GnomeSession(bus, cookies))
            keep.append(dbus.service.BusName("org.gnome.SessionManager", bus))
        else:
            keep.append(KdePolicyAgent(bus, cookies))
            keep.append(dbus.service.BusName("org.kde.Solid.PowerManagement.PolicyAgent", bus))
        keep.append(dbus.service.BusName("org.freedesktop.ScreenSaver", bus))
    elif sys.argv[1] == "inhibit":
        bus = dbus.SessionBus()
        play(bus, float(sys.argv[3]))
    else:
        bus = dbus.SessionBus()
        saver = ScreenSaver(bus)
        keep += [saver, ScreenSaverControl(bus, saver)]
        keep.append(dbus.service.BusName("org.freedesktop.ScreenSaver", bus))
    note("ready")
    GLib.MainLoop().run()
