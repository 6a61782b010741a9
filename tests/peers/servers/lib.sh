# Helpers shared by the real-server scripts: free ports, bounded waits, stopping by pid.
# Source it; it defines functions only.

PARLOX_SERVERS_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
PARLOX_RESERVED_PORTS=${PARLOX_RESERVED_PORTS:-}

# A port in 20000-49999 that no TCP or UDP socket uses and that this shell has not
# handed out before.
peer_free_port() {
  local p i used
  used=$(ss -Htuan 2>/dev/null | awk '{print $5}' | sed 's/.*://' | sort -u)
  for i in $(seq 1 500); do
    p=$(( (RANDOM * 32768 + RANDOM) % 30000 + 20000 ))
    case " $PARLOX_RESERVED_PORTS " in *" $p "*) continue ;; esac
    if ! printf '%s\n' "$used" | grep -qx "$p"; then
      PARLOX_RESERVED_PORTS="$PARLOX_RESERVED_PORTS $p"
      echo "$p"; return 0
    fi
  done
  echo "no free port found" >&2; return 1
}

# peer_wait_until TENTHS FAILURE COMMAND...: runs COMMAND every tenth of a second until it
# succeeds, at most TENTHS times; says FAILURE when it never does.
peer_wait_until() {
  local n=$1 failure=$2 i
  shift 2
  for i in $(seq 1 "$n"); do
    "$@" && return 0
    sleep 0.1
  done
  echo "$failure" >&2; return 1
}

# peer_listed t|u PORT: whether a TCP (listening) or UDP socket is bound to 127.0.0.1:PORT.
peer_listed() {
  ss -Hl"$1"n 2>/dev/null | awk '{print $4}' | grep -qx "127.0.0.1:$2"
}

# peer_wait_tcp PORT [TENTHS]: waits until 127.0.0.1:PORT listens.
peer_wait_tcp() {
  peer_wait_until "${2:-100}" "nothing listens on 127.0.0.1:$1" peer_listed t "$1"
}

# peer_wait_udp PORT [TENTHS]: waits until a datagram socket is bound to 127.0.0.1:PORT.
peer_wait_udp() {
  peer_wait_until "${2:-100}" "no datagram socket on 127.0.0.1:$1" peer_listed u "$1"
}

# peer_has_text FILE TEXT: whether FILE contains TEXT.
peer_has_text() {
  grep -q -- "$2" "$1" 2>/dev/null
}

# peer_wait_text FILE TEXT [TENTHS]: waits until FILE contains TEXT.
peer_wait_text() {
  peer_wait_until "${3:-100}" "'$2' did not appear in $1" peer_has_text "$1" "$2"
}

# peer_stop_pidfile FILE [TENTHS]: TERM to the pid in FILE, KILL when it outlives the wait.
peer_stop_pidfile() {
  local file=$1 n=${2:-50} pid i
  [ -s "$file" ] || return 0
  pid=$(cat "$file")
  kill "$pid" 2>/dev/null || { rm -f "$file"; return 0; }
  for i in $(seq 1 "$n"); do
    kill -0 "$pid" 2>/dev/null || { rm -f "$file"; return 0; }
    sleep 0.1
  done
  kill -9 "$pid" 2>/dev/null
  rm -f "$file"
}

# peer_dispatch PREFIX ARGS...: lets a script run as "script.sh COMMAND ARGS...".
peer_dispatch() {
  local prefix=$1; shift
  [ $# -ge 1 ] || { echo "usage: $0 COMMAND ARGS..." >&2; exit 2; }
  local cmd=$1; shift
  declare -F "${prefix}_$cmd" >/dev/null || { echo "$0: unknown command $cmd" >&2; exit 2; }
  "${prefix}_$cmd" "$@"
}
