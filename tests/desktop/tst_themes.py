# SPDX-License-Identifier: MIT
"""The window and its message box under a dark and a high-contrast style
(Debian's adwaita-qt6), and on GNOME with Qt's GTK3 platform theme under
GTK's Adwaita, Adwaita-dark and HighContrast, as GNOME's settings give them
(gnome_look.py); measured on real screenshots. The faces keep their fixed
colours in every look; the balance and the reader's caption, which take the
theme's text colours where those read, keep the contrast WCAG 2 asks of text
on those faces: 4.5:1 for the balance, 3:1 for the caption, which is large
text. The box is drawn in the look's own colours, its message at 4.5:1.

    desktop_session.sh /usr/bin/python3 tst_themes.py PROGRAM
"""

import subprocess
import sys
import unittest

from desktop_program import Program, screenshot, wait_for, xdotool
from gnome_look import GnomeLook, gtk_theme_loaded

PROGRAM = None  # set from the command line

# A look: a Qt style ("" is the toolkit's own), or a GTK theme on GNOME.
STYLES = ("", "Adwaita-Dark", "Adwaita-HighContrastInverse")
GTK_THEMES = ("Adwaita", "Adwaita-dark", "HighContrast")
TOOLKIT = ""

GREY = (192, 192, 192)
YELLOW = (255, 255, 128)
ORANGE = (255, 128, 0)
RED = (255, 0, 0)

# Where the texts are (x, y, width, height): inside the balance box's border,
# and around the reader's caption, clear of the button's focus frame.
BALANCE = (131, 91, 211, 35)
CAPTION = (100, 190, 193, 50)
# A solid stroke of text covers a few dozen pixels; one stray pixel is not text.
LEAST_TEXT_PIXELS = 20


def luminance(rgb):
    def linear(channel):
        value = channel / 255
        return value / 12.92 if value <= 0.04045 else ((value + 0.055) / 1.055) ** 2.4
    red, green, blue = map(linear, rgb)
    return 0.2126 * red + 0.7152 * green + 0.0722 * blue


def contrast(a, b):
    lighter, darker = sorted((luminance(a), luminance(b)), reverse=True)
    return (lighter + 0.05) / (darker + 0.05)


def pixels(image, area):
    x0, y0, width, height = area
    return [image.pixel(x, y) for y in range(y0, y0 + height) for x in range(x0, x0 + width)]


def text_contrast(image, area, face, least):
    """The contrast of the text's own colour with the face (its most distinct
    pixel), and how many pixels reach `least`."""
    ratios = [contrast(rgb, face) for rgb in pixels(image, area)]
    return max(ratios), sum(ratio >= least for ratio in ratios)


def box_face(image):
    """A message box's own colour: the most common of its pixels."""
    return most_common_other_than(image, (0, 0, image.width, image.height), set())


def message_box(program):
    """The program's message box, a window titled Korvessa beside its main one."""
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(program.process.pid),
                            "--name", "^Korvessa$"], capture_output=True, text=True).stdout.split()
    boxes = [int(window) for window in found if int(window) != program.window]
    return boxes[0] if boxes else None


def most_common_other_than(image, area, colours):
    counts = {}
    for rgb in pixels(image, area):
        if rgb not in colours:
            counts[rgb] = counts.get(rgb, 0) + 1
    return max(counts, key=counts.get) if counts else None


def look_name(look):
    kind, name = look
    if kind == "gtk":
        return f"GNOME, GTK's {name}"
    return f"style '{name}'" if name else "the toolkit's style"


def gtk(theme):
    return ("gtk", theme)


LOOKS = [("qt", style) for style in STYLES] + [gtk(theme) for theme in GTK_THEMES]


class Themes(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        # For each look: the window after one swipe; the balance box's
        # selection colour once its text is selected, which is the look's
        # own; the message box the coin slot opens; and, on GNOME, whether
        # Qt's GTK3 theme was loaded.
        cls.shots, cls.selection, cls.boxes, cls.gtk_loaded = {}, {}, {}, {}
        for look in LOOKS:
            kind, name = look
            if kind == "gtk":
                with GnomeLook(name) as gnome:
                    cls._measure(look, **gnome.environment)
            else:
                cls._measure(look, QT_STYLE_OVERRIDE=name)

    @classmethod
    def _measure(cls, look, **environment):
        what = look_name(look)
        with Program(PROGRAM, **environment) as program:
            cls.gtk_loaded[look] = gtk_theme_loaded(program.process.pid)
            empty = screenshot(program.window)
            xdotool("windowactivate", "--sync", program.window, "key", "Return")
            cls.shots[look] = wait_for(f"the swipe to show in the balance box under {what}",
                                       lambda: cls._changed(program.window, empty, BALANCE))
            xdotool("key", "Tab", "ctrl+a")
            selected = wait_for(f"the balance to be selected under {what}",
                                lambda: cls._changed(program.window, cls.shots[look], BALANCE))
            cls.selection[look] = most_common_other_than(selected, BALANCE, {YELLOW})
            xdotool("key", "Tab", "2")
            box = wait_for(f"a message box under {what}", lambda: message_box(program))
            cls.boxes[look] = screenshot(box)
            xdotool("windowactivate", "--sync", box, "key", "Return")
            wait_for(f"the message box to close under {what}", lambda: message_box(program) is None)

    @staticmethod
    def _changed(window, before, area):
        shot = screenshot(window)
        return shot if pixels(shot, area) != pixels(before, area) else None

    def test_each_look_is_in_effect(self):
        # Otherwise a look that failed to load would pass for a readable one.
        for look in LOOKS:
            with self.subTest(look=look_name(look)):
                self.assertEqual(self.gtk_loaded[look], look[0] == "gtk",
                                 f"Qt's GTK3 theme loaded: {self.gtk_loaded[look]}; is qt6-gtk-platformtheme installed?")
        for look in [("qt", style) for style in STYLES[1:]]:
            with self.subTest(look=look_name(look)):
                self.assertNotEqual(self.selection[look], self.selection[("qt", TOOLKIT)],
                                    f"the balance box selects in the same colour under {look_name(look)} as in "
                                    "the toolkit's own style: is adwaita-qt6 installed?")

    def test_the_box_follows_gtk_light_and_dark(self):
        light, dark = (box_face(self.boxes[gtk(theme)]) for theme in ("Adwaita", "Adwaita-dark"))
        self.assertGreater(luminance(light), 0.7, f"the box under GTK's Adwaita is {light}")
        self.assertLess(luminance(dark), 0.1, f"the box under GTK's Adwaita-dark is {dark}")

    def test_the_box_message_reads(self):
        for look in LOOKS:
            with self.subTest(look=look_name(look)):
                box = self.boxes[look]
                face = box_face(box)
                best, reaching = text_contrast(box, (0, 0, box.width, box.height // 2), face, 4.5)
                print(f"{look_name(look)}: the box's message {best:.2f}:1 on {face}", file=sys.stderr)
                self.assertGreaterEqual(reaching, LEAST_TEXT_PIXELS,
                                        f"the box's message reaches only {best:.2f}:1 against its face {face}")

    def test_fixed_colours_stay_in_every_look(self):
        places = {"window": ((4, 80), GREY), "balance box": ((340, 124), YELLOW),
                  "coin slot": ((290, 318), YELLOW), "reader face": ((336, 272), ORANGE)}
        for look in LOOKS:
            for what, (where, colour) in places.items():
                with self.subTest(look=look_name(look), place=what):
                    self.assertEqual(self.shots[look].pixel(*where), colour, f"{what} at {where}")
            with self.subTest(look=look_name(look), place="labels"):
                self.assertIn(RED, pixels(self.shots[look], (0, 96, 129, 33)), "Label2's red text")

    def test_gtk_light_leaves_the_window_as_the_toolkit_draws_it(self):
        for theme in ("Adwaita", "HighContrast"):
            with self.subTest(look=look_name(gtk(theme))):
                self.assertEqual(self.shots[gtk(theme)], self.shots[("qt", TOOLKIT)],
                                 f"the window under {look_name(gtk(theme))} differs from the toolkit's own")

    def test_texts_read_on_their_faces(self):
        texts = {"balance": (BALANCE, YELLOW, 4.5), "reader caption": (CAPTION, ORANGE, 3.0)}
        for look in LOOKS:
            for what, (area, face, least) in texts.items():
                with self.subTest(look=look_name(look), text=what):
                    best, reaching = text_contrast(self.shots[look], area, face, least)
                    print(f"{look_name(look)}: {what} {best:.2f}:1, {reaching} pixels at "
                          f"{least}:1 or more", file=sys.stderr)
                    self.assertGreaterEqual(reaching, LEAST_TEXT_PIXELS,
                                            f"the {what} reaches only {best:.2f}:1 against its face; "
                                            f"{reaching} pixels have {least}:1")


if __name__ == "__main__":
    PROGRAM = sys.argv.pop(1)
    unittest.main(verbosity=2)
