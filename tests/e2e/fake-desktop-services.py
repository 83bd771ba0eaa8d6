#!/usr/bin/python3
"""Small stand-ins for the desktop services Chronvel listens to, on private buses.

  fake-desktop-services.py login1 <log file> <database>   (system bus)
  fake-desktop-services.py screensaver <log file>        (session bus)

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
            found.append(("idle", "video player", "playing", "block", 0, 2))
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


if __name__ == "__main__":
    dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
    LOG = sys.argv[2]
    keep = []
    if sys.argv[1] == "login1":
        bus = dbus.SystemBus()
        manager, session = Manager(bus, sys.argv[3]), Session(bus)
        keep += [manager, session, LoginControl(bus, manager, session)]
        keep.append(dbus.service.BusName("org.freedesktop.login1", bus))
    else:
        bus = dbus.SessionBus()
        saver = ScreenSaver(bus)
        keep += [saver, ScreenSaverControl(bus, saver)]
        keep.append(dbus.service.BusName("org.freedesktop.ScreenSaver", bus))
    note("ready")
    GLib.MainLoop().run()
