#!/usr/bin/env python3
"""Draws the pictures of the dialogs as 24-bit BMP files (no imaging library needed):
   make_dialog_bitmaps.py [OUTDIR]
Strips for image lists take their transparent colour from the bottom-left pixel. The
wizard's side picture is kept as a JPEG, made from its bitmap with ImageMagick."""
import os
import struct
import subprocess
import sys

KEY = (255, 0, 255)  # transparent colour of the strips


class Canvas:
    def __init__(self, w, h, bg):
        self.w, self.h = w, h
        self.px = [[bg] * w for _ in range(h)]

    def put(self, x, y, c):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y][x] = c

    def rect(self, x0, y0, x1, y1, c):  # inclusive, filled
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                self.put(x, y, c)

    def frame(self, x0, y0, x1, y1, c):
        for x in range(x0, x1 + 1):
            self.put(x, y0, c)
            self.put(x, y1, c)
        for y in range(y0, y1 + 1):
            self.put(x0, y, c)
            self.put(x1, y, c)

    def line(self, x0, y0, x1, y1, c):
        n = max(abs(x1 - x0), abs(y1 - y0), 1)
        for i in range(n + 1):
            self.put(round(x0 + (x1 - x0) * i / n), round(y0 + (y1 - y0) * i / n), c)

    def poly(self, points, c):  # filled polygon, even-odd rule at pixel centres
        ys = [p[1] for p in points]
        for y in range(max(min(ys), 0), min(max(ys), self.h - 1) + 1):
            xs = []
            for (ax, ay), (bx, by) in zip(points, points[1:] + points[:1]):
                if (ay <= y + 0.5 < by) or (by <= y + 0.5 < ay):
                    xs.append(ax + (y + 0.5 - ay) * (bx - ax) / (by - ay))
            xs.sort()
            for a, b in zip(xs[::2], xs[1::2]):
                for x in range(int(round(a)), int(round(b))):
                    self.put(x, y, c)

    def blit(self, other, ox, oy):
        for y in range(other.h):
            for x in range(other.w):
                self.put(ox + x, oy + y, other.px[y][x])

    def save(self, path):
        row = (self.w * 3 + 3) & ~3
        data = bytearray()
        for y in range(self.h - 1, -1, -1):
            line = bytearray()
            for r, g, b in self.px[y]:
                line += bytes((b, g, r))
            data += line + bytes(row - len(line))
        header = struct.pack('<2sIHHI', b'BM', 54 + len(data), 0, 0, 54)
        info = struct.pack('<IiiHHIIiiII', 40, self.w, self.h, 1, 24, 0, len(data), 2835, 2835, 0, 0)
        with open(path, 'wb') as f:
            f.write(header + info + data)


BLACK, WHITE, GREY, DARK = (0, 0, 0), (255, 255, 255), (192, 192, 192), (128, 128, 128)
NAVY, BLUE, SKY = (0, 0, 128), (40, 90, 200), (170, 200, 240)
YELLOW, OCHRE = (255, 220, 90), (190, 150, 40)
GREEN, RED = (0, 140, 0), (200, 30, 30)


def page(selected):  # a newsgroup: a sheet with text lines
    c = Canvas(16, 16, KEY)
    c.rect(3, 1, 12, 14, SKY if selected else WHITE)
    c.frame(3, 1, 12, 14, DARK)
    for y in (4, 6, 8, 10, 12):
        c.line(5, y, 10 if y != 12 else 8, y, NAVY if selected else DARK)
    return c


def folder(open_):
    c = Canvas(16, 16, KEY)
    c.rect(1, 3, 6, 4, OCHRE)
    c.rect(1, 4, 14, 13, YELLOW)
    c.frame(1, 4, 14, 13, OCHRE)
    if open_:
        c.poly([(3, 8), (15, 8), (13, 14), (1, 14)], (255, 240, 160))
        c.line(3, 8, 15, 8, OCHRE)
    return c


def check_box(checked, blank=False):
    c = Canvas(16, 16, KEY)
    if blank:
        return c
    c.rect(2, 2, 13, 13, WHITE)
    c.frame(2, 2, 13, 13, DARK)
    if checked:
        for d in range(2):
            c.line(4, 7 + d, 6, 9 + d, BLACK)
            c.line(6, 9 + d, 11, 4 + d, BLACK)
    return c


def box_picture(client):  # a CrossPoint box: a mail box, with a cable in client mode
    c = Canvas(32, 32, KEY)
    body = BLUE if client else YELLOW
    edge = NAVY if client else OCHRE
    c.poly([(4, 12), (20, 12), (27, 6), (11, 6)], SKY if client else (255, 240, 160))
    c.rect(4, 12, 20, 27, body)
    c.poly([(20, 12), (27, 6), (27, 21), (20, 27)], edge)
    c.frame(4, 12, 20, 27, edge)
    c.rect(8, 16, 16, 18, WHITE)  # slot
    if client:
        c.line(27, 14, 30, 14, BLACK)
        c.line(30, 14, 30, 30, BLACK)
        c.rect(28, 28, 31, 31, DARK)
    return c


def envelope(w, h, paper, edge):
    c = Canvas(w, h, WHITE)
    c.rect(0, 0, w - 1, h - 1, paper)
    c.frame(0, 0, w - 1, h - 1, edge)
    c.line(0, 0, w // 2, h // 2, edge)
    c.line(w - 1, 0, w // 2, h // 2, edge)
    return c


def wizard_top():  # right of the white title panel
    c = Canvas(48, 48, WHITE)
    c.blit(envelope(40, 26, (255, 250, 220), OCHRE), 2, 14)
    c.rect(30, 4, 45, 22, (255, 255, 255))
    c.frame(30, 4, 45, 22, NAVY)
    for y in (8, 11, 14, 17):
        c.line(33, y, 42, y, BLUE)
    return c


def wizard_side():  # the picture panel on the left
    w, h = 120, 260
    c = Canvas(w, h, NAVY)
    for y in range(h):  # a vertical gradient from navy to sky blue
        t = y / (h - 1)
        col = tuple(round(a + (b - a) * t) for a, b in zip((10, 30, 110), (120, 170, 230)))
        for x in range(w):
            c.px[y][x] = col
    c.blit(envelope(70, 44, (255, 250, 220), OCHRE), 25, 60)
    sheet = Canvas(50, 62, WHITE)
    sheet.frame(0, 0, 49, 61, DARK)
    for y in range(8, 56, 6):
        sheet.line(6, y, 43, y, DARK)
    c.blit(sheet, 35, 140)
    c.line(20, 118, 100, 118, WHITE)
    return c


def strip(pictures):
    w = sum(p.w for p in pictures)
    out = Canvas(w, pictures[0].h, KEY)
    x = 0
    for p in pictures:
        out.blit(p, x, 0)
        x += p.w
    return out


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    strip([page(False), page(True), folder(False), folder(True)]).save(os.path.join(out, 'group_tree.bmp'))
    strip([check_box(False, blank=True), check_box(False), check_box(True)]).save(os.path.join(out, 'group_state.bmp'))
    strip([box_picture(True), box_picture(False)]).save(os.path.join(out, 'multi_config.bmp'))
    wizard_top().save(os.path.join(out, 'wizard_top.bmp'))
    side = os.path.join(out, 'wizard_side.bmp')
    wizard_side().save(side)
    subprocess.run(['convert', side, '-quality', '90', os.path.join(out, 'wizard_side.jpg')], check=True)
    os.remove(side)


if __name__ == '__main__':
    main()
