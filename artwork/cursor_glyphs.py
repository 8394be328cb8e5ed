"""The cursor shapes of QVCursors.qvfont.

Design pixels, y down. The toolkit draws a cursor glyph at a pixel height of half the cursor cell
(a 32-pixel cell draws at 16 pixels per em), so one design pixel here is one screen pixel at the
standard cursor size. The shapes below are drawn around the hot-spot pixel, whose top-left corner
is (0, 0): pointing cursors put their tip on it, symmetric cursors are centred on its centre
(0.5, 0.5). The toolkit takes the pixel one row below the glyph origin as the hot spot, so the
font gets every shape moved down by HOT_SPOT_ROW: the hot-spot pixel's top-left corner is then
(x 0, one pixel below the baseline).

Each shape is the white body of the cursor; the black edge around it comes from the toolkit's
outline pass (the same glyph drawn emboldened in black underneath), so separate parts keep gaps
of about two pixels that the outline fills.
"""

from shapes import (arc_band, circle, double_arrow, hole, move, poly, rect, ring, rotate,
                    rounded_top_bar, scale, single_arrow)

C = (0.5, 0.5)  # centre of the hot-spot pixel
HOT_SPOT_ROW = 1  # the hot-spot pixel's row below the glyph origin, as the toolkit finds it


def arrow():
    # Tip on the origin; left edge straight down, the tail notch on the lower right.
    return poly((0, 0), (0, 15), (3.6, 11.6), (6.1, 17.2), (8.3, 16.2), (5.9, 10.8), (10.6, 10.8))


def small_arrow():
    """The arrow of the combined cursors, a little shorter so that the badge fits beside it."""
    return scale(arrow(), 0.88)


def hourglass(cx, top, height):
    """Bars at both ends and the two bulbs between them; (cx, top) is the top centre."""
    w = height * 0.34
    bar = height * 0.09
    bulb = height * 0.29
    neck = height * 0.07
    mid = top + height / 2
    bottom = top + height
    shape = rect(cx - w - bar * 0.6, top, cx + w + bar * 0.6, top + bar)
    shape += rect(cx - w - bar * 0.6, bottom - bar, cx + w + bar * 0.6, bottom)
    shape += poly((cx - w, top + bar), (cx + w, top + bar), (cx + w, top + bar + bulb * 0.35),
                  (cx + neck, mid), (cx + w, bottom - bar - bulb * 0.35), (cx + w, bottom - bar),
                  (cx - w, bottom - bar), (cx - w, bottom - bar - bulb * 0.35), (cx - neck, mid),
                  (cx - w, top + bar + bulb * 0.35))
    return shape


def no_sign(cx, cy, r_out, r_in):
    """A ring crossed from upper left to lower right."""
    bar = (r_out - r_in) * 0.95
    reach = r_in + (r_out - r_in) / 2
    return ring(cx, cy, r_out, r_in) + rotate(rect(cx - reach, cy - bar / 2, cx + reach, cy + bar / 2),
                                              45, (cx, cy))


def document(x0, y0, x1, y1):
    """A small sheet: a frame with a folded corner."""
    fold = (x1 - x0) * 0.35
    outline = poly((x0, y0), (x1 - fold, y0), (x1, y0 + fold), (x1, y1), (x0, y1))
    inner = poly((x0 + 1.2, y0 + 1.2), (x1 - fold - 0.4, y0 + 1.2), (x1 - 1.2, y0 + fold + 0.4),
                 (x1 - 1.2, y1 - 1.2), (x0 + 1.2, y1 - 1.2))
    return outline + hole(inner)


def question_mark(x, y, height):
    """A question mark whose box starts at (x, y); built from an arc, a stem and a dot."""
    u = height / 11.0
    cx, cy = x + 3 * u, y + 3 * u
    shape = arc_band(cx, cy, 3 * u, 1.2 * u, 180, 400, steps=16)
    shape += rect(cx - 0.9 * u, cy + 2.0 * u, cx + 0.9 * u, y + 8 * u)
    shape += circle(cx, y + 10 * u, 1.05 * u)
    return shape


def sizing(angle):
    """A double arrow through the hot spot; angle 0 is west-east, 90 north-south."""
    if angle % 90 == 0:
        return rotate(double_arrow(C[0], C[1], 8, 4, 4, 1.0), angle, C)
    return rotate(double_arrow(C[0], C[1], 8.2, 3.6, 3.6, 1.0), angle, C)


def edge_sizing(direction):
    """An edge bar through the hot spot with an arrow leaving it: left, right, up or down."""
    shape = rect(-0.25, -6.5, 1.25, 7.5) + single_arrow(-7.5, C[1], -0.25, 4, 4, 1.0)
    angle = {"left": 0, "right": 180, "up": 90, "down": 270}[direction]
    return rotate(shape, angle, C)


def value_drag(angle):
    """Two heads pointing apart with a dot between them: drag a value along that axis."""
    up = poly((0.5, -7.5), (4.5, -3.0), (-3.5, -3.0))
    down = poly((0.5, 8.5), (4.5, 4.0), (-3.5, 4.0))
    return rotate(up + down + circle(C[0], C[1], 1.6), angle, C)


def split(angle):
    """Two bars with arrows leaving them on both sides: drag a splitter across that axis."""
    shape = rect(-1.25, -7, 0, 8) + rect(1, -7, 2.25, 8)
    shape += single_arrow(-7.5, C[1], -1.25, 3.5, 3.5, 0.75)
    shape += single_arrow(8.5, C[1], 2.25, 3.5, 3.5, 0.75)
    return rotate(shape, angle, C)


def size_all():
    return double_arrow(C[0], C[1], 8.5, 3.6, 3.6, 1.0) + rotate(
        double_arrow(C[0], C[1], 8.5, 3.6, 3.6, 1.0), 90, C)


def pointing_hand():
    # The index fingertip is the hot spot; the other fingers curl into the palm on the right,
    # the thumb lies along the left.
    shape = rounded_top_bar(-1.5, 1.5, 0, 11)
    shape += rounded_top_bar(1.9, 4.5, 6.2, 12)
    shape += rounded_top_bar(4.9, 7.5, 7.0, 12)
    shape += rounded_top_bar(7.9, 10.3, 8.2, 12.5)
    shape += poly((-1.5, 9.5), (10.3, 11.0), (10.3, 14.5), (8.6, 18.5), (0.3, 18.5), (-1.7, 16.5),
                  (-5.6, 12.2), (-5.5, 10.6), (-4.3, 10.0), (-1.5, 12.5))
    return shape


def grabbing_hand():
    # A closed fist seen from the back, knuckles up, centred on the hot spot.
    shape = rect(-5.6, -2.0, 6.6, 4.0)
    for x in (-4.2, -1.2, 1.8, 4.8):
        shape += rounded_top_bar(x - 1.4, x + 1.4, -4.2, 0)
    shape += poly((-5.6, 1.5), (-8.0, -0.5), (-8.3, 1.5), (-5.9, 5.5))
    shape += poly((-5.6, 3.5), (6.6, 3.5), (5.4, 8.5), (-4.0, 8.5))
    return shape


def i_beam():
    return rect(0, -7, 1, 8) + rect(-3, -8, 4, -7) + rect(-3, 8, 4, 9)


def crosshair():
    return rect(-8, 0, 9, 1) + rect(0, -8, 1, 9)


def touch_point():
    return ring(C[0], C[1], 6.0, 3.8) + circle(C[0], C[1], 1.4)


def up_arrow():
    return poly((0.5, 0), (5.0, 5.0), (1.5, 5.0), (1.5, 16), (-0.5, 16), (-0.5, 5.0), (-4.0, 5.0))


def with_badge(badge):
    return small_arrow() + badge


# Character -> (what the cursor is, shape around the hot-spot pixel). The README lists the same
# rows with cursor indices.
_DESIGNED = {
    "Z": ("arrow", arrow()),
    "U": ("pointing hand (links, clickable items)", pointing_hand()),
    "m": ("grabbing hand (a held knob or handle)", grabbing_hand()),
    "A": ("cross", crosshair()),
    "t": ("text I-beam", i_beam()),
    "u": ("touch point (default cursor for touch input)", touch_point()),
    "P": ("up arrow", up_arrow()),
    "M": ("size all / move", size_all()),
    "G": ("size west-east", sizing(0)),
    "H": ("size north-south", sizing(90)),
    "O": ("size north-west/south-east", sizing(45)),
    "N": ("size north-east/south-west", sizing(-45)),
    "C": ("resize the left edge / step left", edge_sizing("left")),
    "D": ("resize the right edge / step right", edge_sizing("right")),
    "E": ("resize the top edge / step up", edge_sizing("up")),
    "F": ("resize the bottom edge / step down", edge_sizing("down")),
    "V": ("drag a value up and down", value_drag(0)),
    "v": ("drag a value left and right", value_drag(90)),
    "I": ("horizontal split (move a splitter left or right)", split(0)),
    "J": ("vertical split (move a splitter up or down)", split(90)),
    "W": ("wait", hourglass(C[0], -8.5, 18)),
    "Q": ("working in the background (arrow and hourglass)",
          with_badge(hourglass(13.5, 9.5, 10))),
    "R": ("help (arrow and question mark)", with_badge(question_mark(10.5, 0.5, 13))),
    "l": ("not allowed", no_sign(C[0], C[1], 8.0, 5.4)),
    "q": ("no drop (arrow and not-allowed sign)", with_badge(no_sign(13.0, 14.0, 4.6, 2.7))),
    "n": ("drag (arrow and sheet)", with_badge(document(9.0, 12.5, 15.5, 20.0))),
    "s": ("multiple drag (arrow and two sheets)",
          with_badge(document(9.0, 13.5, 14.5, 20.0) + document(16.0, 10.5, 21.5, 17.0))),
}

# What the font holds: each shape with its hot-spot pixel one row below the glyph origin.
CURSORS = {char: (what, move(shape, 0, HOT_SPOT_ROW)) for char, (what, shape) in _DESIGNED.items()}
