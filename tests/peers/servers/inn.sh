#!/usr/bin/env bash
# INN (innd + nnrpd) from a private tree on 127.0.0.1. Every INN program gets
# INNCONF=DIR/etc/inn.conf, so the system's news server is never touched.
#   inn.sh setup DIR PORT          tree, readers.conf (tester/secret: RPA; anonymous: R)
#   inn.sh start DIR               innd, groups local.test/misc/empty/moderated, 4 seed articles
#   inn.sh seed_bulk DIR GROUP N   N articles of 1 KB to 8 KB into GROUP (created when missing);
#                                  several groups may be seeded at once once they exist
#   inn.sh stop DIR
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

INN_BIN=/usr/lib/news/bin

inn_setup() {
  local d=$1 p=$2 f
  rm -rf "$d"
  mkdir -p "$d/etc" "$d/db" "$d/spool/articles" "$d/spool/overview" "$d/spool/incoming/tmp" \
    "$d/spool/outgoing" "$d/spool/archive" "$d/log" "$d/run" "$d/http"
  for f in control.ctl control.ctl.local moderators distrib.pats distributions subscriptions \
           expire.ctl innwatch.ctl nnrpd.track localgroups; do
    cp "/etc/news/$f" "$d/etc/" 2>/dev/null || true
  done
  echo "$p" > "$d/port"
  cat > "$d/etc/inn.conf" <<CONF
organization:   "Test Site"
pathhost:       news.example.test
domain:         example.test
server:         127.0.0.1
bindaddress:    127.0.0.1
port:           $p
nnrpdpostport:  $p
mta:            "/bin/true %s"
mailcmd:        /bin/true
ovmethod:       tradindexed
hismethod:      hisv6
enableoverview: true
artcutoff:      0
docancels:      require-auth
pgpverify:      false
doinnwatch:     false
logipaddr:      true
nnrpdloadlimit: 0
maxartsize:     0
localmaxartsize: 0
wireformat:     true
readerswhenstopped: false
runasuser:      news
runasgroup:     news
pathnews:       /usr/lib/news
pathbin:        /usr/lib/news/bin
pathcontrol:    /usr/lib/news/bin/control
pathfilter:     /etc/news/filter
pathetc:        $d/etc
pathdb:         $d/db
pathrun:        $d/run
pathlog:        $d/log
pathspool:      $d/spool
patharticles:   $d/spool/articles
pathoverview:   $d/spool/overview
pathincoming:   $d/spool/incoming
pathtmp:        $d/spool/incoming/tmp
pathoutgoing:   $d/spool/outgoing
patharchive:    $d/spool/archive
pathhttp:       $d/http
CONF
  printf 'method tradspool {\n    newsgroups: *\n    class: 0\n}\n' > "$d/etc/storage.conf"
  echo 'ME:!*/!local::' > "$d/etc/newsfeeds"
  printf 'peer ME {\n  hostname: "no-such-peer.invalid"\n}\n' > "$d/etc/incoming.conf"
  cat > "$d/etc/readers.conf" <<CONF
auth "local" {
    hosts: "*"
    auth: "ckpasswd -f $d/etc/readers.passwd"
    default: "<anonymous>"
}
access "anon" {
    users: "<anonymous>"
    newsgroups: "*"
    access: R
}
access "authed" {
    users: "tester"
    newsgroups: "*"
    access: RPAN
}
access "feeder" {
    users: "feeder"
    newsgroups: "*"
    access: RPAI
}
CONF
  printf 'tester:%s\nfeeder:%s\n' "$(openssl passwd -6 secret)" "$(openssl passwd -6 feedpw)" > "$d/etc/readers.passwd"
  echo '127.0.0.1:feeder:feedpw' > "$d/etc/passwd.nntp"
  printf 'control 0 0 n\ncontrol.cancel 0 0 n\njunk 0 0 n\n' > "$d/db/active"
  : > "$d/db/active.times"
  printf 'control\tVarious control messages (no posting)\ncontrol.cancel\tCancel messages (no posting)\njunk\tJunk\n' > "$d/db/newsgroups"
  : > "$d/db/history"
  chown -R news:news "$d"
  chmod 640 "$d/etc/readers.passwd" "$d/etc/passwd.nntp"
  runuser -u news -- env INNCONF="$d/etc/inn.conf" $INN_BIN/makedbz -i -o
}

inn_ctl() {
  local d=$1; shift
  INNCONF="$d/etc/inn.conf" $INN_BIN/ctlinnd "$@"
}

# inn_feed DIR < batch: an rnews batch (or one article) through IHAVE.
inn_feed() {
  local d=$1
  runuser -u news -- env INNCONF="$d/etc/inn.conf" $INN_BIN/rnews -P "$(cat "$d/port")" -r 127.0.0.1
}

# innd alone, on the tree as it stands, waiting until it serves.
inn_daemon_start() {
  local d=$1 p i
  p=$(cat "$d/port")
  INNCONF="$d/etc/inn.conf" $INN_BIN/innd -f > "$d/innd.out" 2>&1 &
  echo $! > "$d/pid"
  for i in $(seq 1 100); do
    [ -S "$d/run/control" ] && peer_wait_tcp "$p" 1 2>/dev/null && return 0
    sleep 0.1
  done
  cat "$d/innd.out" >&2
  return 1
}

inn_start() {
  local d=$1 i now b
  inn_daemon_start "$d" || return 1
  inn_ctl "$d" -s newgroup local.test y tester@example.test
  inn_ctl "$d" -s newgroup local.misc y
  inn_ctl "$d" -s newgroup local.empty y
  inn_ctl "$d" -s newgroup local.moderated m
  printf 'local.test\tTest group\nlocal.misc\tMisc group\n' >> "$d/db/newsgroups"
  now=$(date -u '+%a, %d %b %Y %H:%M:%S +0000'); b=$d/seed.batch; : > "$b"
  for i in 1 2 3; do
    printf 'Path: seed.example.test!not-for-mail\nFrom: Poster %d <p%d@example.test>\nNewsgroups: local.test\nSubject: Seed article %d\nMessage-ID: <seed%d@example.test>\nDate: %s\n\nBody of seed article %d.\n.line starting with dot\n..two dots\n' \
      "$i" "$i" "$i" "$i" "$now" "$i" > "$d/a"
    printf '#! rnews %d\n' "$(wc -c < "$d/a")" >> "$b"; cat "$d/a" >> "$b"
  done
  printf 'Path: seed.example.test!not-for-mail\nFrom: X <x@example.test>\nNewsgroups: local.misc,local.test\nSubject: Crosspost\nMessage-ID: <seed4@example.test>\nDate: %s\n\nCrossposted body.\n' "$now" > "$d/a"
  printf '#! rnews %d\n' "$(wc -c < "$d/a")" >> "$b"; cat "$d/a" >> "$b"; rm -f "$d/a"
  inn_feed "$d" < "$b"
}

# The bulk articles go in through IHAVE from a client with TCP_NODELAY: rnews waits for
# delayed acknowledgements and manages about 15 articles a second.
inn_seed_bulk() {
  local d=$1 g=$2 n=$3
  grep -q "^$g " "$d/db/active" || inn_ctl "$d" -s newgroup "$g" y
  /usr/bin/python3 - "$g" "$n" "$(cat "$d/port")" <<'PY'
import random, socket, sys
g, n, port = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
rnd = random.Random(815)
words = "alpha beta gamma delta epsilon zeta eta theta iota kappa lambda".split()
s = socket.create_connection(("127.0.0.1", port))
s.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
f = s.makefile("rb")
def reply(*expected):
    line = f.readline().decode("latin-1").rstrip("\r\n")
    if line[:3] not in expected:
        sys.exit("inn_seed_bulk: unexpected reply %r" % line)
reply("200", "201")
s.sendall(b"AUTHINFO USER feeder\r\n"); reply("381")
s.sendall(b"AUTHINFO PASS feedpw\r\n"); reply("281")
for i in range(1, n + 1):
    mid = "<bulk%d.%s@example.test>" % (i, g)
    head = ("Path: bulk.example.test!not-for-mail\r\nFrom: Bulk <bulk@example.test>\r\nNewsgroups: %s\r\n"
            "Subject: Bulk article %d\r\nMessage-ID: %s\r\n"
            "Date: Thu, 01 Jan 2024 00:00:00 +0000\r\n\r\n" % (g, i, mid))
    size, body, total = rnd.randint(1024, 8192), [], len(head)
    while total < size:
        line = " ".join(rnd.choice(words) for _ in range(rnd.randint(4, 12)))
        if rnd.random() < 0.02:
            line = "." + line
        body.append(line); total += len(line) + 2
    text = head + "".join(("." + l if l.startswith(".") else l) + "\r\n" for l in body) + ".\r\n"
    s.sendall(("IHAVE %s\r\n" % mid).encode()); reply("335")
    s.sendall(text.encode("latin-1")); reply("235")
s.sendall(b"QUIT\r\n")
PY
}

inn_stop() {
  local d=$1 pid i
  [ -s "$d/pid" ] || return 0
  pid=$(cat "$d/pid")
  inn_ctl "$d" -s -t 10 shutdown 'done' >/dev/null 2>&1 || true
  for i in $(seq 1 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  peer_stop_pidfile "$d/pid" 20
}

[ "${BASH_SOURCE[0]}" = "$0" ] && peer_dispatch inn "$@"
true
