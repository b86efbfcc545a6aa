# SPDX-License-Identifier: MIT
"""What a program on GNOME meets of the desktop's look, on the private
desktop of desktop_session.sh: XDG_CURRENT_DESKTOP=GNOME, under which Qt
loads its GTK3 platform theme (Debian's qt6-gtk-platformtheme, which every
default GNOME system has), and GNOME's XSETTINGS daemon, gsd-xsettings, which
hands X programs the GTK theme set in GNOME's settings, here a key file of
the session's own. GNOME's settings name the theme in
org.gnome.desktop.interface gtk-theme (Adwaita, Adwaita-dark for the legacy
dark style, HighContrast for the high-contrast switch); their newer
color-scheme, all that the dark style of GNOME 43's Settings sets, reaches no
GTK 3 program.

    with GnomeLook("Adwaita-dark") as look:
        Program(PROGRAM, **look.environment)
"""

import os
import subprocess
import sys

from desktop_program import Stops, end_process, wait_for

XSETTINGS = "/usr/libexec/gsd-xsettings"

# The GTK theme and face a GTK 3 program on this display is given, as GTK
# itself reads them.
GTK_SEES = """
import gi
gi.require_version("Gtk", "3.0")
from gi.repository import Gtk
settings = Gtk.Settings.get_default()
print(settings.props.gtk_theme_name, settings.props.gtk_font_name, sep="|")
"""


class GnomeLook(Stops):
    """GNOME's settings daemon for X programs, serving `gtk_theme` (and any
    other keys of org.gnome.desktop.interface given), as a context manager
    that stops it on leaving. `environment` is what a program started on
    GNOME has besides the session's own."""

    environment = {"XDG_CURRENT_DESKTOP": "GNOME"}

    def __init__(self, gtk_theme, **interface):
        folder = os.path.join(os.environ["XDG_CONFIG_HOME"], "glib-2.0", "settings")
        os.makedirs(folder, exist_ok=True)
        keys = dict(interface, **{"gtk-theme": gtk_theme})
        with open(os.path.join(folder, "keyfile"), "w", encoding="utf-8") as keyfile:
            keyfile.write("[org/gnome/desktop/interface]\n")
            keyfile.writelines(f"{key}='{value}'\n" for key, value in keys.items())
        environment = dict(os.environ, GSETTINGS_BACKEND="keyfile")
        # The face too, which GTK's own defaults name otherwise, so that the
        # daemon is known to serve, and not only GTK's default theme seen.
        face = subprocess.run(["gsettings", "get", "org.gnome.desktop.interface", "font-name"], env=environment,
                              check=True, capture_output=True, text=True).stdout.strip().strip("'")
        self._served_settings = f"{gtk_theme}|{face}"
        self._log = open(os.path.join(os.environ["XDG_CACHE_HOME"], "gsd-xsettings.log"), "w+")
        self.process = subprocess.Popen([XSETTINGS], env=environment, stdout=self._log, stderr=self._log)
        try:
            wait_for(f"gsd-xsettings to give GTK programs the theme {gtk_theme}", self._served)
        except BaseException:
            self.stop()
            raise

    def _served(self):
        if self.process.poll() is not None:
            self._log.seek(0)
            raise AssertionError(f"gsd-xsettings ended with status {self.process.returncode}: {self._log.read()[-600:]}")
        # Kept off the accessibility bus, where GTK would otherwise list it.
        seen = subprocess.run([sys.executable, "-B", "-c", GTK_SEES], env=dict(os.environ, NO_AT_BRIDGE="1"),
                              capture_output=True, text=True)
        return seen.stdout.strip() == self._served_settings

    def stop(self):
        if self._log.closed:
            return
        end_process(self.process, timeout=5)
        self._log.close()


def gtk_theme_loaded(pid):
    """Whether the process has loaded Qt's GTK3 platform theme."""
    with open(f"/proc/{pid}/maps", encoding="utf-8") as maps:
        return "/libqgtk3.so" in maps.read()
