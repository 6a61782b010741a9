#!/usr/bin/env python3
"""Writes the VT100 key map and character-set tables in the "AHT3" format:
   make_vt100_tables.py KEYMAP_OUT CHARSET_OUT"""
import struct
import sys


def aht3(records):
    out = bytearray(b"AHT3" + struct.pack("<I", len(records)))
    for record in records:
        for field in record:
            if isinstance(field, int):
                out.append(field)
            else:
                data = field.encode("latin-1")
                out.append(len(data))
                out += data
    return bytes(out + b"AHT3")


def keymap():
    names = {0x08: "VK_BACK", 0x09: "VK_TAB", 0x0C: "VK_CLEAR", 0x0D: "VK_RETURN", 0x13: "VK_PAUSE",
             0x14: "VK_CAPITAL", 0x1B: "VK_ESCAPE", 0x20: "VK_SPACE", 0x21: "VK_PRIOR", 0x22: "VK_NEXT",
             0x23: "VK_END", 0x24: "VK_HOME", 0x25: "VK_LEFT", 0x26: "VK_UP", 0x27: "VK_RIGHT", 0x28: "VK_DOWN",
             0x29: "VK_SELECT", 0x2B: "VK_EXECUTE", 0x2C: "VK_SNAPSHOT", 0x2D: "VK_INSERT", 0x2E: "VK_DELETE",
             0x2F: "VK_HELP", 0x6A: "VK_MULTIPLY", 0x6B: "VK_ADD", 0x6C: "VK_SEPARATOR", 0x6D: "VK_SUBTRACT",
             0x6E: "VK_DECIMAL", 0x6F: "VK_DIVIDE", 0x90: "VK_NUMLOCK", 0x91: "VK_SCROLL"}
    for i in range(10):
        names[0x30 + i] = "VK_%d" % i
        names[0x60 + i] = "VK_NUMPAD%d" % i
    for i in range(26):
        names[0x41 + i] = "VK_" + chr(ord("A") + i)
    for i in range(24):
        names[0x70 + i] = "VK_F%d" % (i + 1)
    level1 = [("\\x%02X" % code, name) for code, name in sorted(names.items())]

    level2 = [("VK_UP", "DEC_UPc"), ("VK_DOWN", "DEC_DOWNc"), ("VK_RIGHT", "DEC_RIGHTc"), ("VK_LEFT", "DEC_LEFTc")]
    level2 += [("VK_F%d" % i, "DEC_PF%dk" % i) for i in range(1, 5)]
    level2 += [("VK_NUMLOCK", "DEC_PF1k"), ("VK_DIVIDE", "DEC_PF2k"), ("VK_MULTIPLY", "DEC_PF3k"),
               ("VK_SUBTRACT", "DEC_PF4k")]
    level2 += [("VK_NUMPAD%d" % i, "DEC_KP%dk" % i) for i in range(10)]
    level2 += [("VK_ADD", "DEC_KP-k"), ("VK_DECIMAL", "DEC_KP.k"), ("ctrl+VK_DECIMAL", "DEC_KP,k"),
               ("VK_EXECUTE", "DEC_KPEk"), ("VK_BACK", "DEC_DEL"), ("shift+VK_BACK", "DEC_BS"),
               ("VK_F11", "DEC_BS"), ("VK_F12", "DEC_LF"), ("shift+VK_RETURN", "DEC_LF"),
               ("shift+VK_EXECUTE", "DEC_LF"), ("ctrl+VK_SPACE", "DEC_NULL")]

    level3 = []
    for name, letter in (("UP", "A"), ("DOWN", "B"), ("RIGHT", "C"), ("LEFT", "D")):
        level3 += [("DEC_%s0" % name, "\\e" + letter), ("DEC_%s1" % name, "\\e[" + letter),
                   ("DEC_%s2" % name, "\\eO" + letter)]
    keypad = [("PF%d" % i, "\\e" + "PQRS"[i - 1], "\\e" + "PQRS"[i - 1], "\\eO" + "PQRS"[i - 1],
               "\\eO" + "PQRS"[i - 1]) for i in range(1, 5)]
    keypad += [("KP%d" % i, str(i), "\\e?" + chr(ord("p") + i), str(i), "\\eO" + chr(ord("p") + i))
               for i in range(10)]
    keypad += [("KP-", "-", "\\e?m", "-", "\\eOm"), ("KP,", ",", "\\e?l", ",", "\\eOl"),
               ("KP.", ".", "\\e?n", ".", "\\eOn"), ("KPE", "\\x0D", "\\e?M", "\\x0D", "\\eOM")]
    for name, *texts in keypad:
        level3 += [("DEC_%s%d" % (name, digit), text) for digit, text in zip((3, 4, 5, 6), texts)]
    level3 += [("DEC_BS", "\\x08"), ("DEC_DEL", "\\x7F"), ("DEC_LF", "\\x0A"), ("DEC_NULL", "\\x00")]
    return level1 + level2 + level3


def charsets():
    linedraw = {0x5F: 0x20, 0x60: 0x04, 0x61: 0xB1, 0x62: 0x10, 0x63: 0x17, 0x64: 0x11, 0x65: 0x1F, 0x66: 0xF8,
                0x67: 0xF1, 0x68: 0x1B, 0x69: 0x19, 0x6A: 0xD9, 0x6B: 0xBF, 0x6C: 0xDA, 0x6D: 0xC0, 0x6E: 0xC5,
                0x6F: 0xC4, 0x70: 0xC4, 0x71: 0xC4, 0x72: 0xC4, 0x73: 0xC4, 0x74: 0xC3, 0x75: 0xB4, 0x76: 0xC1,
                0x77: 0xC2, 0x78: 0xB3, 0x79: 0xF3, 0x7A: 0xF2, 0x7B: 0xE3, 0x7C: 0xD8, 0x7D: 0x9C, 0x7E: 0xFA}
    records = [("VT100-USASCII", "<Default>", c, c) for c in range(0x20, 0x7F)]
    records += [("VT100-USASCII", "Terminal", c, c) for c in range(0x80, 0x100)]
    records += [("VT100-UK", "<Default>", c, 0xA3 if c == 0x23 else c) for c in range(0x20, 0x7F)]
    records += [("VT100-ROM1", "<Default>", c, c) for c in range(0x20, 0x7F)]
    for name in ("VT100-linedraw", "VT100-ROM2"):
        records += [(name, "Terminal", c, linedraw.get(c, c)) for c in range(0x20, 0x7F)]
    return records


def main():
    with open(sys.argv[1], "wb") as f:
        f.write(aht3(keymap()))
    with open(sys.argv[2], "wb") as f:
        f.write(aht3(charsets()))


if __name__ == "__main__":
    main()
