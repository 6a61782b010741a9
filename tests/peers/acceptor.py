#!/usr/bin/python3
"""usage: acceptor.py PORT CMD [ARGS...]

An inetd "nowait" service on 127.0.0.1:PORT for one program: each accepted connection
becomes the program's stdin, stdout and stderr (telnetd takes the connection this
way). SIGTERM ends it.
"""
import signal
import socket
import subprocess
import sys

port, cmd = int(sys.argv[1]), sys.argv[2:]
signal.signal(signal.SIGCHLD, signal.SIG_IGN)
signal.signal(signal.SIGTERM, lambda *a: sys.exit(0))
listener = socket.socket()
listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
listener.bind(("127.0.0.1", port))
listener.listen(16)
while True:
    conn, _ = listener.accept()
    subprocess.Popen(cmd, stdin=conn, stdout=conn, stderr=conn, close_fds=True, start_new_session=True)
    conn.close()
