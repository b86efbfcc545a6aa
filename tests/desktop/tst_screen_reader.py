# SPDX-License-Identifier: MIT
"""What a passenger who cannot see the screen hears: Orca, the screen reader,
runs on the private desktop, the program opens, and keys from xdotool swipe
the card six times, move to each box and pay at the coin slot, each message
box closed with Enter. Each step must make Orca say exactly its lines, in order
and once each, in Chinese.

The same on GNOME, where Qt loads its GTK3 platform theme (gnome_look.py):
Orca says the very same lines.

A step's lines are those Orca says from its key until the next step's key;
before each key the test waits, with a bound, for the last line of the step
before. So a line said twice, or late, shows in the step where it fell.

    desktop_session.sh /usr/bin/python3 tst_screen_reader.py PROGRAM
"""

import re
import sys
import unittest

from desktop_program import Program, wait_for, xdotool
from gnome_look import GnomeLook, gtk_theme_loaded
from screen_reader import ScreenReader

PROGRAM = None  # set from the command line

TITLE = "Korvessa"
BANNER = "欢迎乘坐216路公交车，上车请刷卡（每次乘车2元）"
REFUSAL = "余额不足，卡中还剩0元；请从投币口投入2元"

# Orca ends a line with a full stop where it pauses, and echoes each key by its
# Chinese name ("空格" is Space) before what the key does.
WINDOW_OPENS = [f"{TITLE}.", BANNER, "刷卡感应区 按钮."]
BACK_IN_THE_COIN_BOX = ["返回键", f"{TITLE}.", BANNER, "投币口 文本."]
STEPS = [
    ("the window opens", None, WINDOW_OPENS),
    ("swipe 1", "space", ["空格", "通知 卡中还余8元."]),
    ("swipe 2", "space", ["空格", "通知 卡中还余6元."]),
    ("swipe 3", "space", ["空格", "通知 卡中还余4元."]),
    ("swipe 4", "space", ["空格", "通知 卡中还余2元."]),
    ("swipe 5", "space", ["空格", "通知 卡中还余0元."]),
    ("swipe 6, the card is empty", "space", ["空格", f"通知 {REFUSAL}."]),
    ("Tab to the balance box", "Tab", ["制表符", "卡中剩余额 文本.", f"{REFUSAL}."]),
    ("Tab to the coin box", "Tab", ["制表符", "投币口 文本."]),
    ("2 into the coin box", "2", ["2", f"{TITLE} 对话框 投币成功,欢迎乘坐216路公交车.", "确定 按钮."]),
    ("Enter closes the message box", "Return", BACK_IN_THE_COIN_BOX + ["2."]),
    ("Backspace empties the coin box", "BackSpace", ["退格键", f"{TITLE} 对话框 请投入2元.", "确定 按钮."]),
    ("Enter closes the message box", "Return", BACK_IN_THE_COIN_BOX),
]


def said(utterances):
    """The utterances as a listener hears them: a key's echo ends in a blank,
    and a blank utterance (Orca reads the emptied coin box so) says nothing."""
    return [u.strip() for u in utterances if u.strip()]


class WhatOrcaSays(unittest.TestCase):
    def test_each_step_is_spoken_once_in_chinese(self):
        self.check_each_step_is_spoken_once()

    def test_on_gnome_each_step_is_spoken_as_anywhere(self):
        with GnomeLook("Adwaita") as look:
            self.check_each_step_is_spoken_once(**look.environment)

    def check_each_step_is_spoken_once(self, **environment):
        with ScreenReader() as orca:
            started = orca.utterances()
            self.assertEqual(started[:1], ["屏幕阅读器启用。"],
                             "Orca did not announce itself in Chinese; is the zh_CN.UTF-8 locale there?")
            boundaries = [len(started)]
            with Program(PROGRAM, **environment) as program:
                if environment:
                    self.assertTrue(gtk_theme_loaded(program.process.pid), "Qt's GTK3 theme is not loaded")
                for number, (what, key, lines) in enumerate(STEPS):
                    if number > 0:
                        boundaries.append(len(orca.utterances()))
                        xdotool("key", key)
                    try:
                        wait_for(f"Orca to say {lines[-1]!r} after {what}",
                                 lambda: lines[-1] in said(orca.utterances()[boundaries[-1]:]), timeout=20)
                    except AssertionError as error:
                        self.fail(f"{error}; it said {said(orca.utterances()[boundaries[-1]:])}")
                boundaries.append(len(orca.utterances()))
            spoken = orca.utterances()

        transcript = "\n".join(f"  {u!r}" for u in spoken)
        for (what, _, lines), start, end in zip(STEPS, boundaries, boundaries[1:]):
            with self.subTest(step=what):
                self.assertEqual(said(spoken[start:end]), lines, f"what Orca said after {what}; all it said:\n{transcript}")
        for utterance in spoken:
            with self.subTest(utterance=utterance):
                self.assertIsNone(re.search("[A-Za-z]", utterance.replace(TITLE, "")), "English words in what Orca said")


if __name__ == "__main__":
    PROGRAM = sys.argv.pop(1)
    unittest.main(verbosity=2)
