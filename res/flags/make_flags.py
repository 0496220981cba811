#!/usr/bin/env python3
"""Renders the language dialog's pictures into one PNG strip per pixel size.

    python3 res/flags/make_flags.py                   write res/flags/langpics{16,20,24,32}.png
    python3 res/flags/make_flags.py --preview FILE    also write an enlarged preview PNG to FILE
    python3 res/flags/make_flags.py --svg-dir DIR     take the country flags from DIR

Needs rsvg-convert (Debian package librsvg2-bin) and the 4x3 flag set of Debian's iso-flags-svg
package (/usr/share/iso-flags-svg/country-4x3, public domain). The rest is the standard library.
The build does not run this script: its output is kept in the repository, so run it again only
when a picture or the list of pictures changes, and commit what it writes.

The order of the pictures is the list kLanguagePictures in src/i18n/translationrules.h, read from
there, so the program and the strips cannot disagree about it.

Layout: a strip of N pictures at a pixel size px is N * px pixels wide and px pixels high, RGBA;
picture i fills the square cell x = i * px .. i * px + px - 1. The sizes are 16, 20, 24 and 32
pixels: a 16-pixel picture at 96 DPI scaled by 125, 150 and 200 %, so every DPI the program is
likely to meet gets a picture drawn for its size, not one scaled from another.

A flag keeps its 4:3 shape: it spans the cell's full width and 3/4 of its height (16 x 12,
20 x 15, 24 x 18, 32 x 24), centred vertically, with transparent rows above and below. Widths
divisible by 4 give whole-pixel heights, so the flag's top and bottom edges are sharp. Its
outermost ring of pixels is darkened slightly, so white flags (Japan, Finland, Korea) keep their
outline on a white list and on the blue of a selected entry.

Our own pictures are drawn here as SVG per pixel size, with their straight edges placed on whole
pixels (1-pixel lines on pixel centres), and rendered by the same rsvg-convert:
  ab           Abkhazian: seven green and white stripes, a red canton with a white hand (the
               package has no flag for it).
  xx           any other language: a neutral grey flag with a simple globe.
  tick_button  the OK button's picture: a green tick.
  copy         the Copy menu item's picture: two sheets of paper.
"english" is the United Kingdom's flag (gb.svg). "vi" stands for Vietnamese and shows Vietnam's
flag (vn.svg): the package's vi.svg is the U.S. Virgin Islands.
"""

import argparse
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import zlib

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'art'))
from artfiles import png_bytes  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, '..', '..'))
ORDER_HEADER = os.path.join(ROOT, 'src', 'i18n', 'translationrules.h')
DEFAULT_SVG_DIR = '/usr/share/iso-flags-svg/country-4x3'
SIZES = (16, 20, 24, 32)

# Picture name -> SVG file of the flag set, where the two differ.
SOURCE_FILE = {'english': 'gb', 'vi': 'vn'}

# Darkening of the flag's outermost pixel ring: the colour is scaled by (1 - EDGE).
EDGE = 0.22


# --------------------------------------------------------------------------------------------
# PNG
# --------------------------------------------------------------------------------------------


def _paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def read_png_rgba(data):
    """Width, height and RGBA rows (bytearrays) of an 8-bit RGBA or RGB, non-interlaced PNG."""
    if data[:8] != b'\x89PNG\r\n\x1a\n':
        raise ValueError('not a PNG')
    pos, idat, header = 8, b'', None
    while pos < len(data):
        length, kind = struct.unpack('>I4s', data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b'IHDR':
            header = struct.unpack('>IIBBBBB', body)
        elif kind == b'IDAT':
            idat += body
        elif kind == b'IEND':
            break
    width, height, depth, color, _, _, interlace = header
    if depth != 8 or color not in (2, 6) or interlace:
        raise ValueError('unsupported PNG: depth %d, colour type %d, interlace %d' % (depth, color, interlace))
    bpp = 4 if color == 6 else 3
    raw = zlib.decompress(idat)
    stride = width * bpp
    rows, prev, at = [], bytearray(stride), 0
    for _ in range(height):
        kind, line = raw[at], bytearray(raw[at + 1:at + 1 + stride])
        at += 1 + stride
        for i in range(stride):
            left = line[i - bpp] if i >= bpp else 0
            up = prev[i]
            upleft = prev[i - bpp] if i >= bpp else 0
            if kind == 1:
                line[i] = (line[i] + left) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + up) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + ((left + up) >> 1)) & 0xFF
            elif kind == 4:
                line[i] = (line[i] + _paeth(left, up, upleft)) & 0xFF
        prev = line
        if bpp == 3:
            line = bytearray(b''.join(bytes(line[i:i + 3]) + b'\xff' for i in range(0, stride, 3)))
        rows.append(line)
    return width, height, rows


def write_png_rgba(path, width, height, rows):
    """An 8-bit RGBA PNG written by the picture scripts' one PNG writer (res/art/artfiles.py)."""
    with open(path, 'wb') as f:
        f.write(png_bytes(width, height, 6, 4, b''.join(bytes(r) for r in rows)))


# --------------------------------------------------------------------------------------------
# Our own pictures, as SVG for one pixel size
# --------------------------------------------------------------------------------------------


def _svg(w, h, body):
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d">%s</svg>'
            % (w, h, w, h, body))


def abkhazian_svg(w, h):
    green, white, red = '#1f8f3a', '#ffffff', '#c8102e'
    edges = [round(k * h / 7) for k in range(8)]
    body = ''
    for k in range(7):
        body += '<rect x="0" y="%d" width="%d" height="%d" fill="%s"/>' % (
            edges[k], w, edges[k + 1] - edges[k], green if k % 2 == 0 else white)
    cw, ch = round(w * 0.44), edges[3]
    body += '<rect x="0" y="0" width="%d" height="%d" fill="%s"/>' % (cw, ch, red)
    # An open white hand filling the canton's middle: a palm, four fingers and a thumb.
    u = ch / 10.0
    cx = cw / 2.0 + 0.3 * u
    palm_top, palm_bottom = 5.0 * u, 9.2 * u
    body += '<rect x="%.2f" y="%.2f" width="%.2f" height="%.2f" rx="%.2f" fill="%s"/>' % (
        cx - 2.0 * u, palm_top, 4.0 * u, palm_bottom - palm_top, 1.0 * u, white)
    for dx, top in ((-1.5, 1.9), (-0.5, 1.2), (0.5, 1.4), (1.5, 2.1)):
        body += '<rect x="%.2f" y="%.2f" width="%.2f" height="%.2f" rx="%.2f" fill="%s"/>' % (
            cx + dx * u - 0.45 * u, top * u, 0.9 * u, palm_top - top * u + 1.0 * u, 0.45 * u, white)
    body += '<path d="M %.2f %.2f L %.2f %.2f" stroke="%s" stroke-width="%.2f" stroke-linecap="round"/>' % (
        cx - 1.6 * u, 7.4 * u, cx - 3.2 * u, 5.0 * u, white, 0.9 * u)
    return _svg(w, h, body)


def neutral_svg(w, h):
    field, line = '#e3e6ea', '#8b949e'
    s = max(1, round(w / 16))
    half = 0.5 if s % 2 else 0.0
    cx, cy = w / 2.0, h / 2.0
    r = round(h * 0.34) + half
    body = '<rect x="0" y="0" width="%d" height="%d" fill="%s"/>' % (w, h, field)
    body += '<circle cx="%.2f" cy="%.2f" r="%.2f" fill="#ffffff" stroke="%s" stroke-width="%d"/>' % (
        cx, cy, r, line, s)
    body += '<ellipse cx="%.2f" cy="%.2f" rx="%.2f" ry="%.2f" fill="none" stroke="%s" stroke-width="%d"/>' % (
        cx, cy, r * 0.45, r, line, s)
    body += '<path d="M %.2f %.2f H %.2f" stroke="%s" stroke-width="%d"/>' % (
        cx - r, round(cy - half) + half, cx + r, line, s)
    return _svg(w, h, body)


def tick_svg(px):
    s = px / 16.0
    pts = ((3.0, 8.6), (6.6, 12.0), (13.2, 4.4))
    d = 'M ' + ' L '.join('%.2f %.2f' % (x * s, y * s) for x, y in pts)
    return _svg(px, px, '<path d="%s" fill="none" stroke="#1e8e3e" stroke-width="%.2f" '
                        'stroke-linecap="round" stroke-linejoin="round"/>' % (d, 2.2 * s))


def copy_svg(px):
    s = px / 16.0
    lw = max(1, round(s))
    half = 0.5 if lw % 2 else 0.0

    def snap(v):
        return round(v * s) + half

    def sheet(x0, y0, x1, y1):
        return ('<rect x="%.1f" y="%.1f" width="%.1f" height="%.1f" fill="#ffffff" stroke="#5f6b78" '
                'stroke-width="%d"/>' % (snap(x0), snap(y0), snap(x1) - snap(x0), snap(y1) - snap(y0), lw))

    body = sheet(1.5, 0.5, 9.5, 10.5) + sheet(5.5, 4.5, 14.5, 15.0)
    for y in (7.5, 9.5, 11.5):
        body += '<path d="M %.1f %.1f H %.1f" stroke="#8fa1b3" stroke-width="%d"/>' % (
            snap(7.5), snap(y), snap(12.5), lw)
    return _svg(px, px, body)


# --------------------------------------------------------------------------------------------
# Rendering and the strips
# --------------------------------------------------------------------------------------------


def picture_order():
    text = open(ORDER_HEADER, encoding='utf-8').read()
    m = re.search(r'kLanguagePictures\s*=\s*\{(.*?)\};', text, re.S)
    if not m:
        sys.exit('make_flags: no kLanguagePictures list in %s' % ORDER_HEADER)
    names = re.findall(r'"([^"]*)"', m.group(1))
    if len(set(names)) != len(names):
        sys.exit('make_flags: a picture is listed twice in %s' % ORDER_HEADER)
    return names


def render(rsvg, svg_path, w, h):
    with tempfile.TemporaryDirectory() as tmp:
        out = os.path.join(tmp, 'out.png')
        subprocess.run([rsvg, '--width', str(w), '--height', str(h), '--output', out, svg_path], check=True)
        rw, rh, rows = read_png_rgba(open(out, 'rb').read())
    if (rw, rh) != (w, h):
        sys.exit('make_flags: %s rendered as %d x %d, not %d x %d' % (svg_path, rw, rh, w, h))
    return rows


def render_text(rsvg, svg_text, w, h):
    with tempfile.TemporaryDirectory() as tmp:
        path = os.path.join(tmp, 'in.svg')
        with open(path, 'w', encoding='utf-8') as f:
            f.write(svg_text)
        return render(rsvg, path, w, h)


def darken_edge(rows, w, h):
    for y in range(h):
        for x in range(w):
            if 0 < x < w - 1 and 0 < y < h - 1:
                continue
            i = x * 4
            for c in range(3):
                rows[y][i + c] = round(rows[y][i + c] * (1.0 - EDGE))


def picture(rsvg, svg_dir, name, px):
    """The px x px RGBA rows of one picture."""
    if name == 'tick_button':
        return render_text(rsvg, tick_svg(px), px, px)
    if name == 'copy':
        return render_text(rsvg, copy_svg(px), px, px)
    fw, fh = px, px * 3 // 4
    if name == 'ab':
        flag = render_text(rsvg, abkhazian_svg(fw, fh), fw, fh)
    elif name == 'xx':
        flag = render_text(rsvg, neutral_svg(fw, fh), fw, fh)
    else:
        path = os.path.join(svg_dir, SOURCE_FILE.get(name, name) + '.svg')
        if not os.path.isfile(path):
            sys.exit('make_flags: no flag %s for "%s"' % (path, name))
        flag = render(rsvg, path, fw, fh)
    darken_edge(flag, fw, fh)
    top = (px - fh) // 2
    rows = [bytearray(px * 4) for _ in range(px)]
    for y in range(fh):
        rows[top + y][:] = flag[y]
    return rows


def write_preview(path, strips, count):
    """Every strip enlarged 4 times (nearest neighbour), on a white band and on a blue one."""
    zoom, gap = 4, 8
    width = max(count * px * zoom for px in SIZES) + 2 * gap
    bands = []
    for bg in ((255, 255, 255), (0, 120, 215)):
        for px in SIZES:
            rows = strips[px]
            for y in range(px * zoom):
                line = bytearray(bytes(bg) + b'\xff') * width
                src = rows[y // zoom]
                for x in range(count * px * zoom):
                    r, g, b, a = src[(x // zoom) * 4:(x // zoom) * 4 + 4]
                    o = (gap + x) * 4
                    for c, v in enumerate((r, g, b)):
                        line[o + c] = (v * a + bg[c] * (255 - a) + 127) // 255
                bands.append(line)
            bands.extend(bytearray(bytes(bg) + b'\xff') * width for _ in range(gap))
    write_png_rgba(path, width, len(bands), bands)


def main():
    ap = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    ap.add_argument('--svg-dir', default=DEFAULT_SVG_DIR)
    ap.add_argument('--preview', metavar='FILE')
    args = ap.parse_args()
    rsvg = shutil.which('rsvg-convert')
    if not rsvg:
        sys.exit('make_flags: rsvg-convert is missing (apt-get install librsvg2-bin)')
    if not os.path.isdir(args.svg_dir):
        sys.exit('make_flags: %s is missing (apt-get install iso-flags-svg)' % args.svg_dir)

    names = picture_order()
    strips = {}
    for px in SIZES:
        rows = [bytearray() for _ in range(px)]
        for name in names:
            cell = picture(rsvg, args.svg_dir, name, px)
            for y in range(px):
                rows[y] += cell[y]
        strips[px] = rows
        out = os.path.join(HERE, 'langpics%d.png' % px)
        write_png_rgba(out, len(names) * px, px, rows)
        print('%s: %d pictures, %d x %d, %d bytes' % (os.path.relpath(out, ROOT), len(names), len(names) * px,
                                                     px, os.path.getsize(out)))
    if args.preview:
        write_preview(args.preview, strips, len(names))
        print('preview: %s' % args.preview)


if __name__ == '__main__':
    main()
