#!/usr/bin/python3
"""usage: acceptor.py PORTFILE CMD [ARGS...]

An inetd "nowait" service on 127.0.0.1 for one program: each accepted connection
becomes the program's stdin, stdout and stderr (telnetd takes the connection this
way). The port (ephemeral) is written to PORTFILE. SIGTERM ends it.
"""
import os
import signal
import socket
import subprocess
import sys

portfile, cmd = sys.argv[1], sys.argv[2:]
signal.signal(signal.SIGCHLD, signal.SIG_IGN)
signal.signal(signal.SIGTERM, lambda *a: sys.exit(0))
listener = socket.socket()
listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
listener.bind(("127.0.0.1", 0))
listener.listen(16)
with open(portfile + ".tmp", "w") as f:
    f.write(str(listener.getsockname()[1]))
os.replace(portfile + ".tmp", portfile)
while True:
    conn, _ = listener.accept()
    subprocess.Popen(cmd, stdin=conn, stdout=conn, stderr=conn, close_fds=True, start_new_session=True)
    conn.close()
