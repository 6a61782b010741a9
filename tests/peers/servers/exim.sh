#!/usr/bin/env bash
# exim4 as a real MTA on 127.0.0.1 with AUTH LOGIN/PLAIN on plain TCP, delivering
# every recipient into DIR/Maildir.
#   exim.sh setup DIR PORT USER PASS
#   exim.sh start DIR / stop DIR
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

exim_setup() {
  local d=$1 p=$2 u=$3 pw=$4
  mkdir -p "$d/spool" "$d/log" "$d/Maildir/new" "$d/Maildir/cur" "$d/Maildir/tmp"
  echo "$p" > "$d/port"
  cat > "$d/exim.conf" <<CONF
primary_hostname = mx.example.test
spool_directory = $d/spool
log_file_path = $d/log/%slog
pid_file_path = $d/exim.pid
daemon_smtp_ports = $p
local_interfaces = 127.0.0.1
domainlist local_domains = @ : example.test
acl_smtp_mail = acl_check_mail
acl_smtp_rcpt = acl_check_rcpt
tls_advertise_hosts =
host_lookup =
rfc1413_hosts =
keep_environment =
message_size_limit = 0
begin acl
acl_check_mail:
  accept authenticated = *
  deny   message = authentication required
acl_check_rcpt:
  accept authenticated = *
  deny   message = 530 authentication required
begin routers
catchall:
  driver = accept
  transport = maildir_t
begin transports
maildir_t:
  driver = appendfile
  directory = $d/Maildir
  maildir_format
  create_directory
  delivery_date_add
  envelope_to_add
  return_path_add
  user = Debian-exim
  group = Debian-exim
begin authenticators
login:
  driver = plaintext
  public_name = LOGIN
  server_prompts = Username:: : Password::
  server_condition = \${if and{{eq{\$auth1}{$u}}{eq{\$auth2}{$pw}}}}
  server_set_id = \$auth1
  server_advertise_condition = true
plain:
  driver = plaintext
  public_name = PLAIN
  server_prompts = :
  server_condition = \${if and{{eq{\$auth2}{$u}}{eq{\$auth3}{$pw}}}}
  server_set_id = \$auth2
  server_advertise_condition = true
CONF
  chown -R Debian-exim: "$d/spool" "$d/log" "$d/Maildir"
}

exim_start() {
  local d=$1
  /usr/sbin/exim4 -C "$d/exim.conf" -bdf -q30s -odi > "$d/exim.out" 2>&1 &
  echo $! > "$d/pid"
  peer_wait_tcp "$(cat "$d/port")" || { cat "$d/exim.out" "$d"/log/* >&2 2>/dev/null; return 1; }
}

exim_stop() {
  peer_stop_pidfile "$1/pid" 40
}

[ "${BASH_SOURCE[0]}" = "$0" ] && peer_dispatch exim "$@"
true
