#!/usr/bin/env bash
# Records the terminal sessions the screen comparison replays (run by hand; the recorded
# bytes are kept in the source tree): vttest's cursor and screen-feature menus, a shell with
# long wrapped lines and ls --color, top, and vim editing a file.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
record() { rm -rf "$here/$1"; /usr/bin/python3 "$here/../record_session.py" "$here/$1" "$here/$1.json" -- "${@:2}"; }
record vttest-cursor vttest
record vttest-screen vttest
record shell env PS1='$ ' bash --norc --noprofile -i
record top top -d 1.5 -n 3
rm -f /tmp/parlox-vi.txt
record vi vim -u NONE -N -i NONE /tmp/parlox-vi.txt
