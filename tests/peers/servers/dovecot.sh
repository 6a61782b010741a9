#!/usr/bin/env bash
# dovecot POP3 in a private tree on 127.0.0.1: plaintext passwd-file users, APOP on.
#   dovecot.sh setup DIR PORT         config and an empty user list
#   dovecot.sh add_user DIR USER PASS user with an empty Maildir
#   dovecot.sh seed DIR USER          the three standard test messages (CRLF, a dot line)
#   dovecot.sh seed_bulk DIR USER N   N messages of 2 KB to 200 KB, about 32 KB each (repeatable)
#   dovecot.sh start DIR / stop DIR
# Sourced, it defines dovecot_* functions.
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

dovecot_setup() {
  local d=$1 p=$2
  mkdir -p "$d/run" "$d/state" "$d/mail"
  : > "$d/users"
  echo "$p" > "$d/port"
  cat > "$d/dovecot.conf" <<CONF
protocols = pop3
listen = 127.0.0.1
base_dir = $d/run
state_dir = $d/state
log_path = $d/dovecot.log
ssl = no
disable_plaintext_auth = no
auth_mechanisms = plain login apop
auth_failure_delay = 0
login_greeting = POP3 test server ready.
mail_location = maildir:$d/mail/%u/Maildir
first_valid_uid = 1
passdb {
  driver = passwd-file
  args = scheme=PLAIN username_format=%u $d/users
}
userdb {
  driver = static
  args = uid=mail gid=mail home=$d/mail/%u
}
service pop3-login {
  inet_listener pop3 {
    port = $p
  }
  inet_listener pop3s {
    port = 0
  }
}
service anvil {
  chroot =
}
pop3_uidl_format = %08Xu%08Xv
CONF
}

dovecot_add_user() {
  local d=$1 u=$2 pw=$3
  echo "$u:{PLAIN}$pw" >> "$d/users"
  mkdir -p "$d/mail/$u/Maildir/cur" "$d/mail/$u/Maildir/new" "$d/mail/$u/Maildir/tmp"
  chown -R mail:mail "$d/mail"
}

dovecot_seed() {
  local d=$1 u=$2 i box
  box=$d/mail/$u/Maildir/new
  for i in 1 2 3; do
    printf 'From: a%d@example.test\r\nTo: tester@example.test\r\nSubject: Test message %d\r\nMessage-ID: <m%d@example.test>\r\nDate: Thu, 01 Jan 2024 00:00:0%d +0000\r\n\r\nBody line 1 of message %d\r\nline 2\r\nline 3\r\n.dot-line\r\n..two dots\r\n' \
      "$i" "$i" "$i" "$i" "$i" > "$box/170000000$i.M$i.localhost"
  done
  chown -R mail:mail "$d/mail/$u"
}

dovecot_seed_bulk() {
  local d=$1 u=$2 n=$3
  /usr/bin/python3 - "$d/mail/$u/Maildir/new" "$n" <<'PY'
import math, os, random, sys
box, n = sys.argv[1], int(sys.argv[2])
rnd = random.Random(4711)
words = [w.encode() for w in "alpha beta gamma delta epsilon zeta eta theta iota kappa lambda".split()]
for i in range(1, n + 1):
    # 2 KB to 200 KB, smaller ones more often: about 32 KB on average
    size = int(2048 * math.exp(rnd.random() ** 1.5 * math.log(100)))
    head = (b"From: sender%d@example.test\r\nTo: bench@example.test\r\nSubject: Bench %d\r\n"
            b"Message-ID: <bench%d@example.test>\r\nDate: Thu, 01 Jan 2024 00:00:00 +0000\r\n\r\n") % (i, i, i)
    body, total = [], len(head)
    while total < size:
        line = b" ".join(rnd.choice(words) for _ in range(rnd.randint(4, 14)))
        if rnd.random() < 0.02:
            line = b"." + line
        body.append(line + b"\r\n"); total += len(line) + 2
    with open(os.path.join(box, "%d.M%d.bench" % (1700000000 + i, i)), "wb") as f:
        f.write(head + b"".join(body))
PY
  chown -R mail:mail "$d/mail/$u"
}

dovecot_start() {
  local d=$1
  /usr/sbin/dovecot -F -c "$d/dovecot.conf" > "$d/fg.out" 2>&1 &
  echo $! > "$d/pid"
  peer_wait_tcp "$(cat "$d/port")" || { cat "$d/fg.out" "$d/dovecot.log" >&2 2>/dev/null; return 1; }
}

dovecot_stop() {
  peer_stop_pidfile "$1/pid" 60
}

[ "${BASH_SOURCE[0]}" = "$0" ] && peer_dispatch dovecot "$@"
true
