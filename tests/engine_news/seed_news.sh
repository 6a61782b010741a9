#!/usr/bin/env bash
# Fills the INN that with-servers.sh started with the news of seed_news.py, then runs the
# command given.
#   seed_news.sh COMMAND [ARGS...]
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$PARLOX_PEER_SCRIPTS/inn.sh"
d=$PARLOX_NNTP_ROOT
groups="news.basic news.many news.first news.hdr news.cross.a news.cross.b news.attach news.removed
  news.mid news.post news.later news.raw"
for i in $(seq -w 1 40); do groups="$groups news.t$i"; done
for g in $groups; do inn_ctl "$d" -s newgroup "$g" y || exit 1; done
/usr/bin/python3 "$here/seed_news.py" > "$d/news.batch" || exit 1
inn_feed "$d" < "$d/news.batch" >/dev/null || exit 1
# Articles 1-3 and 5 of news.first go; its first article is then number 4.
for i in 1 2 3 5; do inn_ctl "$d" -s cancel "<first$i@news.test>"; done
runuser -u news -- env INNCONF="$d/etc/inn.conf" /usr/lib/news/bin/expireover -s >/dev/null 2>&1
inn_ctl "$d" -s renumber news.first
inn_ctl "$d" -s rmgroup news.removed
exec "$@"
