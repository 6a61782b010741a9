#!/usr/bin/env python3
"""Writes the glyphs of the MDI system-menu entries (close, restore, maximize, minimize):
16 x 16, 24-bit BMP files, black strokes on magenta (the transparent colour)."""
import struct

SIZE = 16
BACK = (255, 0, 255)
INK = (0, 0, 0)


def glyph(points):
    rows = [[BACK] * SIZE for _ in range(SIZE)]
    for x, y in points:
        rows[y][x] = INK
    return rows


def rect(left, top, right, bottom, thick_top=1):
    points = set()
    for x in range(left, right + 1):
        for t in range(thick_top):
            points.add((x, top + t))
        points.add((x, bottom))
    for y in range(top, bottom + 1):
        points.add((left, y))
        points.add((right, y))
    return points


def close():
    points = set()
    for i in range(8):
        for d in (0, 1):
            points.add((4 + i + d, 4 + i))
            points.add((11 - i + d, 4 + i))
    return points


def restore():
    back = rect(6, 3, 12, 8, 2)
    front = rect(3, 6, 9, 11, 2)
    inside = {(x, y) for x in range(4, 9) for y in range(8, 11)}
    return (back - inside) | front


def maximize():
    return rect(3, 3, 12, 11, 2)


def minimize():
    return {(x, y) for x in range(4, 10) for y in (10, 11)}


def write(name, points):
    rows = glyph(points)
    stride = (SIZE * 3 + 3) & ~3
    pixels = b""
    for row in reversed(rows):
        line = b"".join(bytes((b, g, r)) for r, g, b in row)
        pixels += line + b"\0" * (stride - len(line))
    header = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    file_header = struct.pack("<2sIHHI", b"BM", 14 + 40 + len(pixels), 0, 0, 14 + 40)
    with open(name, "wb") as out:
        out.write(file_header + header + pixels)


write("mdi_close.bmp", close())
write("mdi_restore.bmp", restore())
write("mdi_maximize.bmp", maximize())
write("mdi_minimize.bmp", minimize())
