# SPDX-License-Identifier: MIT
"""The window manager shows each message box's whole title. The title bar of
a box, as openbox draws it, is compared with the title bar of the program's
main window, which has the same title and room to spare: the title's drawing
there, found by blanking the main window's title for a moment, must appear
unchanged in the box's title bar, not cut short or elided.

    desktop_session.sh /usr/bin/python3 tst_message_box_title.py PROGRAM
"""

import re
import subprocess
import sys
import unittest

from desktop_program import Image, Program, client_size, wait_for, xdotool

PROGRAM = None  # set from the command line


def frame_title_bar(window):
    """Where the window manager's title bar of `window` lies on the screen:
    (x, y, width, height) of the frame above the client area."""
    extents = subprocess.run(["xprop", "-id", str(window), "_NET_FRAME_EXTENTS"], check=True,
                             capture_output=True, text=True).stdout
    found = re.search(r"= (\d+), (\d+), (\d+), (\d+)", extents)
    if not found:
        return None
    left, right, top, _ = map(int, found.groups())
    info = subprocess.run(["xwininfo", "-id", str(window)], check=True, capture_output=True, text=True).stdout
    x = int(re.search(r"Absolute upper-left X:\s+(-?\d+)", info).group(1))
    y = int(re.search(r"Absolute upper-left Y:\s+(-?\d+)", info).group(1))
    width, _ = client_size(window)
    return x - left, y - top, width + left + right, top


def capture(area):
    x, y, width, height = area
    return Image(subprocess.run(["import", "-window", "root", "-crop", f"{width}x{height}+{x}+{y}",
                                 "-depth", "8", "ppm:-"], check=True, capture_output=True).stdout)


def steady_title_bar(window, differs_from=None):
    """The title bar of `window` once it has been drawn: two captures in a
    row agree (and, if given, differ from an earlier picture)."""
    area = wait_for(f"a frame around window {window}", lambda: frame_title_bar(window))
    previous = [None]

    def settled():
        current = capture(area)
        same = previous[0] is not None and current == previous[0]
        previous[0] = current
        changed = differs_from is None or current != differs_from
        return current if same and changed else None
    return wait_for(f"the title bar of window {window} to be drawn", settled)


def columns(image, first, last):
    """The picture's columns first..last, every row, as one picture."""
    rows = []
    for y in range(image.height):
        start = 3 * (y * image.width + first)
        rows.append(image.data[start:start + 3 * (last - first + 1)])
    ppm = b"P6 %d %d 255\n" % (last - first + 1, image.height) + b"".join(rows)
    return Image(ppm)


def drawn_title(with_title, without_title):
    """The title's drawing: the columns in which the two bars differ."""
    differ = [x for x in range(with_title.width)
              if any(with_title.pixel(x, y) != without_title.pixel(x, y) for y in range(with_title.height))]
    if not differ:
        raise AssertionError("blanking the title changed nothing in the title bar")
    return columns(with_title, differ[0], differ[-1])


def shows(bar, title):
    """Whether `title`'s drawing appears, pixel for pixel, somewhere in `bar`."""
    if bar.height != title.height:
        return False
    return any(columns(bar, x, x + title.width - 1) == title for x in range(bar.width - title.width + 1))


def active(window):
    return subprocess.run(["xdotool", "getactivewindow"], capture_output=True, text=True).stdout.strip() == str(window)


class MessageBoxTitle(unittest.TestCase):
    def test_each_box_shows_its_whole_title(self):
        with Program(PROGRAM) as program:
            window = program.window
            wait_for("the main window to be active", lambda: active(window))
            titled = steady_title_bar(window)
            xdotool("set_window", "--name", " ", window)
            blank = steady_title_bar(window, differs_from=titled)
            title = drawn_title(titled, blank)
            xdotool("set_window", "--name", "Korvessa", window)
            self.assertEqual(steady_title_bar(window, differs_from=blank), titled,
                             "the main window's title bar did not come back as it was")

            # Reader, balance box, coin slot: 2 is accepted, and Backspace
            # then empties the slot and asks for 2 yuan, the shortest box.
            xdotool("key", "Tab", "Tab")
            for keys, message in ((["type", "2"], "acceptance"), (["key", "BackSpace"], "request for 2 yuan")):
                with self.subTest(box=message):
                    xdotool(*keys)
                    box = wait_for(f"the {message} box", lambda: self.box_beside(window))
                    wait_for(f"the {message} box to be active", lambda: active(box))
                    bar = steady_title_bar(box)
                    self.assertTrue(shows(bar, title),
                                    f"the {message} box, {client_size(box)[0]} px wide, does not show the whole "
                                    f"{title.width} px title in its {bar.width} px title bar")
                    xdotool("key", "Return")
                    wait_for(f"the {message} box to close", lambda: self.box_beside(window) is None)

    @staticmethod
    def box_beside(window):
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Korvessa$"],
                               capture_output=True, text=True).stdout.split()
        others = [int(w) for w in found if int(w) != window]
        return others[0] if others else None


if __name__ == "__main__":
    PROGRAM = sys.argv.pop(1)
    unittest.main(verbosity=2)
