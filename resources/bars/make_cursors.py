#!/usr/bin/env python3
"""Writes the four drag cursors of the command bars (32 x 32, monochrome .cur files).

Each picture is drawn in text: '#' black, '.' white, ' ' transparent; 'H' marks the hot spot
(black)."""
import struct

ARROW = [
    "#",
    "##",
    "#.#",
    "#..#",
    "#...#",
    "#....#",
    "#.....#",
    "#......#",
    "#.......#",
    "#........#",
    "#.....#####",
    "#..#..#",
    "#.# #..#",
    "##  #..#",
    "#    #..#",
    "     #..#",
    "      ##",
]


def with_box(plus):
    rows = [r for r in ARROW]
    box = [
        "##########",
        "#........#",
        "#........#",
        "#........#",
        "#........#",
        "#........#",
        "##########",
    ]
    if plus:
        box = [
            "##########",
            "#...##...#",
            "#...##...#",
            "#.######.#",
            "#...##...#",
            "#...##...#",
            "##########",
        ]
    rows += [""] * (19 - len(rows))
    for line in box:
        rows.append("      " + line)
    return rows


NODROP = [
    "       #######",
    "     ##.......##",
    "    #...#####...#",
    "   #..##     ##..#",
    "  #..#       #...#",
    "  #.#       #..#.#",
    " #.#       #..# #.#",
    " #.#      #..#  #.#",
    " #.#     #..#   #.#",
    " #.#    #..#    #.#",
    " #.#   #..#     #.#",
    "  #.# #..#     #.#",
    "  #...#       #..#",
    "   #..##     ##..#",
    "    #...#####...#",
    "     ##.......##",
    "       #######",
]

SIZING = [
    "      #  #",
    "      #..#",
    "   #  #..#  #",
    "  ##  #..#  ##",
    " #.####..####.#",
    "#......H.......#",
    " #.####..####.#",
    "  ##  #..#  ##",
    "   #  #..#  #",
    "      #..#",
    "      #  #",
]


def hotspot(rows, default):
    for y, row in enumerate(rows):
        x = row.find("H")
        if x >= 0:
            return x, y
    return default


def write_cursor(path, rows, hot):
    size = 32
    xor = bytearray(size * 4)
    mask = bytearray(b"\xff" * (size * 4))
    for y in range(size):
        row = rows[y] if y < len(rows) else ""
        for x in range(size):
            c = row[x] if x < len(row) else " "
            if c == " ":
                continue
            line = size - 1 - y  # bottom-up
            byte = line * 4 + x // 8
            bit = 0x80 >> (x % 8)
            mask[byte] &= ~bit & 0xFF
            if c == ".":
                xor[byte] |= bit
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 1, 0, len(xor) + len(mask), 0, 0, 2, 0)
    palette = struct.pack("<II", 0x000000, 0xFFFFFF)
    image = header + palette + bytes(xor) + bytes(mask)
    directory = struct.pack("<HHH", 0, 2, 1)
    entry = struct.pack("<BBBBHHII", size, size, 2, 0, hot[0], hot[1], len(image), 6 + 16)
    with open(path, "wb") as f:
        f.write(directory + entry + image)


write_cursor("drag.cur", with_box(False), (0, 0))
write_cursor("drag_copy.cur", with_box(True), (0, 0))
write_cursor("drag_nodrop.cur", NODROP, (9, 8))
write_cursor("edit_sizing.cur", SIZING, hotspot(SIZING, (7, 5)))
