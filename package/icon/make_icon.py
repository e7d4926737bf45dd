#!/usr/bin/env python3
"""Draws the package's icon.png: a stage light on a dark tile, its beam falling
on three fixtures lit red, green and blue, the way a controller box drives them.

    make_icon.py OUT.png [SIZE]    (SIZE in pixels, 256 by default)

Only the standard library: every shape is a signed distance (negative inside),
and each pixel takes its coverage from the distance at its centre, which
anti-aliases the edges without drawing at a larger size.
"""

import math
import struct
import sys
import zlib


def rounded_box(x, y, cx, cy, half_w, half_h, radius):
    qx = abs(x - cx) - half_w + radius
    qy = abs(y - cy) - half_h + radius
    outside = math.hypot(max(qx, 0.0), max(qy, 0.0))
    return outside + min(max(qx, qy), 0.0) - radius


def circle(x, y, cx, cy, r):
    return math.hypot(x - cx, y - cy) - r


def beam(x, y, apex_x, apex_y, half_angle, length):
    """A cone from the apex straight down, cut off at length."""
    dx, dy = x - apex_x, y - apex_y
    if dy <= 0:
        return math.hypot(dx, dy)
    side = abs(dx) * math.cos(half_angle) - dy * math.sin(half_angle)
    return max(side, dy - length)


def coverage(distance, pixel):
    return min(max(0.5 - distance / pixel, 0.0), 1.0)


def over(dst, colour, alpha):
    """Source-over compositing of colour (r, g, b) at alpha onto dst [r, g, b, a]."""
    out_a = alpha + dst[3] * (1 - alpha)
    if out_a <= 0:
        return [0.0, 0.0, 0.0, 0.0]
    rgb = [(c * alpha + d * dst[3] * (1 - alpha)) / out_a for c, d in zip(colour, dst[:3])]
    return rgb + [out_a]


def draw(size):
    s = size / 256.0  # shapes are laid out on a 256-pixel grid
    pixel = 1.0
    fixtures = [(70, (235, 60, 60)), (128, (60, 210, 90)), (186, (70, 120, 245))]
    rows = []
    for j in range(size):
        row = bytearray(1)  # filter type 0: the bytes as they are
        for i in range(size):
            x, y = (i + 0.5) / s, (j + 0.5) / s
            px = pixel / s
            # The tile, darker towards the bottom.
            shade = 0.75 + 0.25 * (1 - y / 256)
            p = over([0.0] * 4, (22 * shade, 28 * shade, 48 * shade),
                     coverage(rounded_box(x, y, 128, 128, 120, 120, 36), px))
            # The beam, fading as it falls.
            b = beam(x, y, 128, 58, math.radians(30), 150)
            p = over(p, (255, 236, 170), 0.55 * (1 - min(max((y - 58) / 170, 0), 1)) * coverage(b, px))
            # The light's housing and its lens.
            p = over(p, (190, 196, 210), coverage(rounded_box(x, y, 128, 40, 34, 22, 8), px))
            p = over(p, (60, 64, 80), coverage(rounded_box(x, y, 128, 20, 6, 8, 3), px))
            p = over(p, (255, 244, 200), coverage(circle(x, y, 128, 58, 14), px))
            # The three fixtures it lights, each with a ring.
            for fx, colour in fixtures:
                p = over(p, (240, 240, 245), coverage(circle(x, y, fx, 200, 24), px))
                p = over(p, colour, coverage(circle(x, y, fx, 200, 19), px))
            row += bytes(int(round(min(max(c, 0), 255))) for c in p[:3]) + bytes([int(round(p[3] * 255))])
        rows.append(bytes(row))
    return rows


def png(size, rows):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)  # 8-bit RGBA
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(b"".join(rows), 9)) +
            chunk(b"IEND", b""))


def main(argv):
    if len(argv) not in (2, 3):
        sys.stderr.write(__doc__)
        return 2
    size = int(argv[2]) if len(argv) == 3 else 256
    with open(argv[1], "wb") as out:
        out.write(png(size, draw(size)))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
