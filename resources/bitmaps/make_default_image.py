#!/usr/bin/env python3
"""Draws the HTML engine's default picture "DEFAULTIMAGE" (shown for a picture that cannot
be had) as a 24-bit BMP file: a sheet with a folded corner showing a small landscape.
   make_default_image.py [OUTFILE]
The bottom-left pixel is the transparent colour."""
import struct
import sys

W, H = 20, 20
KEY = (255, 0, 255)
EDGE, SHEET, FOLD = (96, 96, 96), (255, 255, 255), (208, 208, 208)
SKY, SUN, HILL, HILL2 = (176, 208, 240), (240, 200, 0), (64, 160, 64), (32, 120, 48)

px = [[KEY] * W for _ in range(H)]


def put(x, y, c):
    if 0 <= x < W and 0 <= y < H:
        px[y][x] = c


# The sheet: x 2..17, y 1..18, its top-right corner folded over 5 pixels.
for y in range(1, 19):
    for x in range(2, 18):
        put(x, y, SHEET)
for x in range(2, 18):
    put(x, 18, EDGE)
for y in range(1, 19):
    put(2, y, EDGE)
for x in range(2, 13):
    put(x, 1, EDGE)
for y in range(6, 19):
    put(17, y, EDGE)
for i in range(1, 6):  # cut away above the diagonal, the folded flap below it
    for x in range(12 + i, 18):
        put(x, i, KEY)
    for x in range(13, 12 + i):
        put(x, i, FOLD)
for i in range(6):
    put(12 + i, i + 1, EDGE)
for y in range(1, 7):
    put(12, y, EDGE)
for x in range(12, 18):
    put(x, 6, EDGE)
# The picture on it: sky, sun and two hills in a frame.
for y in range(9, 16):
    for x in range(5, 15):
        put(x, y, SKY)
for (x, y) in [(7, 10), (8, 10), (7, 11), (8, 11)]:
    put(x, y, SUN)
for x in range(5, 15):
    for y in range(13 + abs(x - 11) // 2, 16):
        put(x, y, HILL)
for x in range(5, 10):
    for y in range(14 + abs(x - 6) // 2, 16):
        put(x, y, HILL2)
for x in range(4, 16):
    put(x, 8, EDGE)
    put(x, 16, EDGE)
for y in range(8, 17):
    put(4, y, EDGE)
    put(15, y, EDGE)

row = (W * 3 + 3) & ~3
data = bytearray()
for y in range(H - 1, -1, -1):
    line = bytearray()
    for x in range(W):
        r, g, b = px[y][x]
        line += bytes((b, g, r))
    line += b"\0" * (row - len(line))
    data += line
header = struct.pack("<2sIHHI", b"BM", 54 + len(data), 0, 0, 54)
info = struct.pack("<IiiHHIIiiII", 40, W, H, 1, 24, 0, len(data), 2835, 2835, 0, 0)
out = sys.argv[1] if len(sys.argv) > 1 else "default_image.bmp"
with open(out, "wb") as f:
    f.write(header + info + data)
