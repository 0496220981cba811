#!/usr/bin/env python3
"""Draws the about box's own pictures and writes them as PNG files into res/about/.

    python3 res/art/make_about_art.py            write the pictures
    python3 res/art/make_about_art.py --check    exit with 1 when a written file is out of date
    python3 res/art/make_about_art.py --cat FILE re-make res/about/cat.jpg from chelsea.png

The pictures are masters: the program scales them to the box's size at its DPI with a
high-quality filter, so each is drawn once, large, at twice its size at 96 DPI or more.

  quarvel-logo-big-ai-black.png  688 x 210  the maker's wordmark, white on black, opaque grey
  arrow.png                      128 x 128  the drop-down arrow of the Info button: a light
                                            chevron on transparency (grey + alpha; the colour
                                            is white in every pixel, so no dark fringe can
                                            appear when it is scaled before it is blended)

Standard library only (the shapes and the edge coverage come from make_art.py beside this
file). The output is deterministic: the same script always writes the same bytes.

cat.jpg is not drawn here: it is the photograph chelsea.png of Debian's python3-skimage
package, as a JPEG at quality 90 (see res/about/cat.txt for where it comes from and how). --cat
repeats that step from a given copy of chelsea.png; it needs ImageMagick's convert.
"""

import hashlib
import math
import os
import struct
import subprocess
import sys
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from artfiles import png_bytes, write_outputs  # noqa: E402
from make_art import Canvas, Shape, circle, polygon, rect, snap  # noqa: E402

OUT_DIR = os.path.normpath(os.path.join(HERE, '..', 'about'))
ROOT = os.path.normpath(os.path.join(HERE, '..', '..'))

# --------------------------------------------------------------------------------------------
# Shape helpers beyond make_art's
# --------------------------------------------------------------------------------------------


def minus(a, b):
    """The part of a outside b."""
    sa, sb = a.sd, b.sd
    return Shape(lambda x, y: max(sa(x, y), -sb(x, y)), a.box)


def ring(cx, cy, outer, inner):
    return minus(circle(cx, cy, outer), circle(cx, cy, inner))


def bar(x0, y0, x1, y1, w):
    """A straight stroke of width w from (x0, y0) to (x1, y1) with flat, square ends."""
    dx, dy = x1 - x0, y1 - y0
    k = w / 2.0 / math.hypot(dx, dy)
    nx, ny = -dy * k, dx * k
    return polygon([(x0 + nx, y0 + ny), (x1 + nx, y1 + ny), (x1 - nx, y1 - ny), (x0 - nx, y0 - ny)])


def union(*shapes):
    out = shapes[0]
    for s in shapes[1:]:
        out = out | s
    return out


# --------------------------------------------------------------------------------------------
# The wordmark: a geometric sans, capitals of one stroke weight with flat terminals.
# --------------------------------------------------------------------------------------------

LOGO_W, LOGO_H = 688, 210
CAP = 92                    # cap height
STEM = 18                   # vertical stroke
BAR = 16                    # horizontal stroke (a touch lighter, so both look the same)
ROUND = 19.5                # round stroke (a touch heavier, for the same reason)
OVER = 2.0                  # round letters reach this far past the cap line and the baseline
TOP = (LOGO_H - CAP) // 2   # cap line
BASE = TOP + CAP            # baseline


def slant_width(dx, dy, w):
    """Horizontal width of a slanted stroke of thickness w running dx across, dy down."""
    return w * math.hypot(dx, dy) / abs(dy)


def letter_q(x):
    r = CAP / 2.0 + OVER
    cx, cy = x + r, (TOP + BASE) / 2.0
    bowl = ring(cx, cy, r, r - ROUND)
    # The tail crosses the bowl at about half past four and ends below the baseline.
    tail = bar(cx + 0.22 * r, cy + 0.30 * r, cx + 1.00 * r, cy + 1.10 * r, STEM)
    return bowl | tail, 2 * r


def letter_u(x):
    width = 76.0
    r = width / 2.0
    cx, cy = x + r, BASE + OVER - r
    bowl = ring(cx, cy, r, r - STEM) & rect(x - 1, cy, x + width + 1, BASE + OVER + 1)   # meets the stems flush
    stems = rect(x, TOP, x + STEM, cy + 2) | rect(x + width - STEM, TOP, x + width, cy + 2)   # overlap: no seam
    return bowl | stems, width


def letter_a(x):
    width = 90.0
    half_apex = 0.45 * STEM
    m = x + width / 2.0
    outer = polygon([(x, BASE), (m - half_apex, TOP), (m + half_apex, TOP), (x + width, BASE)])
    leg = slant_width(width / 2.0 - half_apex, CAP, STEM)
    run = (width / 2.0 - half_apex) / CAP           # how far a side moves in per unit of height

    def inner_left(y):
        return x + leg + run * (BASE - y)

    def inner_right(y):
        return x + width - leg - run * (BASE - y)

    bar_bottom = BASE - 0.26 * CAP
    bar_top = bar_bottom - BAR
    # Counter above the crossbar: from the crossbar up to where the inner sides meet.
    apex_y = BASE - (width - 2 * leg) / (2 * run)
    upper = polygon([(inner_left(bar_top), bar_top), (inner_right(bar_top), bar_top), (m, apex_y)])
    lower = polygon([(inner_left(bar_bottom), bar_bottom), (inner_right(bar_bottom), bar_bottom),
                     (inner_right(BASE + 2), BASE + 2), (inner_left(BASE + 2), BASE + 2)])
    return minus(outer, upper | lower), width


def letter_v(x):
    width = 88.0
    half_foot = 0.45 * STEM
    m = x + width / 2.0
    outer = polygon([(x, TOP), (x + width, TOP), (m + half_foot, BASE), (m - half_foot, BASE)])
    leg = slant_width(width / 2.0 - half_foot, CAP, STEM)
    run = (width / 2.0 - half_foot) / CAP
    low_y = TOP + (width - 2 * leg) / (2 * run)
    counter = polygon([(x + leg - run * 2, TOP - 2), (x + width - leg + run * 2, TOP - 2), (m, low_y)])
    return minus(outer, counter), width


def letter_r(x):
    width = 70.0
    bowl_bottom = TOP + 0.60 * CAP                  # lower edge of the bowl's lower bar
    r = (bowl_bottom - TOP) / 2.0
    cy = TOP + r
    join = x + width - 4 - r                        # where the bars meet the round part
    # The straight and the round parts overlap by a pixel: pieces that only touch would leave
    # a faint seam where both edges are anti-aliased.
    outer = rect(x, TOP, join + 1, bowl_bottom) | (circle(join, cy, r) & rect(join - 1, TOP - 1, join + r + 1, bowl_bottom + 1))
    inner_r = r - BAR                               # as thick as the bars it joins
    inner = rect(x + STEM, TOP + BAR, join + 1, bowl_bottom - BAR) | (
        circle(join, cy, inner_r) & rect(join - 1, TOP, join + r, bowl_bottom))
    bowl = minus(outer, inner)
    stem = rect(x, TOP, x + STEM, BASE)
    # The leg leaves the lower bar and ends square on the baseline at the right edge.
    start = join - 14
    drop = BASE - (bowl_bottom - BAR)
    leg_w = STEM
    for _ in range(8):                              # the run depends on the width: settle it
        leg_w = slant_width(x + width - leg_w - start, drop, STEM)
    leg = polygon([(start, bowl_bottom - BAR), (start + leg_w, bowl_bottom - BAR), (x + width, BASE),
                   (x + width - leg_w, BASE)])
    return union(bowl, stem, leg), width


def letter_e(x):
    width = 60.0
    mid_top = TOP + (CAP - BAR) / 2.0
    return union(rect(x, TOP, x + STEM, BASE),
                 rect(x, TOP, x + width, TOP + BAR),
                 rect(x, mid_top, x + width - 6, mid_top + BAR),
                 rect(x, BASE - BAR, x + width, BASE)), width


def letter_l(x):
    width = 56.0
    return rect(x, TOP, x + STEM, BASE) | rect(x, BASE - BAR, x + width, BASE), width


# Letters and the space before each (the space after Q and before A is tighter: round and
# slanted sides leave more room of their own).
WORDMARK = [(letter_q, 0), (letter_u, 17), (letter_a, 12), (letter_r, 14), (letter_v, 10),
            (letter_e, 18), (letter_l, 20)]


def paint_logo():
    """The wordmark centred on black, as 8-bit grey rows."""
    # Lay out once to learn the width, then draw centred.
    total = 0.0
    for painter, space in WORDMARK:
        _, width = painter(0.0)
        total += space + width
    x = snap((LOGO_W - total) / 2.0)
    canvas = Canvas(LOGO_W)                 # square; only the top LOGO_H rows are used
    for painter, space in WORDMARK:
        x += space
        shape, width = painter(x)
        canvas.fill(shape, '#ffffff')
        x += width
    rgba = canvas.rgba8()
    grey = bytearray(LOGO_W * LOGO_H)
    for i in range(LOGO_W * LOGO_H):
        grey[i] = (rgba[4 * i] * rgba[4 * i + 3] + 127) // 255      # white over black
    return bytes(grey)


# --------------------------------------------------------------------------------------------
# The drop-down arrow
# --------------------------------------------------------------------------------------------

ARROW = 128


def paint_arrow():
    """A chevron pointing down, as grey + alpha rows (grey 255 everywhere)."""
    n = ARROW
    u = n / 16.0                            # one pixel at 16 x 16
    w = 2 * u                               # stroke: 2, 3 and 4 pixels at 16, 24 and 32
    half = 4.5 * u                          # half width of the chevron's centre line
    drop = half                             # 45 degrees
    cx = n / 2.0
    top = n / 2.0 - drop / 2.0 - 0.5 * u    # centred, a little high (the eye sees a V low)
    stroke = bar(cx - half, top, cx, top + drop, w) | bar(cx, top + drop, cx + half, top, w)
    # Square the bottom of the joint: a small diamond fills the notch between the two bars.
    d = w / math.sqrt(2.0)
    joint = polygon([(cx - d, top + drop), (cx, top + drop - d), (cx + d, top + drop), (cx, top + drop + d)])
    canvas = Canvas(n)
    canvas.fill(stroke | joint, '#ffffff')
    rgba = canvas.rgba8()
    ga = bytearray(2 * n * n)
    for i in range(n * n):
        ga[2 * i] = 255
        ga[2 * i + 1] = rgba[4 * i + 3]
    return bytes(ga)


# --------------------------------------------------------------------------------------------
# PNG
# --------------------------------------------------------------------------------------------


# --------------------------------------------------------------------------------------------
# The photograph
# --------------------------------------------------------------------------------------------

# chelsea.png as python3-skimage 0.19.3-8 (Debian 12) ships it in skimage/data/.
CHELSEA_SHA256 = '596aa1e7cb875eb79f437e310381d26b338a81c2da23439704a73c4651e8c4bb'


def make_cat(source):
    with open(source, 'rb') as f:
        digest = hashlib.sha256(f.read()).hexdigest()
    if digest != CHELSEA_SHA256:
        print('not the expected chelsea.png (sha256 %s)' % digest, file=sys.stderr)
        return 1
    target = os.path.join(OUT_DIR, 'cat.jpg')
    # A photograph: JPEG at quality 90 with the usual 4:2:0 colour sampling, baseline, and no
    # metadata (the embedded profile is plain sRGB, so dropping it changes no colour).
    subprocess.run(['convert', source, '-strip', '-sampling-factor', '4:2:0', '-quality', '90',
                    '-interlace', 'none', target], check=True)
    print('wrote', os.path.relpath(target, ROOT), os.path.getsize(target), 'bytes')
    return 0


# --------------------------------------------------------------------------------------------


def outputs():
    return {
        os.path.join(OUT_DIR, 'quarvel-logo-big-ai-black.png'): png_bytes(LOGO_W, LOGO_H, 0, 1, paint_logo()),
        os.path.join(OUT_DIR, 'arrow.png'): png_bytes(ARROW, ARROW, 4, 2, paint_arrow()),
    }


def main(argv):
    if '--cat' in argv[1:]:
        i = argv.index('--cat')
        if i + 1 >= len(argv):
            print('usage: make_about_art.py --cat PATH/TO/chelsea.png', file=sys.stderr)
            return 2
        return make_cat(argv[i + 1])
    return write_outputs(outputs(), '--check' in argv[1:], ROOT)


if __name__ == '__main__':
    sys.exit(main(sys.argv))
