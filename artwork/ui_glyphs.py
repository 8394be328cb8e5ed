"""The interface glyphs of QVGlyphsEx.qvfont.

Design pixels, y down, on a 16 x 16 em box whose top edge is the ascender (13 pixels above the
baseline) and whose bottom edge is the descender (3 below): menus draw these glyphs in a 16-pixel
font at the standard scale, so one design pixel is one screen pixel there, and every mark is
centred on (8, 8), the middle of the line the text of a menu row stands on. Each glyph advances
one em (16).

MARKS are the menu gutter marks, addressed by number n as the character 0x61 + n. EXTRAS are the
arrows, triangles and signs of buttons and scrollers at the code points that name them.
ALIASES map further code points onto a mark that already draws what they name.
"""

from shapes import (circle, frame, poly, rect, ring, rotate, stroke, triangle)

MID = 8.0


def check(x0, y0, size, width):
    """A check mark in the box from (x0, y0), size wide and high."""
    p = (x0, y0 + size * 0.55)
    knee = (x0 + size * 0.36, y0 + size * 0.9)
    end = (x0 + size, y0 + size * 0.08)
    return stroke(p, knee, width) + stroke(knee, end, width) + circle(knee[0], knee[1] - 0.15, width / 2)


def box():
    return frame(3, 3, 13, 13, 1)


def cross(half, width):
    a, b = MID - half, MID + half
    return stroke((a, a), (b, b), width) + stroke((a, b), (b, a), width)


def plus(half, width):
    return rect(MID - half, MID - width / 2, MID + half, MID + width / 2) + rect(
        MID - width / 2, MID - half, MID + width / 2, MID + half)


def minus(half, width):
    return rect(MID - half, MID - width / 2, MID + half, MID + width / 2)


def grip():
    # Two columns of three dots: the handle that a draggable menu row shows.
    shape = []
    for x in (6.0, 10.0):
        for y in (4.0, 8.0, 12.0):
            shape += circle(x, y, 1.15)
    return shape


def shaft_arrow(direction):
    """A line arrow pointing right, turned to the direction."""
    shape = poly((14, 8), (9, 3), (9, 6.9), (2, 6.9), (2, 9.1), (9, 9.1), (9, 13))
    angle = {"right": 0, "down": 90, "left": 180, "up": 270}[direction]
    return rotate(shape, angle, (MID, MID))


def chevron(direction):
    """An open angle pointing right, turned to the direction."""
    shape = stroke((6, 3.5), (10.5, 8), 1.8) + stroke((10.5, 8), (6, 12.5), 1.8) + circle(10.2, 8, 0.9)
    angle = {"right": 0, "down": 90, "left": 180, "up": 270}[direction]
    return rotate(shape, angle, (MID, MID))


def bars():
    return rect(3, 3.5, 13, 5.25) + rect(3, 7.125, 13, 8.875) + rect(3, 10.75, 13, 12.5)


def ellipsis():
    return circle(3.5, 11.5, 1.3) + circle(8, 11.5, 1.3) + circle(12.5, 11.5, 1.3)


# Mark number -> (what it draws, shape); the character is chr(0x61 + number).
MARKS = {
    0: ("submenu arrow (points right)", triangle(8.6, MID, 9, "right")),
    1: ("check mark", check(3.0, 3.5, 10.0, 2.0)),
    2: ("empty check box", box()),
    3: ("drag handle (two columns of three dots)", grip()),
    4: ("checked box", box() + check(5.0, 5.6, 6.0, 1.5)),
    5: ("partly checked box (a bar in the box)", box() + rect(5, 7, 11, 9)),
    6: ("bullet", circle(MID, MID, 2.5)),
    7: ("cross (close, remove)", cross(4.2, 1.9)),
    8: ("plus", plus(5.0, 2.0)),
    9: ("radio ring", ring(MID, MID, 6.0, 4.8)),
    10: ("minus", minus(5.0, 2.0)),
    11: ("radio dot (fits inside the ring)", circle(MID, MID, 3.2)),
    12: ("diamond", rotate(rect(MID - 3.8, MID - 3.8, MID + 3.8, MID + 3.8), 45, (MID, MID))),
}

# Code point -> (what it draws, shape).
EXTRAS = {
    0x2190: ("arrow left", shaft_arrow("left")),
    0x2191: ("arrow up", shaft_arrow("up")),
    0x2192: ("arrow right", shaft_arrow("right")),
    0x2193: ("arrow down", shaft_arrow("down")),
    0x25B2: ("scroll arrow up (triangle)", triangle(MID, 8.8, 11, "up")),
    0x25BA: ("scroll arrow right (triangle)", triangle(7.2, MID, 11, "right")),
    0x25BC: ("scroll arrow down (triangle)", triangle(MID, 7.2, 11, "down")),
    0x25C4: ("scroll arrow left (triangle)", triangle(8.8, MID, 11, "left")),
    0x25B4: ("small triangle up", triangle(MID, 8.5, 7, "up")),
    0x25B8: ("small triangle right", triangle(7.5, MID, 7, "right")),
    0x25BE: ("small triangle down (drop-down)", triangle(MID, 7.5, 7, "down")),
    0x25C2: ("small triangle left", triangle(8.5, MID, 7, "left")),
    0x2039: ("chevron left", chevron("left")),
    0x203A: ("chevron right", chevron("right")),
    0x02C4: ("chevron up", chevron("up")),
    0x02C5: ("chevron down", chevron("down")),
    0x2261: ("menu (three bars)", bars()),
    0x2026: ("more (three dots)", ellipsis()),
}

# Code point -> mark number whose glyph it shares.
ALIASES = {
    0x2713: 1,   # check mark
    0x2610: 2,   # ballot box
    0x2611: 4,   # ballot box with check
    0x2022: 6,   # bullet
    0x00D7: 7,   # multiplication sign, the close cross
    0x002B: 8,   # plus sign
    0x25CB: 9,   # white circle
    0x2212: 10,  # minus sign
    0x002D: 10,  # hyphen-minus
    0x25CF: 11,  # black circle
    0x25C6: 12,  # black diamond
}
