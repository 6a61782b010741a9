#!/usr/bin/env python3
"""Writes the main window's tool-bar and menu pictures: one 24-bit BMP strip of 16 x 16
images on magenta (the transparent colour), indexed as the menu entries name them."""
import struct

W = H = 16
COUNT = 13
MAGENTA = (255, 0, 255)
BLACK = (0, 0, 0)
WHITE = (255, 255, 255)
GRAY = (128, 128, 128)
SILVER = (192, 192, 192)
NAVY = (0, 0, 128)
BLUE = (0, 96, 200)
GREEN = (0, 150, 0)
DARKGREEN = (0, 96, 0)
RED = (200, 0, 0)
YELLOW = (240, 200, 40)
BROWN = (150, 90, 30)

images = [[[MAGENTA] * W for _ in range(H)] for _ in range(COUNT)]


def px(img, x, y, c):
    if 0 <= x < W and 0 <= y < H:
        images[img][y][x] = c


def rect(img, x0, y0, x1, y1, fill=None, border=None):
    for y in range(y0, y1 + 1):
        for x in range(x0, x1 + 1):
            edge = x in (x0, x1) or y in (y0, y1)
            if edge and border:
                px(img, x, y, border)
            elif fill:
                px(img, x, y, fill)


def line(img, x0, y0, x1, y1, c):
    steps = max(abs(x1 - x0), abs(y1 - y0), 1)
    for i in range(steps + 1):
        px(img, round(x0 + (x1 - x0) * i / steps), round(y0 + (y1 - y0) * i / steps), c)


def triangle_right(img, x0, y0, height, c, outline=None):
    for y in range(height):
        reach = min(y, height - 1 - y)
        for x in range(reach + 1):
            px(img, x0 + x, y0 + y, c)
    if outline:
        line(img, x0, y0, x0 + height // 2, y0 + height // 2, outline)
        line(img, x0, y0 + height - 1, x0 + height // 2, y0 + height // 2, outline)
        line(img, x0, y0, x0, y0 + height - 1, outline)


def page(img):
    rect(img, 3, 1, 12, 14, WHITE, BLACK)
    for x in range(10, 13):
        px(img, x, 1, MAGENTA)
    line(img, 10, 1, 12, 3, BLACK)
    line(img, 10, 1, 10, 3, BLACK)
    line(img, 10, 3, 12, 3, BLACK)


# 1 Ende: a door with an arrow leaving it.
rect(1, 2, 1, 9, 14, BROWN, BLACK)
px(1, 7, 8, YELLOW)
line(1, 10, 7, 15, 7, RED)
line(1, 13, 5, 15, 7, RED)
line(1, 13, 9, 15, 7, RED)
# 2 Start: a green play triangle.
triangle_right(2, 4, 2, 12, GREEN, DARKGREEN)
# 3 Neu: a blank page.
page(3)
# 4 Speichern: a disk.
rect(4, 1, 1, 14, 14, NAVY, BLACK)
rect(4, 4, 2, 11, 7, WHITE)
rect(4, 5, 10, 10, 13, SILVER)
rect(4, 8, 11, 9, 12, NAVY)
# 6 Konfiguration: a page with lines and a pencil.
page(6)
for y in (5, 7, 9, 11):
    line(6, 5, y, 10, y, GRAY)
line(6, 8, 14, 15, 7, BLUE)
line(6, 9, 14, 15, 8, BLUE)
# 7 Laden: an opening folder.
rect(7, 1, 4, 13, 13, YELLOW, BLACK)
rect(7, 1, 3, 6, 4, YELLOW, BLACK)
line(7, 3, 8, 15, 8, BLACK)
line(7, 3, 8, 1, 13, BLACK)
line(7, 15, 8, 13, 13, BLACK)
# 10 MultiStart: two play triangles.
triangle_right(10, 1, 3, 10, GREEN, DARKGREEN)
triangle_right(10, 7, 3, 10, GREEN, DARKGREEN)
# 11 News bestellen: a newspaper.
rect(11, 1, 2, 14, 13, WHITE, BLACK)
rect(11, 3, 4, 7, 7, GRAY)
for y in (4, 6, 9, 11):
    line(11, 9, y, 12, y, BLACK)
line(11, 3, 9, 7, 9, BLACK)
line(11, 3, 11, 7, 11, BLACK)
# 12 Über: an "i" in a blue disc.
for y in range(H):
    for x in range(W):
        if (x - 7.5) ** 2 + (y - 7.5) ** 2 <= 49:
            px(12, x, y, BLUE)
rect(12, 7, 3, 8, 4, WHITE)
rect(12, 7, 6, 8, 12, WHITE)
# 0, 5, 8, 9: not used by the program; small grey squares keep the strip complete.
for unused in (0, 5, 8, 9):
    rect(unused, 5, 5, 10, 10, SILVER, GRAY)

strip_width = W * COUNT
row_size = (strip_width * 3 + 3) // 4 * 4
pixels = bytearray()
for y in range(H - 1, -1, -1):
    row = bytearray()
    for i in range(COUNT):
        for x in range(W):
            r, g, b = images[i][y][x]
            row += bytes((b, g, r))
    row += b"\0" * (row_size - len(row))
    pixels += row
info = struct.pack("<IiiHHIIiiII", 40, strip_width, H, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
header = struct.pack("<2sIHHI", b"BM", 14 + len(info) + len(pixels), 0, 0, 14 + len(info))
with open("main_bar_images.bmp", "wb") as f:
    f.write(header + info + pixels)
