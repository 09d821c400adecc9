#!/usr/bin/env python3
"""Writes the wheel-panning assets of the timetable views into this folder.

Markers (bitmaps/): BDE_MOVEALL, BDE_MOVEEW and BDE_MOVENS, 32 x 32 opaque RGB, the colour FF00FF
marking the pixels that are not part of the marker: a flat light disc with a grey rim, dark arrows
along the axes in which the content can scroll, and a dot in the middle.

Cursors (cursors/): the same three (the pointer inside the dead zone) and BDE_MOVEN, BDE_MOVES,
BDE_MOVEE, BDE_MOVEW, BDE_MOVENE, BDE_MOVENW, BDE_MOVESE, BDE_MOVESW (one arrow in the direction of
scrolling), 32 x 32 RGBA with a white outline, hot spot in the middle (the PNG text "HotSpot").

Shapes are sampled 4 x 4 times a pixel. Run it again after changing a value.
"""
import math
import os
import struct
import zlib

SIZE = 32
C = 16.0  # the middle
SAMPLES = [(i + 0.5) / 4 for i in range(4)]

RIM = (0x70, 0x70, 0x70)
FACE = (0xFA, 0xFA, 0xFA)
INK = (0x2B, 0x2B, 0x2B)
WHITE = (0xFF, 0xFF, 0xFF)
SEE_THROUGH = (0xFF, 0x00, 0xFF)


def disc(cx, cy, r):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def polygon(points):
    def inside(x, y):
        hit = False
        n = len(points)
        for i in range(n):
            (x1, y1), (x2, y2) = points[i], points[(i + 1) % n]
            if (y1 > y) != (y2 > y) and x < (x2 - x1) * (y - y1) / (y2 - y1) + x1:
                hit = not hit
        return hit
    return inside


def grown(points, d):
    """The polygon pushed out by d from its centroid (an outline for the cursors)."""
    mx = sum(p[0] for p in points) / len(points)
    my = sum(p[1] for p in points) / len(points)
    out = []
    for x, y in points:
        vx, vy = x - mx, y - my
        length = math.hypot(vx, vy) or 1.0
        out.append((x + vx / length * d * 1.8, y + vy / length * d * 1.8))
    return out


def arrow(angle, near, far, half):
    """A triangle pointing away from the middle at angle (degrees, 0 = east, 90 = north)."""
    a = math.radians(angle)
    dx, dy = math.cos(a), -math.sin(a)
    px, py = -dy, dx
    tip = (C + dx * far, C + dy * far)
    base = (C + dx * near, C + dy * near)
    return [tip, (base[0] + px * half, base[1] + py * half), (base[0] - px * half, base[1] - py * half)]


def render(layers):
    """Composites (shape, colour) layers over transparency; rows of (r, g, b, a) in 0..255."""
    rows = []
    for py in range(SIZE):
        row = []
        for px in range(SIZE):
            r = g = b = a = 0.0
            for shape, colour in layers:
                cover = sum(1 for sy in SAMPLES for sx in SAMPLES if shape(px + sx, py + sy)) / 16.0
                if cover:
                    r = colour[0] * cover + r * (1 - cover)
                    g = colour[1] * cover + g * (1 - cover)
                    b = colour[2] * cover + b * (1 - cover)
                    a = cover + a * (1 - cover)
            if a > 0:
                row.append((round(r / a), round(g / a), round(b / a), round(a * 255)))
            else:
                row.append((0, 0, 0, 0))
        rows.append(row)
    return rows


AXES = {"ALL": (0, 90, 180, 270), "EW": (0, 180), "NS": (90, 270)}
DIRECTIONS = {"N": 90, "S": 270, "E": 0, "W": 180, "NE": 45, "NW": 135, "SE": 315, "SW": 225}


def marker(axes):
    layers = [(disc(C, C, 15.0), RIM), (disc(C, C, 13.6), FACE), (disc(C, C, 2.6), INK)]
    layers += [(polygon(arrow(a, 6.5, 12.5, 4.6)), INK) for a in axes]
    # Opaque, with a hard silhouette: what the disc does not cover is see-through.
    return [[p[:3] if p[3] >= 128 else SEE_THROUGH for p in row] for row in render(layers)]


def dead_zone_cursor(axes):
    layers = [(disc(C, C, 10.5), WHITE), (disc(C, C, 9.3), RIM), (disc(C, C, 8.2), FACE), (disc(C, C, 2.0), INK)]
    for a in axes:
        tri = arrow(a, 4.2, 8.9, 3.2)
        layers.append((polygon(tri), INK))
    return render(layers)


def direction_cursor(angle):
    tri = arrow(angle, 5.0, 14.5, 5.2)
    layers = [(disc(C, C, 3.6), WHITE), (polygon(grown(tri, 1.1)), WHITE), (disc(C, C, 2.4), INK), (polygon(tri), INK)]
    return render(layers)


def png(rows, alpha, text=None):
    h, w = len(rows), len(rows[0])
    raw = b"".join(b"\0" + b"".join(bytes(p) for p in row) for row in rows)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    colour_type = 6 if alpha else 2
    out = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, colour_type, 0, 0, 0))
    if text:
        for key, value in text.items():
            out += chunk(b"tEXt", key.encode("latin-1") + b"\0" + value.encode("latin-1"))
    return out + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    for sub in ("bitmaps", "cursors"):
        os.makedirs(os.path.join(here, sub), exist_ok=True)
    hot = {"HotSpot": "16,16"}
    for name, axes in AXES.items():
        with open(os.path.join(here, "bitmaps", "BDE_MOVE%s.png" % name), "wb") as f:
            f.write(png(marker(axes), False))
        with open(os.path.join(here, "cursors", "BDE_MOVE%s.png" % name), "wb") as f:
            f.write(png(dead_zone_cursor(axes), True, hot))
    for name, angle in DIRECTIONS.items():
        with open(os.path.join(here, "cursors", "BDE_MOVE%s.png" % name), "wb") as f:
            f.write(png(direction_cursor(angle), True, hot))


if __name__ == "__main__":
    main()
