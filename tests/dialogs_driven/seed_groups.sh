#!/usr/bin/env bash
# Gives the INN that with-servers.sh started tens of thousands of (empty) groups besides
# its seeded ones, as a real server's list has, then runs the command given.
#   seed_groups.sh COMMAND [ARGS...]
set -u
. "$PARLOX_PEER_SCRIPTS/inn.sh"
d=$PARLOX_NNTP_ROOT
count=${PARLOX_EXTRA_GROUPS:-30000}
# innd reads its active file when it starts: stopped, given the groups, started again.
inn_stop "$d"
/usr/bin/python3 - "$d/db/active" "$count" <<'PY' || exit 1
import sys
path, count = sys.argv[1], int(sys.argv[2])
tops = ["alt", "comp", "de", "at", "ch", "fr", "it", "nl", "rec", "sci", "soc", "talk", "misc", "news", "uk"]
mids = ["binaries", "comp", "lang", "os", "rec", "sci", "soc", "talk", "test", "markt", "org", "etc"]
names, i = set(), 0
while len(names) < count:
    top, mid = tops[i % len(tops)], mids[(i // len(tops)) % len(mids)]
    k = i // (len(tops) * len(mids))
    depth = 2 + i % 3
    parts = [top, mid, "g%d" % (k % 97)] + ["x%d" % (k // 97 + j) for j in range(depth - 2)]
    names.add(".".join(parts[: depth + 1]))
    i += 1
with open(path, "a") as f:
    for name in sorted(names):
        f.write("%s 0000000000 0000000001 y\n" % name)
PY
chown news:news "$d/db/active"
inn_daemon_start "$d" || exit 1
exec "$@"
