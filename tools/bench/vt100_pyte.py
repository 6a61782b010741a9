#!/usr/bin/env python3
"""The VT100 benchmark's stream through python3-pyte, in 64 KB blocks; prints the seconds
and writes the final screen:  vt100_pyte.py STREAM SCREEN"""
import sys
import time

sys.path.insert(0, "/usr/lib/python3/dist-packages")
import pyte  # noqa: E402

screen = pyte.Screen(80, 24)
stream = pyte.Stream(screen)
start = time.perf_counter()
with open(sys.argv[1], "rb") as f:
    while True:
        block = f.read(65536)
        if not block:
            break
        stream.feed(block.decode("latin-1"))
print("%.4f" % (time.perf_counter() - start))
with open(sys.argv[2], "w", encoding="latin-1", errors="replace") as out:
    for line in screen.display:
        out.write(line.rstrip() + "\n")
