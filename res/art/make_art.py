#!/usr/bin/env python3
"""Draws Drivewake's application icon and pictures and writes them as .ico files.

    python3 res/art/make_art.py            write res/icons/*.ico and res/art/preview.png
    python3 res/art/make_art.py --check    exit with 1 when a written file is out of date

Standard library only. Every picture is drawn natively at every size it ships in: the
painters take the pixel size and place the important edges on whole pixels, so the small
sizes stay crisp instead of being shrunk from a large master.

Shapes are signed distance functions (negative inside, in pixels). A pixel far from an edge
is filled or skipped whole; a pixel near an edge is split into 4 x 4 cells and each cell's
coverage is taken from the distance at its centre (a box filter of the cell), which puts an
edge that lies on a whole pixel boundary exactly on it with no fringe.

The output is deterministic: the same script always writes the same bytes.

preview.png: one row per picture in the order of PICTURES below; each row shows the picture
at all its sizes on a light strip, then on a dark strip, then its small sizes enlarged four
times (nearest neighbour) so single pixels can be judged.
"""

import math
import os
import struct
import sys
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import artfiles  # noqa: E402
from artfiles import write_outputs  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
ICON_DIR = os.path.normpath(os.path.join(HERE, '..', 'icons'))
PREVIEW = os.path.join(HERE, 'preview.png')

# --------------------------------------------------------------------------------------------
# Shapes
# --------------------------------------------------------------------------------------------


class Shape:
    """A signed distance function with a bounding box (x0, y0, x1, y1) in pixels."""

    __slots__ = ('sd', 'box')

    def __init__(self, sd, box):
        self.sd = sd
        self.box = box

    def __or__(self, other):
        a, b = self.sd, other.sd
        return Shape(lambda x, y: min(a(x, y), b(x, y)), _box_union(self.box, other.box))

    def __and__(self, other):
        a, b = self.sd, other.sd
        return Shape(lambda x, y: max(a(x, y), b(x, y)), _box_meet(self.box, other.box))

    def inner(self, w):
        """A band of width w just inside the outline (the silhouette does not change)."""
        a = self.sd
        return Shape(lambda x, y: max(a(x, y), -a(x, y) - w), self.box)


def _box_union(a, b):
    return (min(a[0], b[0]), min(a[1], b[1]), max(a[2], b[2]), max(a[3], b[3]))


def _box_meet(a, b):
    return (max(a[0], b[0]), max(a[1], b[1]), min(a[2], b[2]), min(a[3], b[3]))


def circle(cx, cy, r):
    return Shape(lambda x, y: math.hypot(x - cx, y - cy) - r, (cx - r, cy - r, cx + r, cy + r))


def rect(x0, y0, x1, y1, r=0.0):
    """Axis-aligned rectangle with corner radius r."""
    cx, cy = (x0 + x1) / 2.0, (y0 + y1) / 2.0
    hx, hy = (x1 - x0) / 2.0 - r, (y1 - y0) / 2.0 - r

    def sd(x, y):
        qx = abs(x - cx) - hx
        qy = abs(y - cy) - hy
        return math.hypot(max(qx, 0.0), max(qy, 0.0)) + min(max(qx, qy), 0.0) - r

    return Shape(sd, (x0, y0, x1, y1))


def _segment_distance(x, y, ax, ay, bx, by):
    ex, ey = bx - ax, by - ay
    wx, wy = x - ax, y - ay
    ee = ex * ex + ey * ey
    t = 0.0 if ee == 0 else max(0.0, min(1.0, (wx * ex + wy * ey) / ee))
    return math.hypot(wx - ex * t, wy - ey * t)


def line(x0, y0, x1, y1, w):
    """A thick line with round caps."""
    h = w / 2.0
    return Shape(lambda x, y: _segment_distance(x, y, x0, y0, x1, y1) - h,
                 (min(x0, x1) - h, min(y0, y1) - h, max(x0, x1) + h, max(y0, y1) + h))


def polyline(points, w):
    """A thick open path with round caps and joins."""
    h = w / 2.0
    segs = list(zip(points, points[1:]))

    def sd(x, y):
        return min(_segment_distance(x, y, a[0], a[1], b[0], b[1]) for a, b in segs) - h

    xs = [p[0] for p in points]
    ys = [p[1] for p in points]
    return Shape(sd, (min(xs) - h, min(ys) - h, max(xs) + h, max(ys) + h))


def polygon(points):
    """A simple polygon (even-odd rule), exact distance."""
    pts = list(points)
    n = len(pts)

    def sd(x, y):
        d = float('inf')
        s = 1.0
        j = n - 1
        for i in range(n):
            vix, viy = pts[i]
            vjx, vjy = pts[j]
            ex, ey = vjx - vix, vjy - viy
            wx, wy = x - vix, y - viy
            ee = ex * ex + ey * ey
            t = max(0.0, min(1.0, (wx * ex + wy * ey) / ee)) if ee else 0.0
            bx, by = wx - ex * t, wy - ey * t
            dd = bx * bx + by * by
            if dd < d:
                d = dd
            c1 = y >= viy
            c2 = y < vjy
            c3 = ex * wy > ey * wx
            if (c1 and c2 and c3) or (not c1 and not c2 and not c3):
                s = -s
            j = i
        return s * math.sqrt(d)

    xs = [p[0] for p in pts]
    ys = [p[1] for p in pts]
    return Shape(sd, (min(xs), min(ys), max(xs), max(ys)))


def arc(cx, cy, r, a0, a1, w):
    """A stroke of width w along the circle of radius r from angle a0 to a1 (degrees,
    clockwise on screen, 0 = right, 90 = down), with round caps."""
    t0 = math.radians(a0)
    span = math.radians(a1 - a0) % (2 * math.pi) or 2 * math.pi
    e0 = (cx + r * math.cos(t0), cy + r * math.sin(t0))
    e1 = (cx + r * math.cos(t0 + span), cy + r * math.sin(t0 + span))
    h = w / 2.0

    def sd(x, y):
        dx, dy = x - cx, y - cy
        rel = (math.atan2(dy, dx) - t0) % (2 * math.pi)
        if rel <= span:
            return abs(math.hypot(dx, dy) - r) - h
        return min(math.hypot(x - e0[0], y - e0[1]), math.hypot(x - e1[0], y - e1[1])) - h

    R = r + h
    return Shape(sd, (cx - R, cy - R, cx + R, cy + R))


# --------------------------------------------------------------------------------------------
# Canvas
# --------------------------------------------------------------------------------------------

SUB = 4                                  # cells per pixel side near edges
HALF_DIAG = math.sqrt(0.5) + 1e-9        # centre to corner of a pixel
TILE = 8


def hexcolor(s):
    s = s.lstrip('#')
    return (int(s[0:2], 16) / 255.0, int(s[2:4], 16) / 255.0, int(s[4:6], 16) / 255.0)


class Canvas:
    """Square RGBA image, premultiplied floats in 0..1."""

    def __init__(self, n):
        self.n = n
        self.px = [0.0] * (4 * n * n)

    def _coverage(self, shape):
        """Yields (pixel index, coverage) for every pixel the shape touches."""
        n = self.n
        sd = shape.sd
        bx0, by0, bx1, by1 = shape.box
        x0 = max(0, int(math.floor(bx0)) - 1)
        y0 = max(0, int(math.floor(by0)) - 1)
        x1 = min(n, int(math.ceil(bx1)) + 1)
        y1 = min(n, int(math.ceil(by1)) + 1)
        offs = [(k + 0.5) / SUB for k in range(SUB)]
        weight = 1.0 / (SUB * SUB)
        tile_r = TILE * math.sqrt(0.5) + 1e-9
        for ty in range(y0, y1, TILE):
            for tx in range(x0, x1, TILE):
                tx1, ty1 = min(tx + TILE, x1), min(ty + TILE, y1)
                d = sd(tx + TILE / 2.0, ty + TILE / 2.0)
                if d > tile_r:
                    continue
                whole = d < -tile_r
                for y in range(ty, ty1):
                    for x in range(tx, tx1):
                        if whole:
                            yield y * n + x, 1.0
                            continue
                        d = sd(x + 0.5, y + 0.5)
                        if d >= HALF_DIAG:
                            continue
                        if d <= -HALF_DIAG:
                            yield y * n + x, 1.0
                            continue
                        cov = 0.0
                        for oy in offs:
                            for ox in offs:
                                c = 0.5 - SUB * sd(x + ox, y + oy)
                                if c >= 1.0:
                                    cov += 1.0
                                elif c > 0.0:
                                    cov += c
                        cov *= weight
                        if cov > 0.0:
                            yield y * n + x, cov

    def fill(self, shape, color, opacity=1.0):
        """Paints the shape over the image. color is '#rrggbb' or a function (x, y) -> hex."""
        px = self.px
        n = self.n
        flat = None if callable(color) else hexcolor(color)
        for i, cov in self._coverage(shape):
            a = cov * opacity
            if flat is None:
                r, g, b = hexcolor(color(i % n + 0.5, i // n + 0.5))
            else:
                r, g, b = flat
            k = 4 * i
            inv = 1.0 - a
            px[k] = r * a + px[k] * inv
            px[k + 1] = g * a + px[k + 1] * inv
            px[k + 2] = b * a + px[k + 2] * inv
            px[k + 3] = a + px[k + 3] * inv

    def rgba8(self):
        """Straight (not premultiplied) 8-bit RGBA rows, top row first."""
        out = bytearray(4 * self.n * self.n)
        px = self.px
        for i in range(self.n * self.n):
            k = 4 * i
            a = px[k + 3]
            a8 = int(a * 255.0 + 0.5)
            if a8 <= 0:
                continue
            out[k] = min(255, int(px[k] / a * 255.0 + 0.5))
            out[k + 1] = min(255, int(px[k + 1] / a * 255.0 + 0.5))
            out[k + 2] = min(255, int(px[k + 2] / a * 255.0 + 0.5))
            out[k + 3] = min(255, a8)
        return bytes(out)


def vgradient(y0, c0, y1, c1):
    """Vertical gradient from c0 at y0 to c1 at y1, as a colour function for Canvas.fill."""
    a, b = hexcolor(c0), hexcolor(c1)

    def color(x, y):
        t = 0.0 if y1 == y0 else max(0.0, min(1.0, (y - y0) / (y1 - y0)))
        return '#%02x%02x%02x' % tuple(int((a[i] + (b[i] - a[i]) * t) * 255 + 0.5) for i in range(3))

    return color


# --------------------------------------------------------------------------------------------
# Palette and size helpers
# --------------------------------------------------------------------------------------------

BLUE = '#0f6cbd'
BLUE_DARK = '#0c5a9e'
GREEN = '#13a10e'
GREEN_DARK = '#0e7a0b'
GREEN_GLOW = '#54e04a'
RED = '#d13438'
RED_DARK = '#a4262c'
IRIS = '#5b5fc7'
IRIS_DARK = '#444791'
ORANGE = '#f7630c'
ORANGE_DARK = '#c54f0a'
AMBER = '#ffb900'
AMBER_DARK = '#c98a00'
FOLDER_BACK = '#e0a228'
FOLDER_FRONT = '#ffc83d'
FOLDER_LIP = '#ffdb7a'
SLATE = '#3b4654'
SLATE_DARK = '#27303b'
STEEL = '#8e9aa8'
STEEL_LIGHT = '#b9c3ce'
POLE = '#7a828c'
WHITE = '#ffffff'


def snap(v):
    """Nearest whole pixel, halves rounded up (Python's round() would round halves to even)."""
    return math.floor(v + 0.5)


def even(v, least=2):
    """Nearest even width, at least `least`: an even-width stroke whose centre line lies on a
    pixel boundary has both edges on pixel boundaries too."""
    return max(least, 2 * math.floor(v / 2.0 + 0.5))


# --------------------------------------------------------------------------------------------
# Pictures. Each painter draws into a Canvas of n x n pixels. Geometry is given on a 16-unit
# design grid (u = n / 16) and snapped where edges would otherwise blur.
# --------------------------------------------------------------------------------------------


def disc_badge(c, n, fill, edge):
    """Round badge shared by the glyph pictures: a filled disc with a slightly darker rim."""
    r = snap(7 * n / 16.0)
    m = n / 2.0
    c.fill(circle(m, m, r), fill)
    if n >= 24:
        c.fill(circle(m, m, r).inner(max(1.0, n / 32.0)), edge, 0.55)
    return m, r


def glyph_width(n):
    """Stroke width of the white glyphs on the badges."""
    return even(n / 10.5)


def glyph_dot(c, n, cx, top, w):
    """The dot of an 'i' or '?' whose upper edge is at `top`: a square on whole pixels at
    small sizes, a round dot at larger ones."""
    if n < 24:
        c.fill(rect(cx - w / 2.0, top, cx + w / 2.0, top + w, w * 0.25), WHITE)
    else:
        r = w * 0.62
        c.fill(circle(cx, top + r, r), WHITE)


def paint_about(c, n):
    u = n / 16.0
    m, r = disc_badge(c, n, BLUE, BLUE_DARK)
    w = glyph_width(n)
    top, bottom = snap(6.75 * u), snap(12 * u)
    c.fill(rect(m - w / 2.0, top, m + w / 2.0, bottom, w * 0.25 if n >= 24 else 0), WHITE)
    dot = w if n < 24 else 2 * w * 0.62
    glyph_dot(c, n, m, top - snap(max(1.0, 0.9 * u)) - dot, w)


def paint_help(c, n):
    u = n / 16.0
    m, r = disc_badge(c, n, BLUE, BLUE_DARK)
    w = glyph_width(n)
    # Upper bow: centre and radius are whole numbers, so the leftmost, topmost and rightmost
    # parts of the even-width stroke have their edges on pixel boundaries.
    br = snap(2.4 * u)
    by = snap(6.2 * u)
    stem_top = by + br * 0.75
    stem_bottom = snap(9.6 * u)
    c.fill(arc(m, by, br, 180, 45, w), WHITE)
    ex, ey = m + br * math.cos(math.radians(45)), by + br * math.sin(math.radians(45))
    c.fill(line(ex, ey, m, stem_top + w * 0.2, w), WHITE)
    c.fill(rect(m - w / 2.0, stem_top, m + w / 2.0, stem_bottom), WHITE)
    glyph_dot(c, n, m, stem_bottom + snap(max(1.0, 1.0 * u)), w)


def paint_exit(c, n):
    u = n / 16.0
    m, r = disc_badge(c, n, RED, RED_DARK)
    w = glyph_width(n)
    pr = snap(4 * u - w / 2.0 + 1)            # centre line of the ring: outer edge on whole pixels
    top = m - pr - w / 2.0
    c.fill(arc(m, m, pr, 270 + 48, 270 - 48, w), WHITE)
    c.fill(line(m, top + w / 2.0, m, m - w / 2.0, w) if n >= 24 else
           rect(m - w / 2.0, top, m + w / 2.0, m), WHITE)


def paint_feedback(c, n):
    u = n / 16.0
    x0, x1 = snap(1 * u), n - snap(1 * u)
    y0, y1 = snap(2 * u), snap(12 * u)
    rr = 2.5 * u
    tail = polygon([(snap(3.5 * u), y1 - rr), (snap(3.5 * u), snap(15 * u)), (snap(8.5 * u), y1 - 0.01)])
    bubble = rect(x0, y0, x1, y1, rr) | tail
    c.fill(bubble, IRIS)
    if n >= 24:
        c.fill(bubble.inner(max(1.0, n / 32.0)), IRIS_DARK, 0.55)
    # Three dots: squares on whole pixels at small sizes, round dots at larger ones.
    cy = (y0 + y1) / 2.0
    if n < 24:
        d = 2
        gap = snap(3 * u) - d
        left = math.floor((n - 3 * d - 2 * gap) / 2.0)
        for k in range(3):
            x = left + k * (d + gap)
            c.fill(rect(x, cy - d / 2.0, x + d, cy + d / 2.0, 0.5), WHITE)
    else:
        for k in (-1, 0, 1):
            c.fill(circle(n / 2.0 + k * 3.5 * u, cy, 1.1 * u), WHITE)


def paint_flag(c, n):
    u = n / 16.0
    pw = max(1, snap(1.4 * u))                # pole width
    px0 = snap(2.5 * u)
    c.fill(rect(px0, snap(1 * u), px0 + pw, n - snap(0.5 * u), min(pw / 2.0, 0.8 * u)), POLE)
    fx0, fx1 = px0 + pw, n - snap(1 * u)
    fy0, fy1 = snap(2 * u), snap(10 * u)
    notch = 3.2 * u
    cloth = polygon([(fx0, fy0), (fx1, fy0), (fx1 - notch, (fy0 + fy1) / 2.0), (fx1, fy1), (fx0, fy1)])
    c.fill(cloth, ORANGE)
    if n >= 24:
        c.fill(cloth.inner(max(1.0, n / 32.0)), ORANGE_DARK, 0.5)


def paint_folder(c, n):
    u = n / 16.0
    x0, x1 = snap(1 * u), n - snap(1 * u)
    y_tab, y_front, y1 = snap(2 * u), snap(4.5 * u), snap(14 * u)
    rr = max(1.0, 1.2 * u) if n >= 20 else 1.0
    tab_w = snap(6 * u)
    back = rect(x0, y_tab, x1, y1, rr) & (
        polygon([(x0 - 1, y_tab - 1), (x0 + tab_w, y_tab - 1), (x0 + tab_w + (y_front - y_tab) + 1, y_front),
                 (x1 + 1, y_front), (x1 + 1, y1 + 1), (x0 - 1, y1 + 1)]))
    c.fill(back, FOLDER_BACK)
    front = rect(x0, y_front + snap(1 * u), x1, y1, rr)
    c.fill(front, FOLDER_FRONT)
    lip = max(1, snap(0.75 * u))
    c.fill(front & rect(x0, y_front + snap(1 * u), x1, y_front + snap(1 * u) + lip), FOLDER_LIP)
    if n >= 24:
        c.fill((back | front).inner(max(1.0, n / 40.0)), AMBER_DARK, 0.35)


def paint_sign_right(c, n):
    u = n / 16.0
    m, r = disc_badge(c, n, GREEN, GREEN_DARK)
    w = glyph_width(n)
    head = snap(4 * u)                          # half height of the arrow head
    tip = m + snap(4 * u)
    base = tip - head
    c.fill(rect(snap(4 * u), m - w / 2.0, base + 0.5, m + w / 2.0, w * 0.25 if n >= 24 else 0), WHITE)
    c.fill(polygon([(base, m - head), (tip, m), (base, m + head)]), WHITE)


def paint_hint(c, n):
    """A lit light bulb, 64 x 64 at 96 DPI."""
    u = n / 64.0
    cx = n / 2.0
    gy = 27 * u                         # centre of the glass
    gr = 15 * u
    neck_y = 43 * u
    neck_half = 7 * u
    glass = circle(cx, gy, gr) | polygon([
        (cx - gr * 0.72, gy + gr * 0.69), (cx - neck_half, neck_y), (cx + neck_half, neck_y),
        (cx + gr * 0.72, gy + gr * 0.69)]) | rect(cx - neck_half, neck_y - 4 * u, cx + neck_half, neck_y + 1.5 * u)
    # Rays.
    for ang in (-150, -120, -90, -60, -30, 180, 0):
        a = math.radians(ang)
        r0, r1 = gr + 4.5 * u, gr + 9.5 * u
        c.fill(line(cx + r0 * math.cos(a), gy + r0 * math.sin(a), cx + r1 * math.cos(a), gy + r1 * math.sin(a),
                    max(2.0, 3 * u)), AMBER)
    c.fill(glass, vgradient(gy - gr, '#ffe27a', neck_y, '#ffc21a'))
    c.fill(glass.inner(max(1.0, 1.6 * u)), AMBER_DARK, 0.85)
    # Highlight on the glass.
    c.fill(arc(cx, gy, gr - 5 * u, 200, 255, max(1.5, 2.6 * u)), WHITE, 0.85)
    # Filament.
    fw = max(1.0, 1.6 * u)
    fil = polyline([(cx - 4.5 * u, neck_y - 3 * u), (cx - 4.5 * u, gy + 3 * u), (cx - 2.2 * u, gy + 0.5 * u),
                    (cx, gy + 3 * u), (cx + 2.2 * u, gy + 0.5 * u), (cx + 4.5 * u, gy + 3 * u),
                    (cx + 4.5 * u, neck_y - 3 * u)], fw)
    c.fill(fil, AMBER_DARK, 0.9)
    # Screw base: three bands and a tip.
    bx0, bx1 = snap(cx - neck_half), snap(cx + neck_half)
    band = snap(3.5 * u)
    gap = max(1, snap(1 * u))
    y = snap(neck_y + 1 * u)
    for k in range(3):
        shade = (STEEL_LIGHT, STEEL, STEEL)[k]
        inset = 0 if k < 2 else snap(0.75 * u)
        c.fill(rect(bx0 + inset, y, bx1 - inset, y + band, band * 0.45), shade)
        y += band + gap
    c.fill(rect(snap(cx - 3.5 * u), y - gap, snap(cx + 3.5 * u), y - gap + snap(3 * u), 1.5 * u), '#5d6670')


def paint_app(c, n):
    """Application icon: an external disk with a green pulse on its face (a disk kept awake)."""
    u = n / 16.0
    large = n >= 32
    x0 = snap(0.5 * u) if large else 0
    x1 = n - x0
    top, face, bottom = snap(3.2 * u), snap(6.2 * u), snap(13.6 * u)
    inset = snap(1.5 * u)
    rr = max(1.0, 1.2 * u)
    # Top face, in slight perspective; its lower edge hides behind the front face.
    lid = polygon([(x0 + inset, top), (x1 - inset, top), (x1, face + rr), (x0, face + rr)])
    if large:
        lid = lid & rect(x0, top, x1, face + rr, 0.6 * u)
    c.fill(lid, vgradient(top, STEEL_LIGHT, face, STEEL))
    # Front face.
    body = rect(x0, face, x1, bottom, rr)
    c.fill(body, vgradient(face, SLATE, bottom, SLATE_DARK))
    if large:
        c.fill(body & rect(x0, face, x1, face + max(1, snap(0.3 * u))), '#5b6877')
        c.fill(circle(x1 - 2.1 * u, bottom - 1.7 * u, 0.55 * u), GREEN_GLOW)
    # The pulse: flat, one sharp beat, flat again. Below 48 pixels its points sit on pixel
    # centres (odd width) or pixel edges (even width) so the flat runs are crisp.
    w = max(1, snap(1.2 * u)) if n < 32 else snap(0.95 * u)
    half = 0.5 if w % 2 else 0.0
    fit = (lambda v: snap(v - half) + half) if n < 48 else (lambda v: v)
    mid = fit((face + bottom) / 2.0)
    peak = fit(face + max(1.0, 1.1 * u) + w / 2.0)
    trough = fit(bottom - max(1.0, 1.1 * u) - w / 2.0)
    xs = x0 + 2 * u
    xe = x1 - (3.6 * u if large else 2 * u)
    span = xe - xs
    pts = [(xs, mid), (xs + 0.34 * span, mid), (xs + 0.44 * span, peak), (xs + 0.58 * span, trough),
           (xs + 0.68 * span, mid), (xe, mid)]
    pts = [(fit(x), y) for x, y in pts]
    c.fill(polyline(pts, w), GREEN_GLOW)


PICTURES = [
    # (file stem, painter, sizes)
    ('dvwake', paint_app, [16, 20, 24, 32, 40, 48, 64, 96, 128, 256]),
    ('about', paint_about, [16, 20, 24, 28, 32, 40, 48]),
    ('help', paint_help, [16, 20, 24, 28, 32, 40, 48]),
    ('exit', paint_exit, [16, 20, 24, 28, 32, 40, 48]),
    ('feedback', paint_feedback, [16, 20, 24, 28, 32, 40, 48]),
    ('flag', paint_flag, [16, 20, 24, 28, 32, 40, 48]),
    ('folder48', paint_folder, [16, 20, 24, 28, 32, 40, 48]),
    ('sign-right', paint_sign_right, [16, 20, 24, 32]),
    ('hint', paint_hint, [64, 80, 96, 128]),
]

# --------------------------------------------------------------------------------------------
# File formats
# --------------------------------------------------------------------------------------------


def png_bytes(width, height, rgba):
    """8-bit RGBA PNG (deterministic)."""
    return artfiles.png_bytes(width, height, 6, 4, rgba)


def ico_bytes(images):
    """images: list of (size, rgba). Every entry is a PNG (Windows Vista and later, and Wine, read
    them at any size): a compressed picture takes a fraction of the room of a 32-bit bitmap with
    its mask, and the pictures are in the executable."""
    blobs = [png_bytes(n, n, rgba) for n, rgba in images]
    out = bytearray(struct.pack('<HHH', 0, 1, len(images)))
    offset = 6 + 16 * len(images)
    for (n, _), blob in zip(images, blobs):
        out += struct.pack('<BBBBHHII', n % 256, n % 256, 0, 0, 1, 32, len(blob), offset)
        offset += len(blob)
    for blob in blobs:
        out += blob
    return bytes(out)


# --------------------------------------------------------------------------------------------
# Preview sheet
# --------------------------------------------------------------------------------------------

LIGHT_BG = (0xf9, 0xf9, 0xf9)
DARK_BG = (0x20, 0x20, 0x20)
ZOOM = 4
GAP = 8


class Sheet:
    def __init__(self, w, h, bg):
        self.w, self.h = w, h
        self.rgb = bytearray(bytes(bg) * (w * h))

    def rect(self, x, y, w, h, color):
        for yy in range(y, y + h):
            k = 3 * (yy * self.w + x)
            self.rgb[k:k + 3 * w] = bytes(color) * w

    def blit(self, x, y, n, rgba, zoom=1):
        for sy in range(n * zoom):
            for sx in range(n * zoom):
                k = 4 * ((sy // zoom) * n + sx // zoom)
                a = rgba[k + 3]
                if not a:
                    continue
                d = 3 * ((y + sy) * self.w + x + sx)
                for ch in range(3):
                    self.rgb[d + ch] = (rgba[k + ch] * a + self.rgb[d + ch] * (255 - a) + 127) // 255

    def png(self):
        rgba = bytearray()
        for i in range(self.w * self.h):
            rgba += self.rgb[3 * i:3 * i + 3] + b'\xff'
        return png_bytes(self.w, self.h, bytes(rgba))


def preview_bytes(rendered):
    """rendered: list of (stem, [(size, rgba)]). Three columns of equal width on every row:
    light strip, dark strip, enlarged small sizes."""
    rows = []
    for stem, images in rendered:
        small = [(n, rgba) for n, rgba in images if n <= 32] or images[:1]
        height = max(max(n for n, _ in images), max(n * ZOOM for n, _ in small)) + 2 * GAP
        rows.append((images, small, height))
    strip = max(sum(n for n, _ in images) + GAP * (len(images) + 1) for images, _, _ in rows)
    zoom_w = max(sum(n * ZOOM for n, _ in small) + GAP * (len(small) + 1) for _, small, _ in rows)
    sheet = Sheet(2 * strip + zoom_w, sum(h for _, _, h in rows), LIGHT_BG)
    y = 0
    for images, small, height in rows:
        sheet.rect(strip, y, strip, height, DARK_BG)
        sheet.rect(0, y + height - 1, strip, 1, (0xe0, 0xe0, 0xe0))
        sheet.rect(2 * strip, y + height - 1, zoom_w, 1, (0xe0, 0xe0, 0xe0))
        for base in (0, strip):
            x = base + GAP
            for n, rgba in images:
                sheet.blit(x, y + GAP, n, rgba)
                x += n + GAP
        x = 2 * strip + GAP
        for n, rgba in small:
            sheet.blit(x, y + GAP, n, rgba, ZOOM)
            x += n * ZOOM + GAP
        y += height
    return sheet.png()


# --------------------------------------------------------------------------------------------


def render_all():
    rendered = []
    for stem, painter, sizes in PICTURES:
        images = []
        for n in sizes:
            canvas = Canvas(n)
            painter(canvas, n)
            images.append((n, canvas.rgba8()))
        rendered.append((stem, images))
    return rendered


def outputs(rendered):
    files = {os.path.join(ICON_DIR, stem + '.ico'): ico_bytes(images) for stem, images in rendered}
    files[PREVIEW] = preview_bytes(rendered)
    return files


def main(argv):
    check = '--check' in argv[1:]
    return write_outputs(outputs(render_all()), check, os.path.join(HERE, '..', '..'))


if __name__ == '__main__':
    sys.exit(main(sys.argv))
