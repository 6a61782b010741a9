"""What the scripted peers share: their command line (WORKDIR SCRIPT.json), the bound on
their whole run, and files written whole into WORKDIR."""
import json
import os
import signal
import sys
import time


def write_atomic(path, data):
    """Writes data to a temporary name, then renames it: a reader never sees it half."""
    tmp = path + ".tmp"
    try:
        with open(tmp, "wb") as f:
            f.write(data)
        os.replace(tmp, path)
    except FileNotFoundError:
        os._exit(0)  # the test is over and its directory gone


def start():
    """Reads the script named on the command line and bounds the run by its `timeout`
    seconds (default 20). Returns the work directory, the script and the deadline."""
    workdir, script_path = sys.argv[1], sys.argv[2]
    with open(script_path) as f:
        script = json.load(f)
    timeout = float(script.get("timeout", 20))
    deadline = time.monotonic() + timeout
    signal.signal(signal.SIGALRM, lambda *a: os._exit(0))
    signal.alarm(int(timeout) + 2)
    return workdir, script, deadline
