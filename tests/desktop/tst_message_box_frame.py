# SPDX-License-Identifier: MIT
"""What the window manager is told of a message box, and what becomes of the
window when the box is minimised. The box is a modal dialog of the window
(its type, its state, its transient parent) that asks for a close button
only (the Motif hints, which mutter and KWin read). openbox keeps its own
minimise button on every dialog, and minimises the window with the box: the
window must then come back with the box over it, and answer again once the
box is closed, never left alive-looking and deaf.

    desktop_session.sh /usr/bin/python3 tst_message_box_frame.py PROGRAM
"""

import re
import subprocess
import sys
import unittest

from desktop_program import Program, wait_for, xdotool

PROGRAM = None  # set from the command line

# The Motif hints' function bits (Xm/MwmUtil.h).
MWM_HINTS_FUNCTIONS = 1
MWM_FUNC_MINIMIZE = 8
MWM_FUNC_MAXIMIZE = 16
MWM_FUNC_CLOSE = 32


def window_property(window, name):
    """The property's value as xprop writes it after '=', or '' if unset."""
    said = subprocess.run(["xprop", "-id", str(window), name], capture_output=True, text=True).stdout
    return said.split("=", 1)[1].strip() if "=" in said else said.split(":", 1)[-1].strip()


def visible_windows():
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Korvessa$"],
                           capture_output=True, text=True).stdout.split()
    return sorted(int(w) for w in found)


def active_window():
    return subprocess.run(["xdotool", "getactivewindow"], capture_output=True, text=True).stdout.strip()


class MessageBoxFrame(unittest.TestCase):
    def test_box_is_a_modal_dialog_that_minimises_with_its_window(self):
        with Program(PROGRAM) as program:
            window = program.window
            wait_for("the main window to be active", lambda: active_window() == str(window))
            xdotool("key", "Tab", "Tab", "2")
            box = wait_for("a message box", lambda: next((w for w in visible_windows() if w != window), None))
            wait_for("the box to be active", lambda: active_window() == str(box))

            self.assertTrue(window_property(box, "_NET_WM_WINDOW_TYPE").startswith("_NET_WM_WINDOW_TYPE_DIALOG"),
                            f"the box's type: {window_property(box, '_NET_WM_WINDOW_TYPE')}")
            self.assertIn("_NET_WM_STATE_MODAL", window_property(box, "_NET_WM_STATE"))
            self.assertEqual(int(re.search(r"0x[0-9a-f]+", window_property(box, "WM_TRANSIENT_FOR")).group(0), 16),
                             window, "the box is not a dialog of the program's window")
            hints = [int(field, 16) for field in window_property(box, "_MOTIF_WM_HINTS").split(", ")]
            self.assertTrue(hints[0] & MWM_HINTS_FUNCTIONS, f"the box's Motif hints name no functions: {hints}")
            self.assertEqual(hints[1] & (MWM_FUNC_MINIMIZE | MWM_FUNC_MAXIMIZE | MWM_FUNC_CLOSE), MWM_FUNC_CLOSE,
                             f"the box asks for more than a close button: functions {hints[1]:#x}")
            self.assertNotIn("MAXIMIZE", window_property(box, "_NET_WM_ALLOWED_ACTIONS"))

            # Minimised, as openbox's button does, the box takes the window
            # with it; the window brings both back, the box in front.
            xdotool("windowminimize", "--sync", box)
            wait_for("the window to go with its box", lambda: visible_windows() == [])
            xdotool("windowactivate", "--sync", window)
            wait_for("the window and its box back, the box active",
                     lambda: visible_windows() == sorted([window, box]) and active_window() == str(box))
            xdotool("key", "Return")
            wait_for("the box to close and the window to be active",
                     lambda: visible_windows() == [window] and active_window() == str(window))
            # The window answers: Backspace in the coin slot opens a box.
            xdotool("key", "BackSpace")
            wait_for("the box the emptied coin slot opens", lambda: len(visible_windows()) == 2)
            xdotool("key", "Return")
            wait_for("that box to close", lambda: visible_windows() == [window])


if __name__ == "__main__":
    PROGRAM = sys.argv.pop(1)
    unittest.main(verbosity=2)
