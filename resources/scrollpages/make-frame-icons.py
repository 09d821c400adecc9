#!/usr/bin/env python3
"""Writes the nine frame icons of the scroll pages (32-bit PNGs with alpha) into this folder.

The edges run, from the outside inwards, in grey D0D0D0 with alpha 4, 11, 22 and 37, then one
pixel of EDEDED with alpha 232 (the frame line). The corners take the level of the nearer edge,
the outermost corner pixel alpha 2. The divider is 7F7F7F with alpha 64, 52, 36, 22, 9 and 2 from
the top row down, its top row 818181. Run it again after changing a value; the package test
checks the pixels.
"""
import os
import struct
import zlib

GREY = (0xD0, 0xD0, 0xD0)
LINE = (0xED, 0xED, 0xED, 232)
ALPHAS = (4, 11, 22, 37)


def level(n):
    """The edge pixel at distance n from the outside."""
    return LINE if n >= 4 else GREY + (ALPHAS[n],)


def corner(flip_x, flip_y):
    rows = []
    for y in range(5):
        row = []
        for x in range(5):
            i = 4 - x if flip_x else x
            j = 4 - y if flip_y else y
            row.append(GREY + (2,) if i == 0 and j == 0 else level(min(i, j)))
        rows.append(row)
    return rows


def icons():
    edge = [level(n) for n in range(5)]
    divider = [[(0x81, 0x81, 0x81, 64)]] + [[(0x7F, 0x7F, 0x7F, a)] for a in (52, 36, 22, 9, 2)]
    return {
        "PF_LEFT": [edge],
        "PF_RIGHT": [edge[::-1]],
        "PF_TOP": [[p] for p in edge],
        "PF_BOTTOM": [[p] for p in edge[::-1]],
        "PF_RIGHTBOTTOM": corner(True, True),
        "PF_LEFTBOTTOM": corner(False, True),
        "PF_RIGHTTOP": corner(True, False),
        "PF_LEFTTOP": corner(False, False),
        "PF_DIVIDER": divider,
    }


def png(rows):
    h, w = len(rows), len(rows[0])
    raw = b"".join(b"\0" + b"".join(bytes(p) for p in row) for row in rows)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


if __name__ == "__main__":
    here = os.path.dirname(os.path.abspath(__file__))
    for name, rows in icons().items():
        with open(os.path.join(here, name + ".png"), "wb") as f:
            f.write(png(rows))
