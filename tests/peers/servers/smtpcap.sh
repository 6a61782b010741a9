#!/usr/bin/env bash
# aiosmtpd capture server with AUTH LOGIN on plain TCP.
#   smtpcap.sh start DIR PORT [USER PASS]   messages land in DIR/out (NNNN.eml, NNNN.json)
#   smtpcap.sh stop DIR
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

smtpcap_start() {
  local d=$1 p=$2; shift 2
  mkdir -p "$d/out"
  echo "$p" > "$d/port"
  /usr/bin/python3 -W ignore "$PARLOX_SERVERS_DIR/smtpcap.py" "$d/out" "$p" "$@" > "$d/smtpcap.log" 2>&1 &
  echo $! > "$d/pid"
  peer_wait_text "$d/smtpcap.log" "ready $p" || { cat "$d/smtpcap.log" >&2; return 1; }
}

smtpcap_stop() {
  peer_stop_pidfile "$1/pid" 30
}

[ "${BASH_SOURCE[0]}" = "$0" ] && peer_dispatch smtpcap "$@"
true
