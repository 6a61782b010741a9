#!/usr/bin/python3
"""A scripted line peer for exact bytes and hostile replies.
usage: line_peer.py READYFILE LOGFILE REPLY...
Listens on a free port of 127.0.0.1, writes the port to READYFILE, accepts one client,
sends the first REPLY at once and each further REPLY after one received line. "\\r\\n"
escapes are honoured; a REPLY of "-" sends nothing; after the last one it keeps reading
until the client closes. Every received line goes to LOGFILE."""
import socket, sys

ready, logname, replies = sys.argv[1], sys.argv[2], sys.argv[3:]
ls = socket.socket()
ls.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
ls.bind(("127.0.0.1", 0))
ls.listen(1)
ls.settimeout(30)
with open(ready + ".tmp", "w") as f:
    f.write(str(ls.getsockname()[1]))
import os
os.rename(ready + ".tmp", ready)
c, _ = ls.accept()
c.settimeout(30)
f = c.makefile("rb")
log = open(logname, "wb", buffering=0)


def send(reply):
    if reply != "-":
        c.sendall(reply.encode("latin-1").decode("unicode_escape").encode("latin-1"))


try:
    send(replies[0])
    for reply in replies[1:]:
        line = f.readline()
        if not line:
            break
        log.write(line)
        send(reply)
    while True:
        line = f.readline()
        if not line:
            break
        log.write(line)
except (OSError, socket.timeout):
    pass
c.close()
