#!/usr/bin/python3
"""Decodes every PNG below a folder with python3-png (an independent decoder) and writes
beside each "<name>.png.ref": b"PREF", width and height (little-endian 32 bits), then
red, green, blue and alpha of each pixel, row by row from the top, converted as the
program converts: 16-bit samples by their high byte, grey below 8 bits scaled to
0..255, alpha the palette entry's (255 for other colour types). Files python3-png
refuses get no reference."""
import os
import struct
import sys

import png


def reference(path):
    width, height, rows, info = png.Reader(filename=path).read()
    depth = info['bitdepth']
    palette = info.get('palette')
    planes = info['planes']
    out = bytearray(b'PREF' + struct.pack('<II', width, height))

    def sample(v):
        if depth == 16:
            return v >> 8
        if depth < 8 and not palette:
            return v * (255 // ((1 << depth) - 1))
        return v

    for row in rows:
        for x in range(width):
            px = row[x * planes:(x + 1) * planes]
            if palette:
                entry = palette[px[0]] if px[0] < len(palette) else (0, 0, 0)
                out += bytes((entry[0], entry[1], entry[2], entry[3] if len(entry) > 3 else 255))
            elif planes <= 2:
                g = sample(px[0])
                out += bytes((g, g, g, 255))
            else:
                out += bytes((sample(px[0]), sample(px[1]), sample(px[2]), 255))
    return bytes(out)


def main(folder):
    made = 0
    for root, _, files in os.walk(folder):
        if os.path.basename(root) == 'crashers':
            continue
        for name in sorted(files):
            if not name.endswith('.png'):
                continue
            path = os.path.join(root, name)
            try:
                data = reference(path)
            except Exception as error:  # refused by python3-png: no reference
                print(f'{path}: {error}', file=sys.stderr)
                continue
            with open(path + '.ref', 'wb') as f:
                f.write(data)
            made += 1
    print(f'{made} references')


if __name__ == '__main__':
    main(sys.argv[1])
