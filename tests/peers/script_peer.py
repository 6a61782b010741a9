#!/usr/bin/python3
"""A scripted TCP peer on 127.0.0.1 for the socket tests.

usage: script_peer.py WORKDIR SCRIPT.json

Listens on an ephemeral port of 127.0.0.1 and writes it to WORKDIR/port (written to a
temporary name first, then renamed). Serves `connections` connections one after the
other (default 1), running the script's `steps` on each. Everything is bounded: the
whole run ends after `timeout` seconds (default 20) whatever the client does.

Steps (a JSON list of objects, one key each):
  {"send": "text"}            send text (latin-1; \\r \\n \\xff escapes come from JSON)
  {"send_hex": "ff fb 01"}    send bytes given in hex
  {"send_lines": {"count": N, "length": L, "chunk": C, "delay_ms": D}}
                              N lines of L bytes each ending in CR LF ("L" includes CR LF),
                              sent in pieces of C bytes (default: everything at once),
                              D ms apart (default 0)
  {"send_big": {"bytes": N, "chunk": C}}
                              N bytes without a line end, in pieces of C bytes
  {"sleep_ms": D}
  {"recv": N}                 read until N more bytes have arrived (or EOF)
  {"recv_until": "text"}      read until the received bytes contain text (or EOF)
  {"record": "name"}          write all bytes received on this connection to WORKDIR/name
  {"record_count": "name"}    write how many bytes were received to WORKDIR/name
  {"shutdown": true}          half-close: no more sending
  {"reset": true}             close with a reset (SO_LINGER 0)
  {"close": true}             close normally
  {"wait_eof": true}          read until the client closes
  {"no_read_ms": D}           do not read for D ms (the client's sends back up)
  {"wait_file": "name"}       wait until the test has written WORKDIR/name

After the steps the connection is closed (unless already). The peer then writes
WORKDIR/done.<n> for the n-th connection (1-based).
"""
import os
import socket
import struct
import time

from peer_script import start, write_atomic


class Connection:
    def __init__(self, sock, workdir, deadline):
        self.sock = sock
        self.workdir = workdir
        self.deadline = deadline
        self.received = bytearray()
        self.closed = False

    def remaining(self):
        return max(0.05, self.deadline - time.monotonic())

    def read_some(self):
        self.sock.settimeout(self.remaining())
        try:
            data = self.sock.recv(65536)
        except (socket.timeout, ConnectionError, OSError):
            return False
        if not data:
            return False
        self.received += data
        return True

    def sendall(self, data):
        self.sock.settimeout(self.remaining())
        try:
            self.sock.sendall(data)
        except (socket.timeout, ConnectionError, OSError):
            pass

    def run(self, steps):
        for step in steps:
            if self.closed or time.monotonic() > self.deadline:
                break
            (kind, arg), = step.items()
            getattr(self, "step_" + kind)(arg)
        if not self.closed:
            try:
                self.sock.close()
            except OSError:
                pass

    def step_send(self, text):
        self.sendall(text.encode("latin-1"))

    def step_send_hex(self, text):
        self.sendall(bytes.fromhex(text))

    def step_send_lines(self, spec):
        body = spec["length"] - 2
        data = b"".join((b"%08d" % i + b"x" * body)[:body] + b"\r\n" for i in range(spec["count"]))
        self.send_pieces(data, spec.get("chunk"), spec.get("delay_ms", 0))

    def step_send_big(self, spec):
        self.send_pieces(b"y" * spec["bytes"], spec.get("chunk"), spec.get("delay_ms", 0))

    def send_pieces(self, data, chunk, delay_ms):
        chunk = chunk or len(data) or 1
        for i in range(0, len(data), chunk):
            self.sendall(data[i:i + chunk])
            if delay_ms:
                time.sleep(delay_ms / 1000.0)

    def step_sleep_ms(self, ms):
        time.sleep(min(ms / 1000.0, self.remaining()))

    def step_no_read_ms(self, ms):
        time.sleep(min(ms / 1000.0, self.remaining()))

    def step_wait_file(self, name):
        path = os.path.join(self.workdir, name)
        while not os.path.exists(path) and time.monotonic() < self.deadline:
            time.sleep(0.02)

    def step_recv(self, count):
        target = len(self.received) + count
        while len(self.received) < target and self.read_some():
            pass

    def step_recv_until(self, text):
        want = text.encode("latin-1")
        while want not in self.received and self.read_some():
            pass

    def step_wait_eof(self, _):
        while self.read_some():
            pass

    def step_record(self, name):
        write_atomic(os.path.join(self.workdir, name), bytes(self.received))

    def step_record_count(self, name):
        write_atomic(os.path.join(self.workdir, name), str(len(self.received)).encode())

    def step_shutdown(self, _):
        try:
            self.sock.shutdown(socket.SHUT_WR)
        except OSError:
            pass

    def step_reset(self, _):
        self.sock.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
        self.sock.close()
        self.closed = True

    def step_close(self, _):
        self.sock.close()
        self.closed = True


def main():
    workdir, script, deadline = start()

    listener = socket.socket()
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", 0))
    listener.listen(16)
    write_atomic(os.path.join(workdir, "port"), str(listener.getsockname()[1]).encode())

    for n in range(1, int(script.get("connections", 1)) + 1):
        listener.settimeout(max(0.05, deadline - time.monotonic()))
        try:
            sock, _ = listener.accept()
        except (socket.timeout, OSError):
            break
        sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        Connection(sock, workdir, deadline).run(script.get("steps", []))
        write_atomic(os.path.join(workdir, "done.%d" % n), b"")
    listener.close()


if __name__ == "__main__":
    main()
