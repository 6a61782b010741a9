#!/usr/bin/env python3
"""Draws the edit controls' button glyphs as 16-colour bitmaps into resources/.

Run once after changing a picture; the bitmaps are kept in the repository. The
bottom-left pixel of each picture is its transparent colour.
"""
import os
import struct

# The 16 colours of the standard palette, by letter.
PALETTE = {
    'K': (0, 0, 0), 'm': (128, 0, 0), 'g': (0, 128, 0), 'O': (128, 128, 0),
    'n': (0, 0, 128), 'p': (128, 0, 128), 't': (0, 128, 128), 'G': (128, 128, 128),
    'S': (192, 192, 192), 'r': (255, 0, 0), 'l': (0, 255, 0), 'Y': (255, 255, 0),
    'b': (0, 0, 255), '.': (255, 0, 255), 'a': (0, 255, 255), 'W': (255, 255, 255),
}
ORDER = list(PALETTE)

PICTURES = {
    # A closed folder: olive outline, yellow body, white light edge, black shadow.
    'dc_directory_edit.bmp': [
        "............",
        ".OOOO.......",
        "OYYYYO......",
        "OWWWWWOOOOO.",
        "OWYYYYYYYYOK",
        "OWYYYYYYYYOK",
        "OWYYYYYYYYOK",
        "OWYYYYYYYYOK",
        "OWYYYYYYYYOK",
        "OOOOOOOOOOOK",
        ".KKKKKKKKKKK",
    ],
    # The drop-down arrow.
    'dc_edit_dropdown.bmp': [
        "KKKKKKK",
        ".KKKKK.",
        "..KKK..",
        "...K...",
        ".......",
    ],
    # Three dots.
    'dc_edit_dots.bmp': [
        ".KK.KK.KK.",
        ".KK.KK.KK.",
    ],
}


def bitmap(rows):
    width, height = len(rows[0]), len(rows)
    stride = ((width * 4 + 31) // 32) * 4
    pixels = b''
    for row in reversed(rows):  # bottom-up
        line = bytearray(stride)
        for x, ch in enumerate(row):
            index = ORDER.index(ch)
            line[x // 2] |= index << (4 if x % 2 == 0 else 0)
        pixels += bytes(line)
    palette = b''.join(struct.pack('<BBBB', b, g, r, 0) for r, g, b in PALETTE.values())
    info = struct.pack('<IiiHHIIiiII', 40, width, height, 1, 4, 0, len(pixels), 2835, 2835, 16, 0)
    offset = 14 + len(info) + len(palette)
    header = struct.pack('<2sIHHI', b'BM', offset + len(pixels), 0, 0, offset)
    return header + info + palette + pixels


if __name__ == '__main__':
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'resources')
    for name, rows in PICTURES.items():
        assert all(len(r) == len(rows[0]) for r in rows), name
        with open(os.path.join(out, name), 'wb') as f:
            f.write(bitmap(rows))
