#!/usr/bin/python3
"""inetutils-telnetd for one connection on an ephemeral port of 127.0.0.1.

usage: telnetd_once.py WORKDIR SCRIPT.json

The script names the program telnetd runs on the connection's pty instead of login
({"program": "/usr/bin/vttest", "timeout": 60}). The port goes to WORKDIR/port; the run
ends with the connection, or after `timeout` seconds.

With "pace_ms": D, what telnetd sends reaches the client one byte at a time, D ms apart
(the client's bytes pass at once), so the client's screen is updated character by
character. Each time the output has been relayed and telnetd is quiet, WORKDIR/prompts
holds how many of the program's prompts ("prompts", a list of texts; default vttest's)
have been relayed so far.
"""
import os
import select
import socket
import subprocess
import threading
import time

from peer_script import start, write_atomic

VTTEST_PROMPTS = ["Push <RETURN>", "Enter choice number"]


def telnetd(connection, program):
    return subprocess.Popen(["/usr/sbin/telnetd", "-h", "-E", program], stdin=connection, stdout=connection,
                            stderr=connection, close_fds=True, start_new_session=True)


def pump_to_server(client, server):
    """The client's bytes to telnetd as they come."""
    while True:
        try:
            data = client.recv(4096)
        except OSError:
            data = b""
        if not data:
            try:
                server.shutdown(socket.SHUT_WR)
            except OSError:
                pass
            return
        server.sendall(data)


def pace_to_client(server, client, delay, prompts, workdir):
    """telnetd's bytes to the client one at a time; the prompt count when telnetd is quiet."""
    relayed = b""
    reported = -1
    while True:
        ready, _, _ = select.select([server], [], [], 0.3)
        if not ready:
            count = sum(relayed.count(p) for p in prompts)
            if count != reported:
                write_atomic(os.path.join(workdir, "prompts"), str(count).encode())
                reported = count
            continue
        try:
            data = server.recv(4096)
        except OSError:
            data = b""
        if not data:
            return
        for byte in data:
            try:
                client.sendall(bytes([byte]))
            except OSError:
                return
            time.sleep(delay)
        relayed += data


def paced(conn, script, workdir):
    """telnetd on a second connection of 127.0.0.1, relayed to the client with pacing."""
    inner = socket.socket()
    inner.bind(("127.0.0.1", 0))
    inner.listen(1)
    near = socket.create_connection(inner.getsockname())
    far, _ = inner.accept()
    inner.close()
    for s in (conn, near):
        s.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
    process = telnetd(far, script["program"])
    far.close()
    prompts = [p.encode("latin-1") for p in script.get("prompts", VTTEST_PROMPTS)]
    threading.Thread(target=pump_to_server, args=(conn, near), daemon=True).start()
    threading.Thread(target=pace_to_client, args=(near, conn, script["pace_ms"] / 1000.0, prompts, workdir),
                     daemon=True).start()
    return process


workdir, script, deadline = start()
listener = socket.socket()
listener.bind(("127.0.0.1", 0))
listener.listen(1)
write_atomic(os.path.join(workdir, "port"), str(listener.getsockname()[1]).encode())
conn, _ = listener.accept()
if script.get("pace_ms"):
    process = paced(conn, script, workdir)
else:
    process = telnetd(conn, script["program"])
    conn.close()
try:
    process.wait(timeout=max(1.0, deadline - time.monotonic()))
except subprocess.TimeoutExpired:
    process.kill()
write_atomic(os.path.join(workdir, "done.1"), b"")
