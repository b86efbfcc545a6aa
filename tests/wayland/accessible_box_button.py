# SPDX-License-Identifier: MIT
"""Prints what a screen reader finds of the program's message box button
over AT-SPI: its name, then where it is on the screen, X and Y,
tab-separated. Waits up to 10 s for an open box; says so on stderr and
exits 1 without one."""

import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402


def buttons_in_dialogs(node, in_dialog=False):
    try:
        role = node.get_role()
    except gi.repository.GLib.Error:
        return
    in_dialog = in_dialog or role == Atspi.Role.DIALOG
    if in_dialog and role == Atspi.Role.PUSH_BUTTON:
        yield node
    for index in range(node.get_child_count()):
        child = node.get_child_at_index(index)
        if child is not None:
            yield from buttons_in_dialogs(child, in_dialog)


def box_button():
    desktop = Atspi.get_desktop(0)
    for index in range(desktop.get_child_count()):
        application = desktop.get_child_at_index(index)
        if application is not None and application.get_name() == "Korvessa":
            for button in buttons_in_dialogs(application):
                return button
    return None


deadline = time.monotonic() + 10
while (button := box_button()) is None:
    if time.monotonic() > deadline:
        sys.exit("accessible_box_button: no message box button over AT-SPI after 10 s")
    time.sleep(0.1)
place = button.get_extents(Atspi.CoordType.SCREEN)
print(f"{button.get_name()}\t{place.x}\t{place.y}")
