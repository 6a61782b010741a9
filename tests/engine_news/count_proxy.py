#!/usr/bin/python3
"""A TCP proxy on 127.0.0.1 that counts the NNTP sessions open through it at once.

A session counts from its connection until the client sends QUIT or closes. Within one
wake-up the open connections are served before new ones are accepted, so a session that
ended before the next one connected is never counted with it.

usage: count_proxy.py WORKDIR TARGET_PORT

Writes its port to WORKDIR/port, and the most connections open at the same time to
WORKDIR/most whenever that number grows (temporary name first, then renamed). Ends when
WORKDIR/stop appears, when WORKDIR is gone, or after five minutes. It lets go of the
output it inherited at once, so that nobody waits for it to end.
"""
import os
import selectors
import socket
import sys
import time

workdir, target = sys.argv[1], int(sys.argv[2])
null = os.open(os.devnull, os.O_RDWR)
for fd in (0, 1, 2):
    os.dup2(null, fd)


def write(name, text):
    tmp = os.path.join(workdir, name + ".tmp")
    with open(tmp, "w") as f:
        f.write(text)
    os.replace(tmp, os.path.join(workdir, name))


listener = socket.socket()
listener.bind(("127.0.0.1", 0))
listener.listen(64)
listener.setblocking(False)
sel = selectors.DefaultSelector()
sel.register(listener, selectors.EVENT_READ)
peer = {}
client_side = set()
counted = set()
open_now = most = 0
write("most", "0")
write("port", str(listener.getsockname()[1]))
deadline = time.monotonic() + 300


def uncount(s):
    global open_now
    client = s if s in client_side else peer.get(s)
    if client in counted:
        counted.discard(client)
        open_now -= 1


def close_pair(s):
    uncount(s)
    other = peer.pop(s, None)
    for x in (s, other):
        if x is None:
            continue
        peer.pop(x, None)
        try:
            sel.unregister(x)
        except (KeyError, ValueError):
            pass
        client_side.discard(x)
        x.close()


while (time.monotonic() < deadline and os.path.isdir(workdir)
       and not os.path.exists(os.path.join(workdir, "stop"))):
    ready = [key.fileobj for key, _ in sel.select(timeout=0.2)]
    ready.sort(key=lambda s: s is listener)  # the listener last
    for s in ready:
        if s is listener:
            client, _ = listener.accept()
            server = socket.create_connection(("127.0.0.1", target))
            peer[client], peer[server] = server, client
            client_side.add(client)
            counted.add(client)
            sel.register(client, selectors.EVENT_READ)
            sel.register(server, selectors.EVENT_READ)
            open_now += 1
            if open_now > most:
                most = open_now
                write("most", str(most))
            continue
        if s not in peer:
            continue
        try:
            data = s.recv(65536)
        except OSError:
            data = b""
        if not data:
            close_pair(s)
            continue
        if s in client_side and (data.startswith(b"QUIT") or b"\nQUIT" in data):
            uncount(s)
        try:
            peer[s].sendall(data)
        except OSError:
            close_pair(s)
