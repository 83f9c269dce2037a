#!/usr/bin/env python3
"""Makes the two small fonts the analyzer window carries for its symbols (window/fonts/).

qor_emoji.ttf   "Qor Emoji": the colour pictographs the window shows (warning and information
                signs, chart, no-entry sign, the two flags), taken from Noto Color Emoji.
qor_symbols.ttf "Qor Symbols": the circled i of the hint markers and About label and the
                pocket calculator of the input panel's heading, drawn here as outlines so that
                they take the label's text colour.

"Qor Symbols" carries the vertical metrics of DejaVu Sans, the face the window's text falls
back to, so a label that names it first keeps the line height, baseline and underline of its
text. "Qor Emoji" keeps the metrics and bitmaps of its source, so its pictographs look as
they do from the full font; it holds no letters, digits or blanks, so it can stand before the
text face in a list of families and take only the pictographs from it.

Needs python3-fonttools (Debian) and fonts-noto-color-emoji, fonts-dejavu-core. Run it again
only to change the fonts; the build uses the files as committed.
"""
import math
import subprocess
import sys
from pathlib import Path

from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.subset import Options, Subsetter
from fontTools.ttLib import TTFont

OUT = Path(__file__).resolve().parent.parent / "window" / "fonts"

EMOJI = [0x26A0, 0x2139, 0x1F4C8, 0x1F6AB, 0x1F1F7, 0x1F1FA, 0x1F1EC, 0x1F1E7]


def font_file(pattern):
    return subprocess.check_output(["fc-match", "-f", "%{file}", pattern]).decode()


def text_metrics():
    face = TTFont(font_file("DejaVu Sans"))
    hhea, os2, post = face["hhea"], face["OS/2"], face["post"]
    assert face["head"].unitsPerEm == 2048
    return dict(ascent=hhea.ascent, descent=hhea.descent, line_gap=hhea.lineGap,
                typo_ascender=os2.sTypoAscender, typo_descender=os2.sTypoDescender,
                typo_line_gap=os2.sTypoLineGap, win_ascent=os2.usWinAscent,
                win_descent=os2.usWinDescent, x_height=getattr(os2, "sxHeight", 1120), cap_height=getattr(os2, "sCapHeight", 1493),
                underline_position=post.underlinePosition,
                underline_thickness=post.underlineThickness)


def set_metrics(font, m):
    hhea, os2, post = font["hhea"], font["OS/2"], font["post"]
    hhea.ascent, hhea.descent, hhea.lineGap = m["ascent"], m["descent"], m["line_gap"]
    os2.sTypoAscender, os2.sTypoDescender = m["typo_ascender"], m["typo_descender"]
    os2.sTypoLineGap = m["typo_line_gap"]
    os2.usWinAscent, os2.usWinDescent = m["win_ascent"], m["win_descent"]
    if os2.version >= 2:
        os2.sxHeight, os2.sCapHeight = m["x_height"], m["cap_height"]
    post.underlinePosition = m["underline_position"]
    post.underlineThickness = m["underline_thickness"]


def rename(font, family):
    names = font["name"]
    for record in list(names.names):
        if record.nameID in (1, 2, 3, 4, 6, 16, 17):
            names.removeNames(nameID=record.nameID)
    for name_id, text in ((1, family), (2, "Regular"), (3, family + " 1.0"), (4, family),
                          (6, family.replace(" ", "") + "-Regular")):
        names.setName(text, name_id, 3, 1, 0x409)


def make_emoji(m):
    font = TTFont(font_file("Noto Color Emoji"))
    options = Options()
    options.layout_features = ["*"]
    options.name_IDs = ["*"]
    options.notdef_outline = False
    subsetter = Subsetter(options)
    subsetter.populate(unicodes=EMOJI)
    subsetter.subset(font)
    rename(font, "Qor Emoji")
    font.save(OUT / "qor_emoji.ttf")


def rect(pen, left, bottom, right, top):
    # Clockwise: a filled area.
    pen.moveTo((left, bottom))
    pen.lineTo((left, top))
    pen.lineTo((right, top))
    pen.lineTo((right, bottom))
    pen.closePath()


def hole(pen, left, bottom, right, top):
    # Counter-clockwise: a hole in the area around it.
    pen.moveTo((left, bottom))
    pen.lineTo((right, bottom))
    pen.lineTo((right, top))
    pen.lineTo((left, top))
    pen.closePath()


def circle(pen, cx, cy, r, filled=True, segments=16):
    points = []
    for i in range(segments):
        a = 2 * math.pi * i / segments
        points.append((round(cx + r * math.cos(a)), round(cy + r * math.sin(a))))
    if filled:
        points.reverse()  # clockwise
    pen.moveTo(points[0])
    for p in points[1:]:
        pen.lineTo(p)
    pen.closePath()


def calculator():
    # Drawn on the pixel grid of the heading's size (12 points, 16 pixels: 128 units a pixel):
    # a solid body 12 x 13 pixels with a display and a 3 x 3 block of keys cut out of it, each
    # at least 2 pixels, so that it reads as a calculator, not as a blot.
    px = 128
    pen = TTGlyphPen(None)
    rect(pen, 1 * px, 0, 13 * px, 13 * px)
    hole(pen, 3 * px, 10 * px, 11 * px, 12 * px)
    for row in range(3):
        for col in range(3):
            x, y = (3 + 3 * col) * px, (1 + 3 * row) * px
            hole(pen, x, y, x + 2 * px, y + 2 * px)
    return pen.glyph(), 14 * px


def circled_i():
    pen = TTGlyphPen(None)
    cx, cy, outer, inner = 880, 700, 820, 690
    circle(pen, cx, cy, outer, filled=True, segments=48)
    circle(pen, cx, cy, inner, filled=False, segments=48)
    circle(pen, cx, cy + 400, 100, filled=True, segments=16)
    rect(pen, cx - 75, cy - 420, cx + 75, cy + 200)
    return pen.glyph(), 1760


def make_symbols(m):
    builder = FontBuilder(2048, isTTF=True)
    glyphs = {".notdef": TTGlyphPen(None).glyph()}
    advances = {".notdef": 1024}
    glyphs["calculator"], advances["calculator"] = calculator()
    glyphs["circled_i"], advances["circled_i"] = circled_i()
    order = [".notdef", "calculator", "circled_i"]
    builder.setupGlyphOrder(order)
    builder.setupCharacterMap({0x1F5A9: "calculator", 0x24D8: "circled_i"})
    builder.setupGlyf(glyphs)
    metrics = {}
    for name in order:
        glyph = glyphs[name]
        glyph.recalcBounds(builder.font["glyf"])
        metrics[name] = (advances[name], getattr(glyph, "xMin", 0))
    builder.setupHorizontalMetrics(metrics)
    builder.setupHorizontalHeader(ascent=m["ascent"], descent=m["descent"])
    builder.setupNameTable({"familyName": "Qor Symbols", "styleName": "Regular"})
    builder.setupOS2(sTypoAscender=m["typo_ascender"], sTypoDescender=m["typo_descender"],
                     sTypoLineGap=m["typo_line_gap"], usWinAscent=m["win_ascent"],
                     usWinDescent=m["win_descent"], sxHeight=m["x_height"],
                     sCapHeight=m["cap_height"])
    builder.setupPost(underlinePosition=m["underline_position"],
                      underlineThickness=m["underline_thickness"])
    builder.save(OUT / "qor_symbols.ttf")


def main():
    OUT.mkdir(parents=True, exist_ok=True)
    m = text_metrics()
    make_emoji(m)
    make_symbols(m)
    for name in ("qor_emoji.ttf", "qor_symbols.ttf"):
        print(name, (OUT / name).stat().st_size, "bytes")


if __name__ == "__main__":
    sys.exit(main())
