#!/usr/bin/python3
"""A scripted TIME server on a datagram port of 127.0.0.1, for the cases a real one
never shows: short replies, replies from a stranger, silence, late replies.

usage: udp_time_peer.py WORKDIR SCRIPT.json

Binds an ephemeral UDP port of 127.0.0.1 and writes it to WORKDIR/port (through a
temporary name). Runs the script's `steps`, then ends; the whole run is bounded by
`timeout` seconds (default 20). Only the real current time is ever served.

Steps (a JSON list of objects, one key each):
  {"recv": true}            wait for the next request; its sender becomes client N
                            (1-based, in order of arrival)
  {"time": N}               send the current time (4 bytes) to client N
  {"time_from_other": N}    the same, but from another socket (a stranger's port)
  {"short": N}              send the first 3 bytes of the current time to client N
  {"sleep_ms": D}
  {"record": "name"}        write the senders' ports, one per line, to WORKDIR/name
"""
import os
import socket
import struct
import time

from peer_script import start, write_atomic

RFC868_OFFSET = 2208988800  # seconds from 1900-01-01 to 1970-01-01


def now_bytes():
    return struct.pack(">I", (int(time.time()) + RFC868_OFFSET) & 0xFFFFFFFF)


def main():
    workdir, script, deadline = start()

    sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    sock.bind(("127.0.0.1", 0))
    other = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    other.bind(("127.0.0.1", 0))
    write_atomic(os.path.join(workdir, "port"), str(sock.getsockname()[1]).encode())

    clients = []
    for step in script.get("steps", []):
        (kind, arg), = step.items()
        left = deadline - time.monotonic()
        if left <= 0:
            break
        if kind == "recv":
            sock.settimeout(left)
            try:
                _, sender = sock.recvfrom(512)
            except (socket.timeout, OSError):
                break
            clients.append(sender)
        elif kind == "time":
            sock.sendto(now_bytes(), clients[arg - 1])
        elif kind == "time_from_other":
            other.sendto(now_bytes(), clients[arg - 1])
        elif kind == "short":
            sock.sendto(now_bytes()[:3], clients[arg - 1])
        elif kind == "sleep_ms":
            time.sleep(min(arg / 1000.0, left))
        elif kind == "record":
            write_atomic(os.path.join(workdir, arg), "".join("%d\n" % c[1] for c in clients).encode())
    sock.close()
    other.close()


if __name__ == "__main__":
    main()
