#!/usr/bin/env python3
"""Builds a "STR0" string table from a text file of lines "<id><TAB><text>" (UTF-8;
lines starting with "#" and empty lines are skipped).

Layout (little-endian, unsigned 32-bit): "STR0", the entry count, the entries sorted by
id (id, byte offset of the text from the start, length in UTF-16 units), then the texts
in UTF-16LE without terminators, the first directly after the entries.

    make_str0.py <texts.txt> <table.str0>
"""
import struct
import sys


def read_texts(path):
    texts = {}
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.rstrip("\r\n")
            if not line or line.startswith("#"):
                continue
            ident, sep, text = line.partition("\t")
            if not sep or not ident.isdigit():
                sys.exit(f"{path}:{number}: expected <id><TAB><text>")
            ident = int(ident)
            if ident in texts:
                sys.exit(f"{path}:{number}: id {ident} given twice")
            texts[ident] = text
    return texts


def build(texts):
    ids = sorted(texts)
    offset = 8 + 12 * len(ids)
    entries, bodies = [], []
    for ident in ids:
        body = texts[ident].encode("utf-16-le")
        entries.append(struct.pack("<III", ident, offset, len(body) // 2))
        bodies.append(body)
        offset += len(body)
    return b"STR0" + struct.pack("<I", len(ids)) + b"".join(entries) + b"".join(bodies)


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    data = build(read_texts(sys.argv[1]))
    with open(sys.argv[2], "wb") as f:
        f.write(data)


if __name__ == "__main__":
    main()
