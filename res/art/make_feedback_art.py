#!/usr/bin/env python3
"""Draws the feedback dialog's like and dislike pictures and writes them as PNG files into
res/feedback/.

    python3 res/art/make_feedback_art.py            write the pictures
    python3 res/art/make_feedback_art.py --check    exit with 1 when a written file is out of date

  like.png     128 x 128  a green thumb up: a hand with its cuff, on transparency
  dislike.png  128 x 128  the same hand in red, thumb down (mirrored top to bottom)

The dialog shows them at 32 x 32 pixels at 96 DPI and scales these masters down to its DPI
with a high-quality filter. Both must read on the panel's button-face and highlight colours,
so the hand is a saturated colour with a darker rim and light finger lines.

Standard library only (the shapes, the edge coverage and the PNG writer come from make_art.py
beside this file). The output is deterministic: the same script always writes the same bytes.
"""

import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from artfiles import write_outputs  # noqa: E402
from make_art import (Canvas, GREEN, GREEN_DARK, RED, RED_DARK, line, png_bytes,  # noqa: E402
                      rect, vgradient)

OUT_DIR = os.path.normpath(os.path.join(HERE, '..', 'feedback'))
ROOT = os.path.normpath(os.path.join(HERE, '..', '..'))
SIZE = 128


def paint_hand(c, n, light, dark, down):
    """A hand with the thumb up (down: mirrored top to bottom), on a 16-unit grid."""
    u = n / 16.0

    def y(v):
        return (16.0 - v) * u if down else v * u

    def box(x0, y0, x1, y1, r):
        top, bottom = sorted((y(y0), y(y1)))
        return rect(x0 * u, top, x1 * u, bottom, r * u)

    cuff = box(1.0, 7.2, 4.4, 15.0, 0.7)
    palm = box(4.9, 6.8, 10.5, 15.0, 1.4)
    fingers = [box(7.6, 6.8 + 2.05 * k, 14.4 - 0.45 * k, 6.8 + 2.05 * (k + 1) - 0.05, 1.0) for k in range(4)]
    thumb = line(6.6 * u, y(7.8), 8.4 * u, y(2.4), 3.0 * u)
    hand = palm | thumb
    for f in fingers:
        hand = hand | f
    shade = vgradient(y(1.5), light, y(15.0), dark) if not down else vgradient(y(15.0), light, y(1.5), dark)
    c.fill(hand, shade)
    c.fill(hand.inner(0.55 * u), dark, 0.9)
    # Light lines between the fingers and along the thumb's base.
    for k in range(1, 4):
        yy = y(6.8 + 2.05 * k - 0.02)
        c.fill(line(9.6 * u, yy, (14.0 - 0.45 * k) * u, yy, 0.45 * u), '#ffffff', 0.85)
    c.fill(line(7.4 * u, y(8.6), 9.4 * u, y(8.6), 0.45 * u), '#ffffff', 0.85)
    c.fill(cuff, '#3b4654')
    c.fill(cuff.inner(0.5 * u), '#27303b', 0.9)
    c.fill(box(2.0, 12.6, 3.4, 14.0, 0.7), '#b9c3ce')


def picture(light, dark, down):
    canvas = Canvas(SIZE)
    paint_hand(canvas, SIZE, light, dark, down)
    return png_bytes(SIZE, SIZE, canvas.rgba8())


def outputs():
    return {
        os.path.join(OUT_DIR, 'like.png'): picture('#3fc43a', GREEN_DARK, False),
        os.path.join(OUT_DIR, 'dislike.png'): picture('#e8595c', RED_DARK, True),
    }


def main(argv):
    return write_outputs(outputs(), '--check' in argv[1:], ROOT)


if __name__ == '__main__':
    sys.exit(main(sys.argv))
