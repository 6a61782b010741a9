#!/usr/bin/env bash
# xinetd's internal TIME (stream and datagram) and DAYTIME (stream) services on
# 127.0.0.1, private config and high ports. Real time only.
#   xinetd.sh start DIR TIME_PORT DAYTIME_PORT
#   xinetd.sh stop DIR
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

xinetd_start() {
  local d=$1 tp=$2 dp=$3
  mkdir -p "$d"
  cat > "$d/xinetd.conf" <<CONF
defaults
{
  instances = 50
  log_type = FILE $d/xinetd.log
}
service time
{
  type        = INTERNAL UNLISTED
  id          = time-stream
  socket_type = stream
  protocol    = tcp
  wait        = no
  user        = root
  bind        = 127.0.0.1
  port        = $tp
}
service time
{
  type        = INTERNAL UNLISTED
  id          = time-dgram
  socket_type = dgram
  protocol    = udp
  wait        = yes
  user        = root
  bind        = 127.0.0.1
  port        = $tp
}
service daytime
{
  type        = INTERNAL UNLISTED
  id          = daytime-stream
  socket_type = stream
  protocol    = tcp
  wait        = no
  user        = root
  bind        = 127.0.0.1
  port        = $dp
}
service daytime
{
  type        = INTERNAL UNLISTED
  id          = daytime-dgram
  socket_type = dgram
  protocol    = udp
  wait        = yes
  user        = root
  bind        = 127.0.0.1
  port        = $dp
}
CONF
  /usr/sbin/xinetd -dontfork -f "$d/xinetd.conf" -pidfile "$d/xinetd.pid" -stayalive > "$d/xinetd.out" 2>&1 &
  echo $! > "$d/pid"
  peer_wait_tcp "$tp" && peer_wait_tcp "$dp" && peer_wait_udp "$tp" || { cat "$d/xinetd.out" >&2; return 1; }
}

xinetd_stop() {
  peer_stop_pidfile "$1/pid" 30
}

[ "${BASH_SOURCE[0]}" = "$0" ] && peer_dispatch xinetd "$@"
true
