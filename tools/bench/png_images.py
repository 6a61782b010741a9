#!/usr/bin/python3
"""Makes the large PNG files of the PNG benchmark in a folder: 4000 x 3000 pictures of
smooth gradients, shapes and noise, as RGBA, palette, 16-bit RGB and interlaced RGB,
each row filtered with the filter of the smallest sum of absolute values (as encoders
do) and compressed with zlib level 6."""
import os
import struct
import sys
import zlib

import numpy as np

WIDTH, HEIGHT = 4000, 3000
ADAM7 = [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2), (0, 1, 1, 2)]


def chunk(kind, data):
    body = kind + data
    return struct.pack('>I', len(data)) + body + struct.pack('>I', zlib.crc32(body) & 0xFFFFFFFF)


def picture(channels, maximum):
    """Samples of a synthetic photograph-like picture, shape (HEIGHT, WIDTH, channels)."""
    rng = np.random.default_rng(7)
    y, x = np.mgrid[0:HEIGHT, 0:WIDTH].astype(np.float32)
    planes = []
    for c in range(channels):
        wave = np.sin(x / (97.0 + 31 * c)) * np.cos(y / (71.0 + 17 * c))
        ramp = (x / WIDTH + y / HEIGHT + c * 0.3) % 1.0
        disc = ((x - 1300 - 600 * c) ** 2 + (y - 1500) ** 2 < 700 ** 2).astype(np.float32)
        v = 0.35 * wave + 0.45 * ramp + 0.2 * disc
        v += rng.normal(0, 0.01, size=v.shape).astype(np.float32)
        planes.append(np.clip((v + 0.35) / 1.4, 0, 1))
    return np.round(np.stack(planes, axis=-1) * maximum)


def filtered(rows, bpp):
    """rows: uint8 array (h, row_bytes). Returns the rows with their filter bytes."""
    blocks = []
    for start in range(0, rows.shape[0], 200):
        above = rows[start - 1] if start else np.zeros(rows.shape[1], dtype=np.uint8)
        blocks.append(filtered_block(rows[start:start + 200], above, bpp))
    return b''.join(blocks)


def filtered_block(rows, above, bpp):
    h, n = rows.shape
    raw = rows.astype(np.int16)
    a = np.zeros_like(raw); a[:, bpp:] = raw[:, :-bpp]
    b = np.empty_like(raw); b[0] = above; b[1:] = raw[:-1]
    c = np.zeros_like(raw); c[:, bpp:] = b[:, :-bpp]
    p = a + b - c
    pa, pb, pc = np.abs(p - a), np.abs(p - b), np.abs(p - c)
    paeth = np.where((pa <= pb) & (pa <= pc), a, np.where(pb <= pc, b, c))
    candidates = np.stack([raw, raw - a, raw - b, raw - (a + b) // 2, raw - paeth]) & 0xFF
    signed = np.where(candidates > 127, 256 - candidates, candidates).sum(axis=2)
    choice = signed.argmin(axis=0)
    out = np.empty((h, n + 1), dtype=np.uint8)
    out[:, 0] = choice
    out[:, 1:] = candidates[choice, np.arange(h)].astype(np.uint8)
    return out.tobytes()


def to_bytes(samples, depth):
    if depth == 16:
        return samples.astype('>u2').view(np.uint8).reshape(samples.shape[0], -1)
    return samples.astype(np.uint8).reshape(samples.shape[0], -1)


def write(path, samples, depth, color_type, interlaced=False, palette=None):
    channels = samples.shape[2]
    bpp = channels * depth // 8
    if interlaced:
        data = b''
        for x0, y0, dx, dy in ADAM7:
            part = samples[y0::dy, x0::dx]
            if part.size:
                data += filtered(to_bytes(part, depth), bpp)
    else:
        data = filtered(to_bytes(samples, depth), bpp)
    png = b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', WIDTH, HEIGHT, depth, color_type, 0, 0,
                                                             1 if interlaced else 0))
    if palette is not None:
        png += chunk(b'PLTE', palette)
    png += chunk(b'IDAT', zlib.compress(data, 6)) + chunk(b'IEND', b'')
    with open(path, 'wb') as f:
        f.write(png)


def main(folder):
    os.makedirs(folder, exist_ok=True)
    rgba = picture(4, 255)
    write(os.path.join(folder, 'rgba-8.png'), rgba, 8, 6)
    write(os.path.join(folder, 'rgb-8-interlaced.png'), rgba[:, :, :3], 8, 2, interlaced=True)
    indices = (rgba[:, :, 0] // 32 * 32 + rgba[:, :, 1] // 32 * 4 + rgba[:, :, 2] // 64).astype(np.uint8)
    palette = bytes(v for i in range(256) for v in ((i >> 5) * 36, ((i >> 2) & 7) * 36, (i & 3) * 85))
    write(os.path.join(folder, 'palette-8.png'), indices[:, :, None], 8, 3, palette=palette)
    write(os.path.join(folder, 'rgb-16.png'), picture(3, 65535), 16, 2)


if __name__ == '__main__':
    main(sys.argv[1])
