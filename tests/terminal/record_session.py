#!/usr/bin/env python3
"""Records what a program writes to an 80x24 "vt100" terminal while it is driven by
keystrokes, one chunk per step, for the screen comparisons with python3-pyte.

   record_session.py OUT_DIR STEPS_JSON -- PROGRAM [ARGS...]

STEPS_JSON is a list of [keys, wait_seconds]: the keys are typed (Python string escapes
allowed), then the output is read until it has been quiet for wait_seconds. The output
after step n is stored as OUT_DIR/NNN.bin (000.bin is what came before the first step).
The program's status and identification requests are answered the way Parlox answers
them, with a pyte screen tracking the cursor."""
import fcntl
import json
import os
import pty
import select
import struct
import sys
import termios
import time

sys.path.insert(0, "/usr/lib/python3/dist-packages")
import pyte  # noqa: E402


class AnsweringScreen(pyte.Screen):
    """Answers DA and DSR on the program's terminal as Parlox's VT100 emulator does."""

    def __init__(self, fd):
        super().__init__(80, 24)
        self.fd = fd

    def write_process_input(self, data):
        os.write(self.fd, data.encode("latin-1"))

    def report_device_attributes(self, mode=0, **kwargs):
        if mode == 0 and not kwargs.get("private"):
            self.write_process_input("\x1b[?1;0c")


def read_until_quiet(fd, stream, quiet, limit=20.0):
    data = b""
    start = last = time.time()
    while time.time() - last < quiet and time.time() - start < limit:
        ready, _, _ = select.select([fd], [], [], 0.05)
        if ready:
            try:
                chunk = os.read(fd, 65536)
            except OSError:
                break
            if not chunk:
                break
            data += chunk
            stream.feed(chunk.decode("latin-1"))
            last = time.time()
    return data


def main():
    out_dir, steps_file = sys.argv[1], sys.argv[2]
    program = sys.argv[sys.argv.index("--") + 1:]
    steps = json.load(open(steps_file))
    os.makedirs(out_dir, exist_ok=True)
    pid, fd = pty.fork()
    if pid == 0:
        fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", 24, 80, 0, 0))
        os.environ.update(TERM="vt100", LINES="24", COLUMNS="80", LANG="C", LC_ALL="C", HOME="/tmp")
        os.execvp(program[0], program)
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", 24, 80, 0, 0))
    stream = pyte.Stream(AnsweringScreen(fd))
    chunks = [read_until_quiet(fd, stream, 1.0)]
    for keys, wait in steps:
        for ch in keys.encode("latin-1").decode("unicode_escape").encode("latin-1"):
            os.write(fd, bytes([ch]))
            time.sleep(0.002)
        chunks.append(read_until_quiet(fd, stream, wait))
    for n, chunk in enumerate(chunks):
        with open(os.path.join(out_dir, "%03d.bin" % n), "wb") as f:
            f.write(chunk)
    try:
        os.kill(pid, 9)
    except OSError:
        pass


if __name__ == "__main__":
    main()
