#!/usr/bin/env python3
"""Writes the small picture fixtures of the control tests (run once; the files are kept):

  three_frames.gif  8x6 screen, three frames each after a graphic-control extension;
                    frame 2 is a 4x2 block at left 2, top 3
  no_extension.gif  one 4x4 frame without a graphic-control extension
  red_square.bmp    6x6, 24-bit, pure red

sample.jpg (8x8) was made with ImageMagick: convert -size 8x8 xc:'#2060C0' sample.jpg
"""
import struct


def lzw_literal(pixels, min_code_size=2):
    """LZW data that codes every pixel as a literal, clearing the table after every two
    codes so the code size stays min_code_size + 1."""
    clear, end = 1 << min_code_size, (1 << min_code_size) + 1
    size = min_code_size + 1
    codes = []
    for i, p in enumerate(pixels):
        if i % 2 == 0:
            codes.append(clear)
        codes.append(p)
    codes.append(end)
    bits = nbits = 0
    out = bytearray()
    for c in codes:
        bits |= c << nbits
        nbits += size
        while nbits >= 8:
            out.append(bits & 0xFF)
            bits >>= 8
            nbits -= 8
    if nbits:
        out.append(bits & 0xFF)
    blocks = bytearray([min_code_size])
    for i in range(0, len(out), 255):
        chunk = out[i:i + 255]
        blocks += bytes([len(chunk)]) + chunk
    return bytes(blocks + b"\x00")


PALETTE = bytes([255, 255, 255, 255, 0, 0, 0, 160, 0, 0, 0, 255])  # white, red, green, blue


def header(width, height):
    return b"GIF89a" + struct.pack("<HHBBB", width, height, 0xF1, 0, 0) + PALETTE


def frame(left, top, width, height, colour, extension=True):
    gce = b"\x21\xF9\x04\x00\x0A\x00\x00\x00" if extension else b""
    descriptor = b"\x2C" + struct.pack("<HHHHB", left, top, width, height, 0)
    return gce + descriptor + lzw_literal([colour] * (width * height))


def main():
    with open("three_frames.gif", "wb") as f:
        f.write(header(8, 6) + frame(0, 0, 8, 6, 1) + frame(2, 3, 4, 2, 2) + frame(1, 1, 2, 2, 3) + b"\x3B")
    with open("no_extension.gif", "wb") as f:
        f.write(header(4, 4) + frame(0, 0, 4, 4, 3, extension=False) + b"\x3B")
    row = bytes([0, 0, 255] * 6) + b"\x00\x00"  # BGR, padded to 4 bytes
    pixels = row * 6
    info = struct.pack("<IiiHHIIiiII", 40, 6, 6, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    with open("red_square.bmp", "wb") as f:
        f.write(b"BM" + struct.pack("<IHHI", 14 + len(info) + len(pixels), 0, 0, 54) + info + pixels)


if __name__ == "__main__":
    main()
