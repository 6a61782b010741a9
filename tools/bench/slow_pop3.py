#!/usr/bin/python3
"""A POP3 server that answers slowly: one mailbox of one message, whose RETR reply is
trickled out in small pieces. For measuring what a client spends while it waits.
usage: slow_pop3.py READYFILE SIZE SECONDS
Listens on a free port of 127.0.0.1 and writes it to READYFILE; serves one connection;
the message of SIZE bytes takes about SECONDS to send."""
import os, socket, sys, time

ready, size, seconds = sys.argv[1], int(sys.argv[2]), float(sys.argv[3])
line = b"x" * 70 + b"\r\n"
message = b"Subject: slow\r\n\r\n" + line * max(1, size // len(line))
ls = socket.socket()
ls.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
ls.bind(("127.0.0.1", 0))
ls.listen(1)
with open(ready + ".tmp", "w") as f:
    f.write(str(ls.getsockname()[1]))
os.rename(ready + ".tmp", ready)
ls.settimeout(60)
c, _ = ls.accept()
f = c.makefile("rb")
c.sendall(b"+OK slow server\r\n")
pieces = 50
for raw in f:
    cmd = raw.strip().split(b" ")[0].upper()
    if cmd == b"STAT":
        c.sendall(b"+OK 1 %d\r\n" % len(message))
    elif cmd == b"LIST":
        c.sendall(b"+OK\r\n1 %d\r\n.\r\n" % len(message))
    elif cmd == b"RETR":
        c.sendall(b"+OK\r\n")
        step = len(message) // pieces + 1
        for i in range(0, len(message), step):
            c.sendall(message[i:i + step])
            time.sleep(seconds / pieces)
        c.sendall(b".\r\n")
    elif cmd == b"QUIT":
        c.sendall(b"+OK bye\r\n")
        break
    else:
        c.sendall(b"+OK\r\n")
c.close()
