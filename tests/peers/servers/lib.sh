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

# peer_wait_tcp PORT [TENTHS]: waits until 127.0.0.1:PORT listens.
peer_wait_tcp() {
  local port=$1 n=${2:-100} i
  for i in $(seq 1 "$n"); do
    ss -Hltn 2>/dev/null | awk '{print $4}' | grep -qx "127.0.0.1:$port" && return 0
    sleep 0.1
  done
  echo "nothing listens on 127.0.0.1:$port" >&2; return 1
}

# peer_wait_udp PORT [TENTHS]: waits until a datagram socket is bound to 127.0.0.1:PORT.
peer_wait_udp() {
  local port=$1 n=${2:-100} i
  for i in $(seq 1 "$n"); do
    ss -Hlun 2>/dev/null | awk '{print $4}' | grep -qx "127.0.0.1:$port" && return 0
    sleep 0.1
  done
  echo "no datagram socket on 127.0.0.1:$port" >&2; return 1
}

# peer_wait_text FILE TEXT [TENTHS]: waits until FILE contains TEXT.
peer_wait_text() {
  local file=$1 text=$2 n=${3:-100} i
  for i in $(seq 1 "$n"); do
    grep -q -- "$text" "$file" 2>/dev/null && return 0
    sleep 0.1
  done
  echo "'$text' did not appear in $file" >&2; return 1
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
