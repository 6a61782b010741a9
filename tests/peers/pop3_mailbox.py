"""A POP3 server on 127.0.0.1 with a mailbox of many small generated mails, for tests of
a large mailbox. Command line: WORKDIR SCRIPT.json, the script {"count": N, "timeout": S}.
It writes its port to WORKDIR/port, serves one connection, and answers each command line
as it arrives (it announces PIPELINING). Mail n (from 1) has the subject "Mail n"; any
user and password are accepted; DELE is answered and deletes nothing."""
import os
import socket
import time

from peer_script import start, write_atomic


def mail(n):
    return (b"From: sender%d@example.test\r\nSubject: Mail %d\r\n"
            b"Date: Mon, 1 Jan 2024 10:00:00 +0100\r\n\r\nText %d\r\n" % (n, n, n))


def answer(line, count):
    """The reply to one command line; None ends the connection after QUIT's reply."""
    words = line.split()
    command = words[0].upper() if words else b""

    def number():
        try:
            n = int(words[1])
        except (IndexError, ValueError):
            return None
        return n if 1 <= n <= count else None

    if command in (b"USER", b"PASS", b"NOOP", b"RSET", b"APOP"):
        return b"+OK\r\n"
    if command == b"STAT":
        return b"+OK %d %d\r\n" % (count, sum(len(mail(n)) for n in range(1, count + 1)))
    if command == b"LIST" and len(words) == 1:
        return b"+OK\r\n" + b"".join(b"%d %d\r\n" % (n, len(mail(n))) for n in range(1, count + 1)) + b".\r\n"
    if command == b"UIDL" and len(words) == 1:
        return b"+OK\r\n" + b"".join(b"%d u%d\r\n" % (n, n) for n in range(1, count + 1)) + b".\r\n"
    if command in (b"RETR", b"TOP"):
        n = number()
        return b"-ERR no such message\r\n" if n is None else b"+OK\r\n" + mail(n) + b".\r\n"
    if command == b"DELE":
        return b"-ERR no such message\r\n" if number() is None else b"+OK\r\n"
    if command == b"CAPA":
        return b"+OK\r\nPIPELINING\r\nUIDL\r\nTOP\r\n.\r\n"
    if command == b"QUIT":
        return None
    return b"-ERR\r\n"


def serve(sock, count, deadline):
    sock.sendall(b"+OK POP3 mailbox\r\n")
    pending = b""
    while time.monotonic() < deadline:
        sock.settimeout(max(0.05, deadline - time.monotonic()))
        try:
            data = sock.recv(65536)
        except (socket.timeout, ConnectionError, OSError):
            return
        if not data:
            return
        pending += data
        *lines, pending = pending.split(b"\r\n")
        replies = []
        for line in lines:
            reply = answer(line, count)
            if reply is None:
                sock.sendall(b"".join(replies) + b"+OK\r\n")
                return
            replies.append(reply)
        if replies:
            sock.sendall(b"".join(replies))


def main():
    workdir, script, deadline = start()
    count = int(script["count"])
    listener = socket.socket()
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", 0))
    listener.listen(1)
    write_atomic(os.path.join(workdir, "port"), str(listener.getsockname()[1]).encode())
    listener.settimeout(max(0.05, deadline - time.monotonic()))
    try:
        sock, _ = listener.accept()
    except (socket.timeout, OSError):
        return
    sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
    try:
        serve(sock, count, deadline)
    except (ConnectionError, OSError):
        pass
    sock.close()
    listener.close()
    write_atomic(os.path.join(workdir, "done.1"), b"")


if __name__ == "__main__":
    main()
