# SPDX-License-Identifier: MIT
"""The program on GNOME, where Qt loads its GTK3 platform theme and with it
GTK, as a screen reader finds it over the accessibility bus (AT-SPI). Qt
draws and tells the screen reader everything; GTK, which only lends Qt its
settings, has nothing to show there, and must not appear as an application
of its own: one application, Korvessa, with the window, and one connection
to the bus. A screen reader runs, as Orca tells the session: through the
bus's own ScreenReaderEnabled status. The program is started as GNOME
starts it, with nothing set for it.

    desktop_session.sh /usr/bin/python3 tst_gnome_accessibility.py PROGRAM
"""

import sys
import unittest

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, Gio, GLib  # noqa: E402

from desktop_program import Program, wait_for  # noqa: E402
from gnome_look import GnomeLook, gtk_theme_loaded  # noqa: E402
from tst_accessibility import children, described, main_window  # noqa: E402

PROGRAM = None  # set from the command line


def call(bus, destination, path, interface, method, arguments=None, reply="()"):
    return bus.call_sync(destination, path, interface, method, arguments, GLib.VariantType(reply),
                         Gio.DBusCallFlags.NONE, 10000, None).unpack()


def tell_screen_reader_running(running):
    """As Orca does as it starts and ends: the session's accessibility bus
    says whether a screen reader runs, which is what Qt asks."""
    session = Gio.bus_get_sync(Gio.BusType.SESSION)
    call(session, "org.a11y.Bus", "/org/a11y/bus", "org.freedesktop.DBus.Properties", "Set",
         GLib.Variant("(ssv)", ("org.a11y.Status", "ScreenReaderEnabled", GLib.Variant("b", running))))


def connections_of(pid):
    """The program's connections to the accessibility bus, by their unique names."""
    session = Gio.bus_get_sync(Gio.BusType.SESSION)
    (address,) = call(session, "org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress", reply="(s)")
    bus = Gio.DBusConnection.new_for_address_sync(
        address, Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION)
    try:
        (names,) = call(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "ListNames",
                        reply="(as)")
        found = []
        for name in names:
            if not name.startswith(":"):
                continue
            try:
                (owner,) = call(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                "GetConnectionUnixProcessID", GLib.Variant("(s)", (name,)), "(u)")
            except GLib.Error:  # gone since the list was made
                continue
            if owner == pid:
                found.append(name)
        return found
    finally:
        bus.close_sync(None)


def applications_of(pid):
    """The applications the accessibility registry lists for the process:
    (name, toolkit, number of windows)."""
    desktop = Atspi.get_desktop(0)
    return [(a.get_name(), a.get_toolkit_name(), a.get_child_count())
            for a in children(desktop) if a is not None and a.get_process_id() == pid]


class OnGnome(unittest.TestCase):
    def test_one_application_holds_the_window(self):
        # The registry is up before the program starts, as on a desktop.
        Atspi.get_desktop(0).get_child_count()
        tell_screen_reader_running(True)
        self.addCleanup(tell_screen_reader_running, False)
        with GnomeLook("Adwaita") as look, Program(PROGRAM, **look.environment) as program:
            pid = program.process.pid
            self.assertTrue(gtk_theme_loaded(pid), "Qt's GTK3 theme is not loaded: is qt6-gtk-platformtheme installed?")
            qt = wait_for("the program's window on the accessibility bus", lambda: [
                a for a in children(Atspi.get_desktop(0))
                if a is not None and a.get_process_id() == pid and main_window(a) is not None])
            # GTK connects to the bus as the application object is made, and
            # lists itself at the first turn of the event loop, long before
            # the window shows.
            self.assertEqual(applications_of(pid), [("Korvessa", "Qt", 1)],
                             "the applications on the accessibility bus for the program:\n"
                             + "\n".join(described(a) for a in children(Atspi.get_desktop(0))
                                         if a is not None and a.get_process_id() == pid))
            self.assertEqual(len(connections_of(pid)), 1, "the program's connections to the accessibility bus")
            self.assertEqual(len(children(main_window(qt[0]))), 6, "the window's controls")


if __name__ == "__main__":
    PROGRAM = sys.argv.pop(1)
    unittest.main(verbosity=2)
