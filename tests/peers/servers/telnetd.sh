#!/usr/bin/env bash
# inetutils-telnetd on 127.0.0.1 without a system inetd: a small acceptor hands each
# connection to telnetd, which runs tests/peers/hello.sh (PROGRAM_PORT) or its login
# prompt (LOGIN_PORT).
#   telnetd.sh start DIR PROGRAM_PORT LOGIN_PORT
#   telnetd.sh stop DIR
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

telnetd_start() {
  local d=$1 program_port=$2 login_port=$3 peers
  peers=$(cd "$PARLOX_SERVERS_DIR/.." && pwd)
  mkdir -p "$d"
  /usr/bin/python3 "$peers/acceptor.py" "$program_port" /usr/sbin/telnetd -h -E "$peers/hello.sh" \
    > "$d/program.out" 2>&1 &
  echo $! > "$d/program.pid"
  /usr/bin/python3 "$peers/acceptor.py" "$login_port" /usr/sbin/telnetd -h > "$d/login.out" 2>&1 &
  echo $! > "$d/login.pid"
  peer_wait_tcp "$program_port" && peer_wait_tcp "$login_port" || { cat "$d"/*.out >&2; return 1; }
}

telnetd_stop() {
  peer_stop_pidfile "$1/program.pid" 30
  peer_stop_pidfile "$1/login.pid" 30
}

[ "${BASH_SOURCE[0]}" = "$0" ] && peer_dispatch telnetd "$@"
true
