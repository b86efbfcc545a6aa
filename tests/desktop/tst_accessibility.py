# SPDX-License-Identifier: MIT
"""What a screen reader finds in the running program over the accessibility
bus (AT-SPI), read with at-spi2-core's own client library. The program is
driven with real input from xdotool, never through AT-SPI: an AT-SPI action
that opens a message box would not return until the box is closed.

    desktop_session.sh /usr/bin/python3 tst_accessibility.py PROGRAM
"""

import sys
import unittest
import warnings

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

from desktop_program import Program, wait_for, xdotool  # noqa: E402

PROGRAM = None  # set from the command line

BANNER = "欢迎乘坐216路公交车，上车请刷卡（每次乘车2元）"
BALANCE_AFTER_ONE_SWIPE = "卡中还余8元"
BALANCES_AFTER_SWIPES = ["卡中还余8元", "卡中还余6元", "卡中还余4元", "卡中还余2元", "卡中还余0元",
                         "余额不足，卡中还剩0元；请从投币口投入2元"]
COINS_ACCEPTED = "投币成功,欢迎乘坐216路公交车"
COINS_ASKED_FOR = "请投入2元"


def children(accessible):
    return [accessible.get_child_at_index(i) for i in range(accessible.get_child_count())]


def descendants(accessible):
    for child in children(accessible):
        if child is not None:
            yield child
            yield from descendants(child)


def described(accessible, depth=0):
    """The accessible tree as an indented listing, for failure messages."""
    lines = ["  " * depth + f"{accessible.get_role_name()} {accessible.get_name()!r}"]
    for child in children(accessible):
        if child is not None:
            lines.append(described(child, depth + 1))
    return "\n".join(lines)


def text_of(accessible):
    return Atspi.Text.get_text(accessible, 0, Atspi.Text.get_character_count(accessible))


def related(accessible, relation):
    for entry in accessible.get_relation_set():
        if entry.get_relation_type() == relation:
            return [entry.get_target(i) for i in range(entry.get_n_targets())]
    return []


def application_of(program):
    """The program's own entry on the bus: one that has just ended may still
    be listed under the same name."""
    desktop = Atspi.get_desktop(0)
    for application in children(desktop):
        if application is not None and application.get_name() == "Korvessa" \
                and application.get_process_id() == program.process.pid:
            return application
    return None


def main_window(application):
    for window in children(application):
        if window is not None and window.get_name() == "Korvessa" and window.get_child_count() >= 6:
            return window
    return None


def click_middle_of(accessible):
    box = accessible.get_extents(Atspi.CoordType.SCREEN)
    xdotool("mousemove", box.x + box.width // 2, box.y + box.height // 2, "click", "1")


class ScreenReaderView(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        # The registry is up before the program starts, as on a desktop with
        # a screen reader running: the first question to the bus starts it.
        Atspi.get_desktop(0).get_child_count()
        cls.program = Program(PROGRAM, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
        cls.application = wait_for("the program on the accessibility bus", lambda: application_of(cls.program))
        cls.window = wait_for("the window with its six controls", lambda: main_window(cls.application))

    @classmethod
    def tearDownClass(cls):
        cls.program.stop()

    def controls(self, role):
        return [c for c in descendants(self.window) if c.get_role() == role and c.get_name() is not None]

    def text_boxes(self):
        """Text1 and Text2, told apart by where they are: Text1 is the upper one."""
        boxes = [c for c in children(self.window) if c.get_role() == Atspi.Role.TEXT]
        self.assertEqual(len(boxes), 2, "expected two text boxes in the window:\n" + described(self.window))
        return sorted(boxes, key=lambda box: box.get_extents(Atspi.CoordType.SCREEN).y)

    def message_box(self):
        for window in children(self.application):
            if window is not None and window.get_role() in (Atspi.Role.ALERT, Atspi.Role.DIALOG):
                return window
        return None

    def test_window_is_found_by_its_title(self):
        self.assertEqual(self.window.get_name(), "Korvessa")
        self.assertTrue(self.window.get_state_set().contains(Atspi.StateType.SHOWING),
                        "the window is on the bus but not showing")

    def test_window_is_described_by_its_banner(self):
        labels = [c.get_name() for c in self.controls(Atspi.Role.LABEL)]
        self.assertIn(BANNER, labels, "the banner is not among the window's labels")
        self.assertEqual(self.window.get_description(), BANNER, "the window's description")

    def test_reader_button_is_named_and_can_be_pressed(self):
        buttons = self.controls(Atspi.Role.PUSH_BUTTON)
        self.assertEqual([b.get_name() for b in buttons], ["刷卡感应区"],
                         "push buttons in the window:\n" + described(self.window))
        with warnings.catch_warnings():
            # Deprecated in libatspi for a get_name that the bindings cannot tell from the accessible's own.
            warnings.simplefilter("ignore", DeprecationWarning)
            actions = [buttons[0].get_action_name(i) for i in range(buttons[0].get_n_actions())]
        self.assertIn("Press", actions, "the reader button offers no press action")

    def test_each_box_is_labelled_by_its_label(self):
        text1, text2 = self.text_boxes()
        for box_name, box, caption in (("Text1", text1, "卡中剩余额"), ("Text2", text2, "投币口")):
            with self.subTest(box=box_name):
                labels = related(box, Atspi.RelationType.LABELLED_BY)
                self.assertEqual([label.get_name() for label in labels], [caption],
                                 f"{box_name} is labelled by the wrong labels")
                self.assertEqual(labels[0].get_role(), Atspi.Role.LABEL)
                self.assertEqual(related(labels[0], Atspi.RelationType.LABEL_FOR), [box],
                                 f"label {caption!r} is not the label for {box_name}")
                self.assertEqual(box.get_name(), caption, f"{box_name} does not take its label's text as its name")

    def test_balance_text_is_read_after_a_swipe(self):
        text1, _ = self.text_boxes()
        self.assertEqual(text_of(text1), "", "the balance box is not empty at start")
        click_middle_of(self.controls(Atspi.Role.PUSH_BUTTON)[0])
        wait_for(f"the balance box to read {BALANCE_AFTER_ONE_SWIPE!r} over AT-SPI, it reads {text_of(text1)!r}",
                 lambda: text_of(text1) == BALANCE_AFTER_ONE_SWIPE)

    def test_message_boxes_are_read_with_their_text_and_button(self):
        _, text2 = self.text_boxes()
        click_middle_of(text2)
        # Typing the fare, then taking it back, shows each of the two messages.
        for key, message in (("2", COINS_ACCEPTED), ("BackSpace", COINS_ASKED_FOR)):
            with self.subTest(key=key):
                xdotool("key", key)
                box = wait_for(f"a message box after pressing {key}", self.message_box)
                try:
                    self.assertEqual(box.get_role(), Atspi.Role.DIALOG,
                                     "a message box without a warning icon is a dialog, not an alert")
                    self.assertEqual(box.get_name(), "Korvessa", "the message box's title")
                    self.assertEqual(box.get_description(), message,
                                     "the message box's description, which a screen reader reads after its title")
                    texts = [c.get_name() for c in descendants(box)
                             if c.get_role() == Atspi.Role.LABEL and c.get_name()]
                    self.assertEqual(texts, [message], "texts in the message box:\n" + described(box))
                    buttons = [c.get_name() for c in descendants(box) if c.get_role() == Atspi.Role.PUSH_BUTTON]
                    self.assertEqual(buttons, ["确定"], "buttons in the message box:\n" + described(box))
                finally:
                    xdotool("key", "Return")
                    wait_for("the message box to close on Return", lambda: self.message_box() is None)


class BalanceAnnouncements(unittest.TestCase):
    """The balance box tells a screen reader each new balance through a
    notification that appears with it, while the focus stays on the reader
    button; and the box reads a wrapped text as the one line it is."""

    @classmethod
    def setUpClass(cls):
        cls.appeared = []  # (role, name) of each object that started showing
        cls.listener = Atspi.EventListener.new(cls._showing_changed)
        cls.listener.register("object:state-changed:showing")
        cls.program = Program(PROGRAM, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
        application = wait_for("the program on the accessibility bus", lambda: application_of(cls.program))
        cls.window = wait_for("the window with its six controls", lambda: main_window(application))

    @classmethod
    def tearDownClass(cls):
        cls.program.stop()
        cls.listener.deregister("object:state-changed:showing")

    @classmethod
    def _showing_changed(cls, event):
        if event.detail1 == 1:
            cls.appeared.append((event.source.get_role(), event.source.get_name()))

    def announcements(self):
        # Events arrive through GLib's main loop, which nothing else runs here.
        context = GLib.MainContext.default()
        while context.iteration(False):
            pass
        return [name for role, name in self.appeared if role == Atspi.Role.NOTIFICATION]

    def control(self, role):
        found = [c for c in children(self.window) if c.get_role() == role]
        return sorted(found, key=lambda c: c.get_extents(Atspi.CoordType.SCREEN).y)[0]

    def test_each_swipe_announces_the_new_balance(self):
        button = self.control(Atspi.Role.PUSH_BUTTON)
        wait_for("the reader button to have the focus", lambda: button.get_state_set().contains(Atspi.StateType.FOCUSED))
        for swipe, balance in enumerate(BALANCES_AFTER_SWIPES, start=1):
            with self.subTest(swipe=swipe):
                before = len(self.announcements())
                xdotool("key", "space")
                wait_for(f"a notification after swipe {swipe}", lambda: len(self.announcements()) > before)
                self.assertEqual(self.announcements()[before:], [balance], f"notifications after swipe {swipe}")
                self.assertTrue(button.get_state_set().contains(Atspi.StateType.FOCUSED),
                                f"the reader button lost the focus at swipe {swipe}")

    def test_wrapped_balance_reads_as_one_line(self):
        balance_box = self.control(Atspi.Role.TEXT)
        refusal = BALANCES_AFTER_SWIPES[-1]
        self.assertTrue(Atspi.EditableText.set_text_contents(balance_box, refusal))
        wait_for("the balance box to hold the refusal", lambda: text_of(balance_box) == refusal)
        first, last = (Atspi.Text.get_character_extents(balance_box, offset, Atspi.CoordType.SCREEN)
                       for offset in (0, len(refusal) - 1))
        self.assertLess(first.y, last.y, "the refusal no longer wraps in the balance box; this test needs it to")
        with warnings.catch_warnings():
            warnings.simplefilter("ignore", DeprecationWarning)  # the call Orca makes for a line
            line = Atspi.Text.get_text_at_offset(balance_box, 0, Atspi.TextBoundaryType.LINE_START)
        self.assertEqual((line.content, line.start_offset, line.end_offset), (refusal, 0, len(refusal)))


if __name__ == "__main__":
    PROGRAM = sys.argv.pop(1)
    unittest.main(verbosity=2)
