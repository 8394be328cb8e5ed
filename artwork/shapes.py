"""Outline building blocks for the glyph fonts.

Shapes are written in design pixels with y pointing down, the way the glyphs are drawn on screen.
A contour is a list of points (x, y, on_curve); off-curve points are TrueType quadratic controls.
A shape is a list of (contour, is_hole) pairs; glyphfonts.py turns it into font units and fixes
the winding (filled contours clockwise, holes counter-clockwise, as TrueType wants).
"""

import math


def _on(points):
    return [(x, y, True) for x, y in points]


def poly(*points):
    """A filled polygon through the given (x, y) corners."""
    return [(_on(points), False)]


def rect(x0, y0, x1, y1):
    return poly((x0, y0), (x1, y0), (x1, y1), (x0, y1))


def _circle_contour(cx, cy, r, segments=8):
    # Each quadratic arc spans 360/segments degrees; its control point lies on the bisector at
    # r / cos(half the span), which keeps the curve within a fraction of a percent of a circle.
    step = 2 * math.pi / segments
    control = r / math.cos(step / 2)
    contour = []
    for k in range(segments):
        a = k * step
        contour.append((cx + r * math.cos(a), cy + r * math.sin(a), True))
        b = a + step / 2
        contour.append((cx + control * math.cos(b), cy + control * math.sin(b), False))
    return contour


def circle(cx, cy, r):
    return [(_circle_contour(cx, cy, r), False)]


def ring(cx, cy, r_out, r_in):
    return [(_circle_contour(cx, cy, r_out), False), (_circle_contour(cx, cy, r_in), True)]


def hole(shape):
    """The same contours cut out of whatever they lie in."""
    return [(contour, True) for contour, _ in shape]


def frame(x0, y0, x1, y1, width):
    """A rectangular frame: the outer rectangle with the inner one cut out."""
    return rect(x0, y0, x1, y1) + hole(rect(x0 + width, y0 + width, x1 - width, y1 - width))


def stroke(p, q, width):
    """A straight bar of the given width from p to q (square ends at p and q)."""
    (x0, y0), (x1, y1) = p, q
    length = math.hypot(x1 - x0, y1 - y0)
    nx, ny = -(y1 - y0) / length * width / 2, (x1 - x0) / length * width / 2
    return poly((x0 + nx, y0 + ny), (x1 + nx, y1 + ny), (x1 - nx, y1 - ny), (x0 - nx, y0 - ny))


def arc_band(cx, cy, r_out, r_in, a0, a1, steps=12):
    """A band between two concentric arcs from angle a0 to a1 (degrees, y down: 90 is below)."""
    outer, inner = [], []
    for k in range(steps + 1):
        a = math.radians(a0 + (a1 - a0) * k / steps)
        outer.append((cx + r_out * math.cos(a), cy + r_out * math.sin(a)))
        inner.append((cx + r_in * math.cos(a), cy + r_in * math.sin(a)))
    return poly(*(outer + inner[::-1]))


def rounded_top_bar(x0, x1, top, bottom):
    """A vertical bar whose top end is a half circle (a finger, a knuckle)."""
    r = (x1 - x0) / 2
    cx = x0 + r
    return circle(cx, top + r, r) + rect(x0, top + r, x1, bottom)


def double_arrow(cx, cy, half_length, head_length, head_half_width, shaft_half_width):
    """A horizontal arrow with a head at both ends, centred on (cx, cy)."""
    l, h, w, s = half_length, head_length, head_half_width, shaft_half_width
    return poly((cx - l, cy), (cx - l + h, cy - w), (cx - l + h, cy - s), (cx + l - h, cy - s),
                (cx + l - h, cy - w), (cx + l, cy), (cx + l - h, cy + w), (cx + l - h, cy + s),
                (cx - l + h, cy + s), (cx - l + h, cy + w))


def single_arrow(tip_x, tip_y, tail_x, head_length, head_half_width, shaft_half_width):
    """A horizontal arrow from tail_x to its tip; it points left when tip_x < tail_x."""
    d = 1 if tail_x > tip_x else -1
    h, w, s = head_length * d, head_half_width, shaft_half_width
    return poly((tip_x, tip_y), (tip_x + h, tip_y - w), (tip_x + h, tip_y - s), (tail_x, tip_y - s),
                (tail_x, tip_y + s), (tip_x + h, tip_y + s), (tip_x + h, tip_y + w))


def triangle(cx, cy, size, direction):
    """A filled isosceles triangle pointing 'right', 'left', 'up' or 'down', centred on (cx, cy).
    size is the length of the base; the height is 0.6 of it."""
    b, h = size / 2, size * 0.3
    base = [(-h, -b), (h, 0), (-h, b)]
    angle = {"right": 0, "down": 90, "left": 180, "up": 270}[direction]
    return rotate(poly(*base), angle, (0, 0), (cx, cy))


def rotate(shape, degrees, centre, move_to=None):
    """The shape turned by the given angle (clockwise on screen) around centre, optionally
    moved so that centre lands on move_to."""
    a = math.radians(degrees)
    ca, sa = math.cos(a), math.sin(a)
    ox, oy = centre
    tx, ty = move_to if move_to is not None else centre
    out = []
    for contour, is_hole in shape:
        turned = []
        for x, y, on in contour:
            dx, dy = x - ox, y - oy
            turned.append((tx + dx * ca - dy * sa, ty + dx * sa + dy * ca, on))
        out.append((turned, is_hole))
    return out


def scale(shape, factor, centre=(0, 0)):
    ox, oy = centre
    return [([(ox + (x - ox) * factor, oy + (y - oy) * factor, on) for x, y, on in contour], h)
            for contour, h in shape]


def move(shape, dx, dy):
    return [([(x + dx, y + dy, on) for x, y, on in contour], h) for contour, h in shape]


def mirror_x(shape, axis_x):
    return [([(2 * axis_x - x, y, on) for x, y, on in contour], h) for contour, h in shape]
