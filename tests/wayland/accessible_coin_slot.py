# SPDX-License-Identifier: MIT
"""Prints what a screen reader finds of the program's coin slot over AT-SPI,
tab-separated: where it is on the screen (X, Y, WIDTH, HEIGHT), its
selection (START, END; -1 -1 where nothing is selected), then its text.
Exits 1, saying why on stderr, where there is no coin slot to read.

    accessible_coin_slot.py PID
"""

import sys

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402


def children(node):
    return [node.get_child_at_index(index) for index in range(node.get_child_count())]


def coin_slot(pid):
    """The lower of the two text boxes of the program's main window."""
    for application in children(Atspi.get_desktop(0)):
        if application is None or application.get_process_id() != pid:
            continue
        for window in children(application):
            if window is None or window.get_role() in (Atspi.Role.DIALOG, Atspi.Role.ALERT):
                continue
            boxes = [child for child in children(window) if child is not None and child.get_role() == Atspi.Role.TEXT]
            if len(boxes) == 2:
                return max(boxes, key=lambda box: box.get_extents(Atspi.CoordType.SCREEN).y)
    return None


try:
    slot = coin_slot(int(sys.argv[1]))
    if slot is None:
        sys.exit(f"accessible_coin_slot: process {sys.argv[1]} shows no coin slot over AT-SPI")
    place = slot.get_extents(Atspi.CoordType.SCREEN)
    selection = (-1, -1)
    if Atspi.Text.get_n_selections(slot) > 0:
        chosen = Atspi.Text.get_selection(slot, 0)
        selection = (chosen.start_offset, chosen.end_offset)
    text = Atspi.Text.get_text(slot, 0, Atspi.Text.get_character_count(slot))
except GLib.Error as error:
    sys.exit(f"accessible_coin_slot: {error.message}")
print(f"{place.x}\t{place.y}\t{place.width}\t{place.height}\t{selection[0]}\t{selection[1]}\t{text}")
