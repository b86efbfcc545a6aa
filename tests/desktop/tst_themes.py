# SPDX-License-Identifier: MIT
"""The window under a dark and a high-contrast style (Debian's adwaita-qt6),
measured on real screenshots. The faces keep their fixed colours in every
style; the balance and the reader's caption, which take the theme's text
colours where those read, keep the contrast WCAG 2 asks of text on those
faces: 4.5:1 for the balance, 3:1 for the caption, which is large text.

    desktop_session.sh /usr/bin/python3 tst_themes.py PROGRAM
"""

import sys
import unittest

from desktop_program import Program, screenshot, wait_for, xdotool

PROGRAM = None  # set from the command line

STYLES = ("", "Adwaita-Dark", "Adwaita-HighContrastInverse")  # "" is the toolkit's own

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


def most_common_other_than(image, area, colours):
    counts = {}
    for rgb in pixels(image, area):
        if rgb not in colours:
            counts[rgb] = counts.get(rgb, 0) + 1
    return max(counts, key=counts.get) if counts else None


class Themes(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        # For each style: the window after one swipe, and the balance box's
        # selection colour once its text is selected, which is the style's own.
        cls.shots, cls.selection = {}, {}
        for style in STYLES:
            with Program(PROGRAM, QT_STYLE_OVERRIDE=style) as program:
                empty = screenshot(program.window)
                xdotool("windowactivate", "--sync", program.window, "key", "Return")
                cls.shots[style] = wait_for(f"the swipe to show in the balance box under style '{style}'",
                                            lambda: cls._changed(program.window, empty, BALANCE))
                xdotool("key", "Tab", "ctrl+a")
                selected = wait_for(f"the balance to be selected under style '{style}'",
                                    lambda: cls._changed(program.window, cls.shots[style], BALANCE))
                cls.selection[style] = most_common_other_than(selected, BALANCE, {YELLOW})

    @staticmethod
    def _changed(window, before, area):
        shot = screenshot(window)
        return shot if pixels(shot, area) != pixels(before, area) else None

    def test_each_style_is_in_effect(self):
        # Otherwise a style that failed to load would pass for a readable one.
        for style in STYLES[1:]:
            with self.subTest(style=style):
                self.assertNotEqual(self.selection[style], self.selection[""],
                                    f"the balance box selects in the same colour under '{style}' as in the "
                                    "toolkit's own style: is adwaita-qt6 installed?")

    def test_fixed_colours_stay_in_every_style(self):
        places = {"window": ((4, 80), GREY), "balance box": ((340, 124), YELLOW),
                  "coin slot": ((290, 318), YELLOW), "reader face": ((336, 272), ORANGE)}
        for style in STYLES:
            for what, (where, colour) in places.items():
                with self.subTest(style=style, place=what):
                    self.assertEqual(self.shots[style].pixel(*where), colour, f"{what} at {where}")
            with self.subTest(style=style, place="labels"):
                self.assertIn(RED, pixels(self.shots[style], (0, 96, 129, 33)), "Label2's red text")

    def test_texts_read_on_their_faces(self):
        texts = {"balance": (BALANCE, YELLOW, 4.5), "reader caption": (CAPTION, ORANGE, 3.0)}
        for style in STYLES:
            for what, (area, face, least) in texts.items():
                with self.subTest(style=style, text=what):
                    best, reaching = text_contrast(self.shots[style], area, face, least)
                    print(f"{style or 'toolkit style'}: {what} {best:.2f}:1, {reaching} pixels at "
                          f"{least}:1 or more", file=sys.stderr)
                    self.assertGreaterEqual(reaching, LEAST_TEXT_PIXELS,
                                            f"the {what} reaches only {best:.2f}:1 against its face; "
                                            f"{reaching} pixels have {least}:1")


if __name__ == "__main__":
    PROGRAM = sys.argv.pop(1)
    unittest.main(verbosity=2)
