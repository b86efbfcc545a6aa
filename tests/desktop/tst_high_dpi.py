# SPDX-License-Identifier: MIT
"""The window at a scale factor of 2 (QT_SCALE_FACTOR=2), measured on real
screenshots against the same window at 96 dpi: the client area and every
control's rectangle double exactly, and the text is drawn anew at the
doubled size rather than stretched from a picture of the small one.

    desktop_session.sh /usr/bin/python3 tst_high_dpi.py PROGRAM
"""

import subprocess
import sys
import unittest

from desktop_program import Image, Program, client_size, screenshot

PROGRAM = None  # set from the command line

GREY = (192, 192, 192)  # the window's background
ORANGE = (255, 128, 0)  # the reader button's face
YELLOW = (255, 255, 128)  # the text boxes' background

# Rectangles at 96 dpi (x, y, width, height), from the window's layout.
CLIENT_AREA = (378, 343)
FILLED_CONTROLS = {
    "Command1": ((48, 152, 297, 129), ORANGE),
    "Text1": ((128, 88, 217, 41), YELLOW),
    "Text2": ((120, 296, 177, 27), YELLOW),
}


# Texts and where to look for them, with how much ink a pixel holds, from 0
# (the background) to 1 (solid). Red ink is measured as in the other tests
# (red_ink.h, fare_box_pictures.sh): a mix of the labels' red (255, 0, 0) with the
# grey has R - G = 255 times the share of red, and greys such as a text box's
# border have none. The button's black caption darkens its orange.
def red_ink(rgb):
    return (rgb[0] - rgb[1]) / 255


def black_on_orange(rgb):
    return 1 - rgb[0] / 255


TEXTS = {
    "Label1": ((16, 8, 345, 57), red_ink),
    "Label2": ((0, 96, 129, 33), red_ink),
    "Label3": ((8, 296, 105, 33), red_ink),
    "Command1": ((54, 158, 285, 117), black_on_orange),  # inside the border and focus frame
}


def scaled(rect, factor):
    return tuple(v * factor for v in rect)


def filled_rectangle(image, seed, colour):
    """Bounding box (x, y, width, height) of the area of `colour` around `seed`."""
    if image.pixel(*seed) != colour:
        raise AssertionError(f"expected {colour} at {seed}, found {image.pixel(*seed)}")
    seen, todo = {seed}, [seed]
    left, top, right, bottom = seed * 2
    while todo:
        x, y = todo.pop()
        left, top, right, bottom = min(left, x), min(top, y), max(right, x), max(bottom, y)
        for near in ((x + 1, y), (x - 1, y), (x, y + 1), (x, y - 1)):
            if (near not in seen and 0 <= near[0] < image.width and 0 <= near[1] < image.height
                    and image.pixel(*near) == colour):
                seen.add(near)
                todo.append(near)
    return left, top, right - left + 1, bottom - top + 1


def control_rectangle(image, rect_at_96_dpi, colour, factor):
    """A filled control's rectangle on screen: its face, found from a point
    just inside its bottom right corner, grown by its border up to the
    window's grey on every side."""
    x, y, w, h = scaled(rect_at_96_dpi, factor)
    left, top, width, height = filled_rectangle(image, (x + w - 6 * factor, y + h - 6 * factor), colour)
    right, bottom = left + width - 1, top + height - 1
    middle_x, middle_y = (left + right) // 2, (top + bottom) // 2
    while image.pixel(left - 1, middle_y) != GREY:
        left -= 1
    while image.pixel(right + 1, middle_y) != GREY:
        right += 1
    while image.pixel(middle_x, top - 1) != GREY:
        top -= 1
    while image.pixel(middle_x, bottom + 1) != GREY:
        bottom += 1
    return left, top, right - left + 1, bottom - top + 1


def ink_levels(image, area, ink):
    """How much ink each pixel of `area` holds, from 0 to 1."""
    x0, y0, w, h = area
    for y in range(y0, y0 + h):
        for x in range(x0, x0 + w):
            yield x, y, min(1.0, max(0.0, ink(image.pixel(x, y))))


def text_box(image, area, ink):
    """Bounding box of the inked pixels in `area`."""
    inked = [(x, y) for x, y, level in ink_levels(image, area, ink) if level > 0.15]
    if not inked:
        raise AssertionError(f"no text found in {area}")
    xs, ys = [x for x, _ in inked], [y for _, y in inked]
    return min(xs), min(ys), max(xs) - min(xs) + 1, max(ys) - min(ys) + 1


def edge_share(image, area, ink):
    """The share of inked pixels that are only partly inked: the smoothed
    edges of the strokes. Text drawn at twice the size has strokes twice as
    wide whose edges stay about one pixel wide, so this share falls towards
    half; a stretched picture keeps the small text's share, or raises it
    when the stretching smooths."""
    solid = partial = 0
    for _, _, level in ink_levels(image, area, ink):
        if level >= 0.85:
            solid += 1
        elif level > 0.15:
            partial += 1
    return partial / (solid + partial)


def stretched(image, filter_name):
    """`image` blown up to twice its size by ImageMagick, as a scaler would."""
    ppm = b"P6 %d %d 255\n" % (image.width, image.height) + image.data
    out = subprocess.run(["convert", "ppm:-", "-filter", filter_name, "-resize", "200%", "-depth", "8", "ppm:-"],
                         input=ppm, check=True, capture_output=True).stdout
    return Image(out)


def drawn_anew(small, large, text):
    """Whether the text in `large` has clearly thinner edges, for its size,
    than in `small`: by at least a fifth, where drawing halves them."""
    area, ink = TEXTS[text]
    return edge_share(large, scaled(area, 2), ink) <= 0.8 * edge_share(small, area, ink)


class HighDpi(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.shots, cls.sizes = {}, {}
        for factor in (1, 2):
            with Program(PROGRAM, QT_SCALE_FACTOR=str(factor)) as program:
                cls.sizes[factor] = client_size(program.window)
                cls.shots[factor] = screenshot(program.window)

    def test_client_area_doubles(self):
        self.assertEqual(self.sizes[1], CLIENT_AREA, "client area at 96 dpi")
        self.assertEqual(self.sizes[2], (756, 686), "client area at scale 2")

    def test_each_filled_control_doubles_exactly(self):
        for name, (rect, colour) in FILLED_CONTROLS.items():
            with self.subTest(control=name):
                self.assertEqual(control_rectangle(self.shots[1], rect, colour, 1), rect,
                                 f"{name} on the screenshot at 96 dpi")
                self.assertEqual(control_rectangle(self.shots[2], rect, colour, 2), scaled(rect, 2),
                                 f"{name} on the screenshot at scale 2")

    def test_each_text_is_twice_as_large_in_the_same_place(self):
        # Glyph outlines are rounded to whole pixels at each size: a pixel at
        # 96 dpi is two once doubled, and one more at scale 2 makes three.
        for name, (area, ink) in TEXTS.items():
            with self.subTest(text=name):
                small = text_box(self.shots[1], area, ink)
                large = text_box(self.shots[2], scaled(area, 2), ink)
                off = [abs(l - 2 * s) for s, l in zip(small, large)]
                self.assertLessEqual(max(off), 3, f"{name}'s text is at {small} at 96 dpi and at {large} "
                                                  f"at scale 2; twice the first is {scaled(small, 2)}")

    def test_text_is_drawn_at_the_doubled_size_not_stretched(self):
        for name in TEXTS:
            with self.subTest(text=name):
                self.assertTrue(drawn_anew(self.shots[1], self.shots[2], name),
                                f"{name}'s text at scale 2 has the soft edges of the text at 96 dpi: stretched?")

    def test_the_stretch_check_catches_a_stretched_window(self):
        # The fault the check above is for, made on purpose from the 96 dpi shot.
        for filter_name in ("Point", "Triangle", "Lanczos"):
            fake = stretched(self.shots[1], filter_name)
            for name in TEXTS:
                with self.subTest(filter=filter_name, text=name):
                    self.assertFalse(drawn_anew(self.shots[1], fake, name),
                                     f"{name} stretched with the {filter_name} filter passed for drawn text")


if __name__ == "__main__":
    PROGRAM = sys.argv.pop(1)
    unittest.main(verbosity=2)
