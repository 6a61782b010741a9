#!/usr/bin/python3
"""inetutils-telnetd for one connection on an ephemeral port of 127.0.0.1.

usage: telnetd_once.py WORKDIR SCRIPT.json

The script names the program telnetd runs on the connection's pty instead of login
({"program": "/usr/bin/vttest", "timeout": 60}). The port goes to WORKDIR/port; the run
ends with the connection, or after `timeout` seconds.
"""
import os
import socket
import subprocess

from peer_script import start, write_atomic

workdir, script, deadline = start()
listener = socket.socket()
listener.bind(("127.0.0.1", 0))
listener.listen(1)
write_atomic(os.path.join(workdir, "port"), str(listener.getsockname()[1]).encode())
conn, _ = listener.accept()
telnetd = subprocess.Popen(["/usr/sbin/telnetd", "-h", "-E", script["program"]], stdin=conn, stdout=conn,
                           stderr=conn, close_fds=True, start_new_session=True)
conn.close()
try:
    telnetd.wait(timeout=max(1.0, deadline - __import__("time").monotonic()))
except subprocess.TimeoutExpired:
    telnetd.kill()
write_atomic(os.path.join(workdir, "done.1"), b"")
