#!/usr/bin/env bash
# danted on 127.0.0.1: SOCKS 4 without authentication and SOCKS 5 with user name and
# password, both to 127.0.0.0/8 only. The user name method checks the system's password
# database, so start makes a Unix user (no home, no shell) and stop removes it.
#   dante.sh start DIR PORT USER PASSWORD
#   dante.sh stop DIR
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

dante_start() {
  local d=$1 port=$2 user=$3 password=$4
  mkdir -p "$d"
  useradd -M -s /usr/sbin/nologin -d /nonexistent "$user" || return 1
  echo "$user" > "$d/user"
  echo "$user:$password" | chpasswd || return 1
  cat > "$d/danted.conf" <<CONF
logoutput: $d/danted.log
internal: 127.0.0.1 port = $port
external: 127.0.0.1
clientmethod: none
socksmethod: username none
user.privileged: root
user.unprivileged: nobody
client pass {
  from: 127.0.0.0/8 to: 0.0.0.0/0
}
socks pass {
  from: 127.0.0.0/8 to: 127.0.0.0/8
  proxyprotocol: socks_v4
  socksmethod: none
}
socks pass {
  from: 127.0.0.0/8 to: 127.0.0.0/8
  proxyprotocol: socks_v5
  socksmethod: username
}
socks block {
  from: 0.0.0.0/0 to: 0.0.0.0/0
}
CONF
  /usr/sbin/danted -f "$d/danted.conf" -p "$d/danted.pid" -N 1 > "$d/danted.out" 2>&1 &
  echo $! > "$d/pid"
  peer_wait_tcp "$port" || { cat "$d/danted.out" >&2; return 1; }
}

dante_stop() {
  local d=$1
  peer_stop_pidfile "$d/pid" 30
  if [ -s "$d/user" ]; then
    userdel "$(cat "$d/user")" >/dev/null 2>&1
    rm -f "$d/user"
  fi
}

[ "${BASH_SOURCE[0]}" = "$0" ] && peer_dispatch dante "$@"
true
