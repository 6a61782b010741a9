#!/usr/bin/env python3
"""The screens python3-pyte shows for a recorded session, one after each chunk, in the
cell format the screen comparison uses:  pyte_screens.py SESSION_DIR OUT_FILE [--separate]
With --separate each chunk is fed to a fresh screen of its own.

Each screen is a line "screen <chunk> <columns>" and one line per row; a cell is written
as 7 characters: the character's code point (4 hex digits; DEC line-drawing characters as
U+E000 plus the letter that selects them, blanks for "_"), the attribute digit (bold 1,
underline 2, reverse 4), and the foreground and background colour digits (0-7, 9 for the
default; white text and black background count as the default)."""
import glob
import os
import sys

sys.path.insert(0, "/usr/lib/python3/dist-packages")
import pyte  # noqa: E402
from pyte.charsets import VT100_MAP  # noqa: E402

COLORS = {"black": 0, "red": 1, "green": 2, "brown": 3, "blue": 4, "magenta": 5, "cyan": 6, "white": 7}
LINE_DRAWING = {VT100_MAP[code]: code for code in range(0x60, 0x7F) if VT100_MAP[code] != chr(code)}


def cell(char):
    data = char.data or " "
    if data == "\xa0":
        code = 0x20
    elif data in LINE_DRAWING:
        code = 0xE000 + LINE_DRAWING[data]
    else:
        code = ord(data[0])
    flags = (1 if char.bold else 0) | (2 if char.underscore else 0) | (4 if char.reverse else 0)
    fg = COLORS.get(char.fg, 9)
    bg = COLORS.get(char.bg, 9)
    if fg == 7:
        fg = 9
    if bg == 0:
        bg = 9
    return "%04x%d%d%d" % (code, flags, fg, bg)


def main():
    session, out_file = sys.argv[1], sys.argv[2]
    separate = "--separate" in sys.argv[3:]
    screen = pyte.Screen(80, 24)
    stream = pyte.Stream(screen)
    with open(out_file, "w") as out:
        for n, name in enumerate(sorted(glob.glob(os.path.join(session, "*.bin")))):
            if separate:
                screen = pyte.Screen(80, 24)
                stream = pyte.Stream(screen)
            stream.feed(open(name, "rb").read().decode("latin-1"))
            out.write("screen %d %d\n" % (n, screen.columns))
            for y in range(screen.lines):
                line = screen.buffer[y]
                out.write("".join(cell(line[x]) for x in range(screen.columns)) + "\n")


if __name__ == "__main__":
    main()
