"""What the picture scripts share: one deterministic PNG writer, and writing the outputs (or, with
--check, telling which are out of date). Standard library only."""

import os
import struct
import zlib


def png_bytes(width, height, colour_type, channels, data):
    """8-bit PNG of colour type 0 (grey), 4 (grey + alpha) or 6 (RGBA) with no ancillary chunks:
    the smaller of two encodings, rows unfiltered or each row with the filter (none, sub, up,
    average or Paeth) whose bytes have the smallest sum of absolute values. The result depends on
    nothing but the pixels."""
    return min((_png(width, height, colour_type, channels, data, adaptive) for adaptive in (False, True)),
               key=len)


def _png(width, height, colour_type, channels, data, adaptive):
    def chunk(kind, body):
        return struct.pack('>I', len(body)) + kind + body + struct.pack('>I', zlib.crc32(kind + body) & 0xffffffff)

    stride = channels * width
    raw = bytearray()
    prev = bytes(stride)
    for y in range(height):
        row = data[y * stride:(y + 1) * stride]
        best = None
        for kind in (range(5) if adaptive else (0,)):
            out = bytearray(stride)
            for i in range(stride):
                a = row[i - channels] if i >= channels else 0
                b = prev[i]
                c = prev[i - channels] if i >= channels else 0
                if kind == 0:
                    p = 0
                elif kind == 1:
                    p = a
                elif kind == 2:
                    p = b
                elif kind == 3:
                    p = (a + b) >> 1
                else:
                    pa, pb, pc = abs(b - c), abs(a - c), abs(a + b - 2 * c)
                    p = a if pa <= pb and pa <= pc else (b if pb <= pc else c)
                out[i] = (row[i] - p) & 0xff
            score = sum(v if v < 128 else 256 - v for v in out)
            if best is None or score < best[0]:
                best = (score, kind, out)
        raw.append(best[1])
        raw += best[2]
        prev = row
    return (b'\x89PNG\r\n\x1a\n'
            + chunk(b'IHDR', struct.pack('>IIBBBBB', width, height, 8, colour_type, 0, 0, 0))
            + chunk(b'IDAT', zlib.compress(bytes(raw), 9))
            + chunk(b'IEND', b''))


def write_outputs(files, check, root):
    """Writes every {path: bytes} whose file differs; with `check`, writes nothing and lists the
    files that are out of date. Returns the exit status: 1 when something was out of date."""
    stale = []
    for path, data in sorted(files.items()):
        old = None
        if os.path.exists(path):
            with open(path, 'rb') as f:
                old = f.read()
        if old == data:
            continue
        if check:
            stale.append(path)
            continue
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, 'wb') as f:
            f.write(data)
        print('wrote', os.path.relpath(path, root), len(data), 'bytes')
    for path in stale:
        print('out of date:', os.path.relpath(path, root))
    return 1 if stale else 0
