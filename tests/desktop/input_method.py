# SPDX-License-Identifier: MIT
"""The two input methods a Chinese desktop runs, on the private desktop of
desktop_session.sh, each with its pinyin engine and a full-width mode, set up
as a passenger's would be. Each keeps its settings and its engine's learnt
words in a folder of its own, so every run starts from Debian's dictionaries.

fcitx5 (Fcitx5): the US keyboard and pinyin in one group, Ctrl+Space to turn
pinyin on and off, and Shift+Space to turn the full-width module on and off
(that module has no key of its own until one is set). Programs reach it over
the session bus through its Qt 6 frontend (QT_IM_MODULE=fcitx).

ibus (Ibus): ibus-libpinyin as the engine, in its Chinese mode, and
Shift+Space to switch between half- and full-width letters (no key by
default either). Programs reach it over ibus's own bus through Qt's ibus
frontend (QT_IM_MODULE=ibus), which reads the bus's address from ibus's
settings folder.

    with Fcitx5() as im:  # or Ibus()
        program = Program(PATH, **im.environment)
        wait_for(..., lambda: im.has_context(NAME))
"""

import os
import subprocess
import tempfile

import gi

gi.require_version("Gio", "2.0")
from gi.repository import Gio, GLib  # noqa: E402

from desktop_program import Stops, end_process, wait_for  # noqa: E402

PROFILE = """\
[Groups/0]
Name=Default
Default Layout=us
DefaultIM=pinyin

[Groups/0/Items/0]
Name=keyboard-us
Layout=

[Groups/0/Items/1]
Name=pinyin
Layout=

[GroupOrder]
0=Default
"""

SETTINGS = """\
[Hotkey/TriggerKeys]
0=Control+space
"""

FULL_WIDTH_SETTINGS = """\
[Hotkey]
0=Shift+space
"""

# What the test needs and nothing that reaches for another bus, a Wayland
# compositor or the network: the X connection, the session bus frontend that
# the Qt frontend talks to, the keyboard, pinyin with the punctuation module
# it depends on, the full-width module, and the candidate window.
ADDONS = "xcb,dbus,dbusfrontend,keyboard,pinyin,punctuation,fullwidth,classicui"


class Fcitx5(Stops):
    """fcitx5 on the caller's display and session bus, as a context manager
    that stops it on leaving."""

    environment = {"QT_IM_MODULE": "fcitx"}

    def __init__(self):
        self._folder = tempfile.TemporaryDirectory(prefix="fcitx5-")
        folder = self._folder.name
        config = os.path.join(folder, "config", "fcitx5")
        os.makedirs(os.path.join(config, "conf"))
        for name, text in (("profile", PROFILE), ("config", SETTINGS),
                           (os.path.join("conf", "fullwidth.conf"), FULL_WIDTH_SETTINGS)):
            with open(os.path.join(config, name), "w") as file:
                file.write(text)
        environment = dict(os.environ, XDG_CONFIG_HOME=os.path.join(folder, "config"),
                           XDG_DATA_HOME=os.path.join(folder, "data"), XDG_CACHE_HOME=os.path.join(folder, "cache"))
        self._log = open(os.path.join(folder, "fcitx5.log"), "w+")
        self._bus = Gio.bus_get_sync(Gio.BusType.SESSION)
        try:
            self.process = subprocess.Popen(["fcitx5", "--disable=all", f"--enable={ADDONS}"], env=environment,
                                            stdout=self._log, stderr=subprocess.STDOUT)
        except FileNotFoundError:
            self._log.close()
            self._folder.cleanup()
            raise AssertionError("fcitx5 is not installed (scripts/packages-test.txt lists it)") from None
        try:
            wait_for("fcitx5 to take input contexts on the session bus", self._answers, timeout=20)
        except BaseException:
            self.stop()
            raise

    def _call(self, method):
        reply = self._bus.call_sync("org.fcitx.Fcitx5", "/controller", "org.fcitx.Fcitx.Controller1", method,
                                    None, None, Gio.DBusCallFlags.NO_AUTO_START, 5000, None)
        return reply.unpack()[0]

    def _answers(self):
        """Whether the frontend that the Qt frontend asks for input contexts
        is there: a program that asks before then never gets one."""
        if self.process.poll() is not None:
            raise AssertionError(f"fcitx5 ended with status {self.process.returncode}; it said:\n{self.said()}")
        try:
            reply = self._bus.call_sync("org.fcitx.Fcitx5", "/org/freedesktop/portal/inputmethod",
                                        "org.freedesktop.DBus.Introspectable", "Introspect", None, None,
                                        Gio.DBusCallFlags.NO_AUTO_START, 5000, None)
        except GLib.Error:
            return False
        return '"org.fcitx.Fcitx.InputMethod1"' in reply.unpack()[0]

    def said(self):
        self._log.seek(0)
        return self._log.read()[-3000:]

    def current_input_method(self):
        """The input method of the focused window's input context."""
        return self._call("CurrentInputMethod")

    def _contexts(self, program):
        """fcitx5's lines for the input contexts of a program, named by its
        file name: "IC [id] program:NAME frontend:dbus cap:... focus:1"."""
        return [line for line in self._call("DebugInfo").splitlines() if f" program:{program} " in line]

    def has_context(self, program):
        """Whether the program has an input context. One that shows focus:0
        while its window has the focus, as happens now and then as the
        program starts, gets the focus again with the next key the Qt
        frontend sends."""
        return bool(self._contexts(program))

    def contexts_gone(self, program):
        """Whether the contexts of programs that have ended are gone."""
        return not self.has_context(program)

    def stop(self):
        if self._log.closed:
            return
        end_process(self.process, timeout=10)
        self._log.close()
        self._folder.cleanup()


LIBPINYIN_SETTINGS = """\
[com/github/libpinyin/ibus-libpinyin/libpinyin]
letter-switch='<Shift>space'
"""


class Ibus(Stops):
    """ibus-daemon with ibus-libpinyin on the caller's display, as a context
    manager that stops it, and the engine it started, on leaving. The
    session's settings are kept in memory (desktop_session.sh); ibus and
    its engine read theirs from a key file of their own."""

    def __init__(self):
        self._folder = tempfile.TemporaryDirectory(prefix="ibus-")
        folder = self._folder.name
        settings = os.path.join(folder, "config", "glib-2.0", "settings")
        os.makedirs(settings)
        with open(os.path.join(settings, "keyfile"), "w") as file:
            file.write(LIBPINYIN_SETTINGS)
        self._environment = dict(os.environ, XDG_CONFIG_HOME=os.path.join(folder, "config"),
                                 XDG_DATA_HOME=os.path.join(folder, "data"),
                                 XDG_CACHE_HOME=os.path.join(folder, "cache"), GSETTINGS_BACKEND="keyfile")
        self._log = open(os.path.join(folder, "ibus.log"), "w+")
        try:
            self.process = subprocess.Popen(["ibus-daemon", "--panel=disable", "--emoji-extension=disable"],
                                            env=self._environment, stdout=self._log, stderr=subprocess.STDOUT)
        except FileNotFoundError:
            self._log.close()
            self._folder.cleanup()
            raise AssertionError("ibus is not installed (scripts/packages-test.txt lists it)") from None
        try:
            address = wait_for("ibus-daemon to say where its bus is", self._address, timeout=20)
            # Qt's frontend finds the bus where ibus writes its address, in
            # the folder for settings.
            self.environment = {"QT_IM_MODULE": "ibus", "XDG_CONFIG_HOME": self._environment["XDG_CONFIG_HOME"]}
            self._bus = Gio.DBusConnection.new_for_address_sync(
                address, Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION,
                None, None)
            wait_for("ibus to take libpinyin as its engine", self._engine_set, timeout=20)
        except BaseException:
            self.stop()
            raise

    def _ibus(self, *args):
        return subprocess.run(["ibus", *args], env=self._environment, capture_output=True, text=True)

    def _address(self):
        if self.process.poll() is not None:
            raise AssertionError(f"ibus-daemon ended with status {self.process.returncode}; it said:\n{self.said()}")
        answer = self._ibus("address")
        return answer.stdout.strip() if answer.returncode == 0 and answer.stdout.startswith("unix:") else None

    def _engine_set(self):
        self._ibus("engine", "libpinyin")  # fails until the engine has started, though it starts it
        return self._ibus("engine").stdout.strip() == "libpinyin"

    def said(self):
        self._log.seek(0)
        return self._log.read()[-3000:]

    def has_context(self, program):
        """Whether an input context has the focus; ibus does not say whose."""
        try:
            self._bus.call_sync("org.freedesktop.IBus", "/org/freedesktop/IBus", "org.freedesktop.IBus",
                                "CurrentInputContext", None, None, Gio.DBusCallFlags.NONE, 5000, None)
        except GLib.Error:
            return False
        return True

    def contexts_gone(self, program):
        return True  # a context is the focused one only while its window has the focus

    def stop(self):
        if self._log.closed:
            return
        end_process(self.process, timeout=10, ask=lambda: self._ibus("exit"))
        self._log.close()
        self._folder.cleanup()
