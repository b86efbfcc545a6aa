# SPDX-License-Identifier: MIT
"""Typing into the coin box through a real input method, as a passenger on a
Chinese desktop does: fcitx5, and then ibus, each with its pinyin engine and a
full-width mode (input_method.py), run on the private desktop, the program
talks to each through its Qt frontend, and xdotool presses the keys, 40 ms
apart where a step has several, as a quick passenger types them.

Each row of a table starts the program afresh and takes its steps in order.
What a step caused is read from the window: how many message boxes the
window manager was handed while the step ran and the most at once (xprop
hears every box, however soon the next key closed it), what each box said
(AT-SPI), and the coin box's text once the step's box is closed with Enter.
A step with no box waits instead for what its keys do: fcitx5 reporting
pinyin turned on or off, or the coin box's selection.

    desktop_session.sh /usr/bin/python3 tst_input_method.py PROGRAM
"""

import os
import queue
import re
import subprocess
import sys
import threading
import unittest
from dataclasses import dataclass

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

from desktop_program import Program, end_process, wait_for, xdotool  # noqa: E402
from input_method import Fcitx5, Ibus  # noqa: E402

PROGRAM = None  # set from the command line

ACCEPTED = "投币成功,欢迎乘坐216路公交车"
PAY_TWO = "请投入2元"
IDEOGRAPHIC_SPACE = "\u3000"


@dataclass
class Step:
    what: str
    keys: list
    box: str = None        # the one message box the keys must show
    text: str = None       # the coin box's text after that box
    method: str = None     # or the input method the keys must turn to
    selection: tuple = None  # or the coin box's selection they must make


def pinyin_on():
    return Step("Ctrl+Space turns pinyin on", ["ctrl+space"], method="pinyin")


FCITX5_ROWS = [
    ("2 typed straight in: one box, accepted", [
        Step("2", ["2"], ACCEPTED, "2"),
    ]),
    ("2, then pinyin yuan committed as 元: one box after each", [
        pinyin_on(),
        Step("2", ["2"], ACCEPTED, "2"),
        Step("y u a n, then Space picks 元", ["y", "u", "a", "n", "space"], ACCEPTED, "2元"),
    ]),
    ("pinyin over a selected 2: one box, at the commit, and no key lost", [
        Step("2", ["2"], ACCEPTED, "2"),
        pinyin_on(),
        Step("Shift+Home selects the 2", ["shift+Home"], selection=(0, 1)),
        Step("e, then Space picks 而 in place of the 2", ["e", "space"], PAY_TWO, "而"),
        Step("typing goes on: y u a n, then Space picks 元", ["y", "u", "a", "n", "space"], PAY_TWO, "而元"),
    ]),
    ("full width: a space, then 2, reads as the fare", [
        pinyin_on(),
        Step("Shift+Space turns full width on, then Space types U+3000", ["shift+space", "space"], PAY_TWO,
             IDEOGRAPHIC_SPACE),
        Step("Ctrl+Space turns pinyin off", ["ctrl+space"], method="keyboard-us"),
        Step("2", ["2"], ACCEPTED, IDEOGRAPHIC_SPACE + "2"),
    ]),
]

# ibus-libpinyin starts in its Chinese mode, and its first word for e is 俄.
IBUS_ROWS = [
    ("2, then pinyin yuan committed as 元: one box after each", [
        Step("2", ["2"], ACCEPTED, "2"),
        Step("y u a n, then Space picks 元", ["y", "u", "a", "n", "space"], ACCEPTED, "2元"),
    ]),
    ("pinyin over a selected 2: one box, at the commit, and nothing committed twice", [
        Step("2", ["2"], ACCEPTED, "2"),
        Step("Shift+Home selects the 2", ["shift+Home"], selection=(0, 1)),
        Step("e, then Space picks 俄 in place of the 2", ["e", "space"], PAY_TWO, "俄"),
        Step("typing goes on: y u a n, then Space picks 元", ["y", "u", "a", "n", "space"], PAY_TWO, "俄元"),
    ]),
    ("full width: a space, then 2, reads as the fare", [
        Step("Shift+Space turns full width on, then Space types U+3000", ["shift+space", "space"], PAY_TWO,
             IDEOGRAPHIC_SPACE),
        Step("Shift+Space turns it off, then 2", ["shift+space", "2"], ACCEPTED, IDEOGRAPHIC_SPACE + "2"),
    ]),
]


def children(accessible):
    return [accessible.get_child_at_index(i) for i in range(accessible.get_child_count())]


def text_of(accessible):
    return Atspi.Text.get_text(accessible, 0, Atspi.Text.get_character_count(accessible))


def selection_of(accessible):
    if Atspi.Text.get_n_selections(accessible) == 0:
        return None
    chosen = Atspi.Text.get_selection(accessible, 0)
    return chosen.start_offset, chosen.end_offset


def focused(accessible):
    return accessible.get_state_set().contains(Atspi.StateType.FOCUSED)


def is_box(accessible):
    return accessible.get_role() in (Atspi.Role.DIALOG, Atspi.Role.ALERT)


class Boxes:
    """The program's message boxes from the moment forget() is called: how
    many the window manager was handed and the most it held at once, from
    xprop spying on its list of windows (which hears every box, however soon
    it closed), and what each box said, read over AT-SPI while it is open."""

    def __init__(self, application, window):
        self._application = application
        self._window = window
        self._spy = subprocess.Popen(["xprop", "-root", "-spy", "_NET_CLIENT_LIST"], stdout=subprocess.PIPE,
                                     text=True)
        self._lists = queue.Queue()
        self._listener = threading.Thread(target=self._listen, daemon=True)
        self._listener.start()
        self._open, self._handed, self._read, self.most_at_once = set(), set(), {}, 0
        wait_for("xprop to report the window manager's list of windows", self._heard)
        self.forget()

    def _listen(self):
        for line in self._spy.stdout:
            self._lists.put({int(window, 16) for window in re.findall(r"0x[0-9a-f]+", line)})

    def _heard(self):
        return not self._lists.empty()

    def pump(self):
        while not self._lists.empty():
            self._open = self._lists.get() - {self._window}
            self._handed |= self._open
            self.most_at_once = max(self.most_at_once, len(self._open))
        for window in children(self._application):
            if window is not None and is_box(window) and window not in self._read:
                try:
                    self._read[window] = window.get_description()
                except GLib.Error:
                    pass  # closed while being read
        return len(self._open)

    def forget(self):
        self.pump()
        self._handed = set(self._open)
        self._read = {}
        self.most_at_once = len(self._open)

    def shown(self):
        """How many boxes were shown, and the texts of those read."""
        self.pump()
        return len(self._handed), list(self._read.values())

    def stop(self):
        end_process(self._spy, timeout=5)
        self._listener.join()
        self._spy.stdout.close()


def application_of(pid):
    for application in children(Atspi.get_desktop(0)):
        if application is not None and application.get_name() == "Korvessa" and application.get_process_id() == pid:
            return application
    return None


def coin_box(application):
    """Text2, the lower of the main window's two text boxes."""
    for window in children(application):
        if window is None or window.get_name() != "Korvessa" or is_box(window):
            continue
        boxes = [c for c in children(window) if c is not None and c.get_role() == Atspi.Role.TEXT]
        if len(boxes) == 2:
            return max(boxes, key=lambda box: box.get_extents(Atspi.CoordType.SCREEN).y)
    return None


def box_with_focus(application):
    """A message box of the program whose OK button has the focus, so that
    Enter goes to it."""
    for window in children(application):
        if window is not None and is_box(window):
            stack = children(window)
            while stack:
                child = stack.pop()
                if child is None:
                    continue
                if child.get_role() == Atspi.Role.PUSH_BUTTON and focused(child):
                    return window
                stack.extend(children(child))
    return None


class TypingThroughAnInputMethod:
    """The rows of one input method's table, each in a program of its own;
    a test case names the input method and its table."""

    input_method = None
    rows = None

    @classmethod
    def setUpClass(cls):
        Atspi.get_desktop(0).get_child_count()  # the registry is up before the programs start
        cls.im = cls.input_method()

    @classmethod
    def tearDownClass(cls):
        cls.im.stop()

    def test_each_change_gives_one_box_and_nothing_is_lost(self):
        name = os.path.basename(PROGRAM)
        for row, steps in self.rows:
            with self.subTest(row=row):
                print(f"{row}:", flush=True)
                wait_for("the input method to drop the input contexts of the row before",
                         lambda: self.im.contexts_gone(name))
                with Program(PROGRAM, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", **self.im.environment) as program:
                    self.take_steps(program, name, steps)

    def take_steps(self, program, name, steps):
        application = wait_for("the program on the accessibility bus",
                               lambda: application_of(program.process.pid))
        text2 = wait_for("the window with its coin box", lambda: coin_box(application))
        xdotool("key", "Tab", "Tab")
        wait_for("the coin box to take the focus after Tab, Tab", lambda: focused(text2))
        wait_for("the program's input context", lambda: self.im.has_context(name))
        boxes = Boxes(application, program.window)
        try:
            for step in steps:
                self.take_step(step, boxes, application, text2)
        finally:
            boxes.stop()

    def take_step(self, step, boxes, application, text2):
        def seen():
            count, texts = boxes.shown()
            return (f"{count} box(es) shown, reading {texts}, at most {boxes.most_at_once} at once, "
                    f"{boxes.pump()} open now; the coin box reads {text_of(text2)!r}")

        boxes.forget()
        xdotool("key", "--delay", "40", *step.keys)
        try:
            if step.method is not None:
                wait_for(f"the input method to report {step.method}", lambda: self.im.current_input_method() == step.method)
            elif step.selection is not None:
                wait_for(f"the coin box's selection to be {step.selection}",
                         lambda: selection_of(text2) == step.selection)
            else:
                wait_for("a message box with the focus", lambda: boxes.pump() and box_with_focus(application))
                xdotool("key", "Return")
                wait_for("every message box to close on Enter", lambda: boxes.pump() == 0)
                wait_for("the coin box to have the focus back", lambda: focused(text2))
        except AssertionError as stuck:
            raise AssertionError(f"{step.what}: {stuck}; {seen()}") from None
        print(f"  {step.what}: {seen()}", flush=True)
        count, texts = boxes.shown()
        expected = [step.box] if step.box else []
        self.assertEqual((count, texts, boxes.most_at_once), (len(expected), expected, len(expected)),
                         f"{step.what}: (boxes shown, their texts, most open at once); {seen()}")
        if step.text is not None:
            self.assertEqual(text_of(text2), step.text, f"{step.what}: the coin box's text")


class ThroughFcitx5(TypingThroughAnInputMethod, unittest.TestCase):
    input_method = Fcitx5
    rows = FCITX5_ROWS


class ThroughIbus(TypingThroughAnInputMethod, unittest.TestCase):
    input_method = Ibus
    rows = IBUS_ROWS


if __name__ == "__main__":
    PROGRAM = sys.argv.pop(1)
    unittest.main(verbosity=2)
