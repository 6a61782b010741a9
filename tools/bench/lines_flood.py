#!/usr/bin/python3
"""usage: line_flood.py PORTFILE COUNT CONNECTIONS

Serves CONNECTIONS connections on 127.0.0.1 one after the other; each gets COUNT lines
of 80 bytes (78 characters and CR LF) as fast as the client takes them, then a close.
The port is written to PORTFILE. Ends after its connections or after 300 s.
"""
import os
import signal
import socket
import sys

portfile, count, connections = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
signal.alarm(300)
line = b"L" * 70
block_lines = 10000
block = b"".join(b"%07d " % i + line + b"\r\n" for i in range(block_lines))
assert len(block) == 80 * block_lines

listener = socket.socket()
listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
listener.bind(("127.0.0.1", 0))
listener.listen(4)
with open(portfile + ".tmp", "w") as f:
    f.write(str(listener.getsockname()[1]))
os.replace(portfile + ".tmp", portfile)
for _ in range(connections):
    conn, _ = listener.accept()
    left = count
    while left > 0:
        n = min(left, block_lines)
        conn.sendall(block if n == block_lines else block[:80 * n])
        left -= n
    conn.close()
