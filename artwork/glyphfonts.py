#!/usr/bin/env python3
"""Builds the toolkit's glyph fonts, QVGlyphsEx.qvfont and QVCursors.qvfont (TrueType files).

    glyphfonts.py OUTPUT_FOLDER

The outlines come from ui_glyphs.py and cursor_glyphs.py (design pixels, y down); this script
turns them into font units (64 per design pixel, 1024 per em), fixes the winding and writes both
fonts with fixed timestamps, so the same sources always give the same bytes.
"""

import os
import sys

from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen

import cursor_glyphs
import ui_glyphs

UNITS_PER_PIXEL = 64
UNITS_PER_EM = 16 * UNITS_PER_PIXEL
UI_ASCENT_PIXELS = 13          # the em box of the interface glyphs: 13 above the baseline, 3 below
FIXED_TIMESTAMP = 3786825600   # 2024-01-01, seconds since 1904 as the head table counts


def _signed_area(points):
    area = 0.0
    for (x0, y0), (x1, y1) in zip(points, points[1:] + points[:1]):
        area += x0 * y1 - x1 * y0
    return area / 2


def _to_units(shape, y_of):
    """Font-unit contours with TrueType winding: filled clockwise, holes counter-clockwise."""
    contours = []
    for contour, is_hole in shape:
        pts = [(round(x * UNITS_PER_PIXEL), round(y_of(y) * UNITS_PER_PIXEL), on) for x, y, on in contour]
        cleaned = []
        for p in pts:
            if not cleaned or (p[0], p[1]) != (cleaned[-1][0], cleaned[-1][1]):
                cleaned.append(p)
        if len(cleaned) > 1 and (cleaned[0][0], cleaned[0][1]) == (cleaned[-1][0], cleaned[-1][1]):
            cleaned.pop()
        area = _signed_area([(x, y) for x, y, _ in cleaned])
        if area == 0:
            continue
        if (area > 0) != is_hole:
            cleaned.reverse()
        start = next(i for i, p in enumerate(cleaned) if p[2])
        contours.append(cleaned[start:] + cleaned[:start])
    return contours


def _draw(contours):
    pen = TTGlyphPen(None)
    for contour in contours:
        pen.moveTo(contour[0][:2])
        pending = []
        for x, y, on in contour[1:]:
            if on:
                if pending:
                    pen.qCurveTo(*pending, (x, y))
                else:
                    pen.lineTo((x, y))
                pending = []
            else:
                pending.append((x, y))
        if pending:
            pen.qCurveTo(*pending, contour[0][:2])
        pen.closePath()
    return pen.glyph()


def _bounds(glyphs):
    xs, ys = [], []
    for contours in glyphs.values():
        for contour in contours:
            xs += [p[0] for p in contour]
            ys += [p[1] for p in contour]
    return min(xs), min(ys), max(xs), max(ys)


def _build(path, family, glyph_contours, advances, cmap, ascent, descent):
    """glyph_contours: name -> contours in font units; cmap: code point -> name."""
    order = [".notdef"] + sorted(glyph_contours)
    fb = FontBuilder(UNITS_PER_EM, isTTF=True)
    fb.font.recalcTimestamp = False
    fb.setupGlyphOrder(order)
    fb.setupCharacterMap(cmap)
    glyphs = {".notdef": TTGlyphPen(None).glyph()}
    glyphs.update({name: _draw(c) for name, c in glyph_contours.items()})
    fb.setupGlyf(glyphs)
    metrics = {".notdef": (UNITS_PER_EM // 2, 0)}
    for name, contours in glyph_contours.items():
        x_min = min(p[0] for c in contours for p in c)
        metrics[name] = (advances[name], x_min)
    fb.setupHorizontalMetrics(metrics)
    fb.setupHorizontalHeader(ascent=ascent, descent=-descent)
    fb.setupNameTable({"familyName": family, "styleName": "Regular",
                       "uniqueFontIdentifier": family + " Regular 1.0",
                       "fullName": family + " Regular", "psName": family.replace(" ", "") + "-Regular",
                       "version": "Version 1.0"})
    fb.setupOS2(sTypoAscender=ascent, sTypoDescender=-descent, sTypoLineGap=0,
                usWinAscent=ascent, usWinDescent=descent, fsType=0,
                achVendID="    ", usWeightClass=400)
    fb.setupPost(keepGlyphNames=True)
    head = fb.font["head"]
    head.created = head.modified = FIXED_TIMESTAMP
    fb.font.save(path)


def build_ui_font(path):
    y_of = lambda y: UI_ASCENT_PIXELS - y
    contours, cmap = {}, {}
    for number, (_, shape) in ui_glyphs.MARKS.items():
        name = "mark%02d" % number
        contours[name] = _to_units(shape, y_of)
        cmap[0x61 + number] = name
    for code, (_, shape) in ui_glyphs.EXTRAS.items():
        name = "uni%04X" % code
        contours[name] = _to_units(shape, y_of)
        cmap[code] = name
    for code, number in ui_glyphs.ALIASES.items():
        cmap[code] = "mark%02d" % number
    advances = {name: UNITS_PER_EM for name in contours}
    ascent = UI_ASCENT_PIXELS * UNITS_PER_PIXEL
    _build(path, "QV Glyphs Ex", contours, advances, cmap, ascent, UNITS_PER_EM - ascent)


def build_cursor_font(path):
    y_of = lambda y: -y
    contours, cmap = {}, {}
    for char, (_, shape) in cursor_glyphs.CURSORS.items():
        name = "cursor_%s%s" % (char, "_lc" if char.islower() else "")
        contours[name] = _to_units(shape, y_of)
        cmap[ord(char)] = name
    # The hot spot is found from the origin, so the advance only matters to text layout: the ink
    # plus a pixel.
    advances = {name: max(UNITS_PER_PIXEL, max(p[0] for c in cs for p in c) + UNITS_PER_PIXEL)
                for name, cs in contours.items()}
    # Ascent 0 puts the top of a text line on the baseline, so the origin is both the pen
    # position and the top-left corner of the line a cursor glyph is drawn in: the hot spot (one
    # pixel below the origin) is the same whichever of the two the cursor builder measures from.
    _, y_min, _, _ = _bounds(contours)
    _build(path, "QV Cursors", contours, advances, cmap, 0, max(-y_min, 0))


def main(argv):
    if len(argv) != 2:
        sys.stderr.write("usage: glyphfonts.py OUTPUT_FOLDER\n")
        return 2
    out = argv[1]
    os.makedirs(out, exist_ok=True)
    build_ui_font(os.path.join(out, "QVGlyphsEx.qvfont"))
    build_cursor_font(os.path.join(out, "QVCursors.qvfont"))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
