#!/usr/bin/env python3
"""Draws the update popup's own picture and writes it as a PNG file into res/newver/.

    python3 res/art/make_newver_art.py            write the picture
    python3 res/art/make_newver_art.py --check    exit with 1 when the written file is out of date

  close.png  64 x 64  the close button's cross: two dark strokes with round ends on
                      transparency (grey + alpha; the grey is the same in every pixel, so no
                      light fringe can appear when it is scaled before it is blended)

The picture is a master at four times its size at 96 DPI (16 x 16): the program scales it to
the button's DPI with a high-quality filter.

Standard library only (the shapes and the edge coverage come from make_art.py, the PNG writer
from make_about_art.py beside this file). The output is deterministic: the same script always
writes the same bytes.
"""

import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from make_art import Canvas, line  # noqa: E402
from artfiles import png_bytes, write_outputs  # noqa: E402

OUT_DIR = os.path.normpath(os.path.join(HERE, '..', 'newver'))
ROOT = os.path.normpath(os.path.join(HERE, '..', '..'))

CLOSE = 64
INK = 0x33                      # dark grey, close to the text colour of a button


def paint_close():
    """A cross centred in the square, as grey + alpha rows."""
    n = CLOSE
    u = n / 16.0                # one pixel at 16 x 16
    half = 3.5 * u              # the strokes' centre lines run 7 pixels each way at 16 x 16
    w = 1.75 * u                # stroke width: about 2 pixels at 16, 3 at 24
    c = n / 2.0
    cross = line(c - half, c - half, c + half, c + half, w) | line(c - half, c + half, c + half, c - half, w)
    canvas = Canvas(n)
    canvas.fill(cross, '#ffffff')
    rgba = canvas.rgba8()
    ga = bytearray(2 * n * n)
    for i in range(n * n):
        ga[2 * i] = INK
        ga[2 * i + 1] = rgba[4 * i + 3]
    return bytes(ga)


def outputs():
    return {os.path.join(OUT_DIR, 'close.png'): png_bytes(CLOSE, CLOSE, 4, 2, paint_close())}


def main(argv):
    return write_outputs(outputs(), '--check' in argv[1:], ROOT)


if __name__ == '__main__':
    sys.exit(main(sys.argv))
