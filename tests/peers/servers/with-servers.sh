#!/usr/bin/env bash
# Starts real servers on 127.0.0.1 in a private temporary tree, runs a command with
# their addresses in the environment, and always stops what it started.
#   with-servers.sh [pop3] [smtpcap] [exim] [nntp] [time] [socks] [telnet] -- COMMAND [ARGS...]
# Exported (for the servers asked for):
#   PARLOX_PEER_ROOT                 the temporary tree (removed afterwards unless PARLOX_KEEP_PEERS=1)
#   PARLOX_PEER_SCRIPTS              this directory
#   PARLOX_POP3_PORT PARLOX_POP3_USER PARLOX_POP3_PASS PARLOX_POP3_MAILDIR
#   PARLOX_POP3_SPARE_USER           a second user with the same three messages, for DELE
#   PARLOX_POP3_EMPTY_USER           a user with an empty mailbox
#   PARLOX_SMTPCAP_PORT PARLOX_SMTPCAP_OUT PARLOX_SMTP_USER PARLOX_SMTP_PASS
#   PARLOX_EXIM_PORT PARLOX_EXIM_MAILDIR (same user and password)
#   PARLOX_NNTP_PORT PARLOX_NNTP_USER PARLOX_NNTP_PASS PARLOX_NNTP_ROOT
#   PARLOX_TIME_PORT PARLOX_DAYTIME_PORT
#   PARLOX_SOCKS_PORT PARLOX_SOCKS_USER PARLOX_SOCKS_PASS   danted: SOCKS 4, SOCKS 5 with user name
#   PARLOX_TELNET_PORT PARLOX_TELNET_LOGIN_PORT   telnetd running tests/peers/hello.sh / login
# A server that cannot start fails the run: no test may skip for a missing peer.
set -u
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/lib.sh"
. "$here/dovecot.sh"
. "$here/smtpcap.sh"
. "$here/exim.sh"
. "$here/inn.sh"
. "$here/xinetd.sh"
. "$here/dante.sh"
. "$here/telnetd.sh"

wanted=()
while [ $# -gt 0 ] && [ "$1" != "--" ]; do wanted+=("$1"); shift; done
[ "${1:-}" = "--" ] && shift
[ $# -ge 1 ] || { echo "usage: $0 SERVER... -- COMMAND [ARGS...]" >&2; exit 2; }

T=$(mktemp -d /tmp/parlox-peers.XXXXXX)
chmod 755 "$T"
started=()
cleanup() {
  local s
  for s in "${started[@]}"; do "${s}_stop" "$T/$s" 2>/dev/null; done
  [ "${PARLOX_KEEP_PEERS:-0}" = 1 ] || rm -rf "$T"
}
trap cleanup EXIT
trap 'exit 130' INT TERM HUP

export PARLOX_PEER_ROOT=$T PARLOX_PEER_SCRIPTS=$here
fail() { echo "with-servers: $*" >&2; exit 1; }

for s in "${wanted[@]}"; do
  case $s in
    pop3)
      export PARLOX_POP3_PORT=$(peer_free_port) PARLOX_POP3_USER=tester PARLOX_POP3_PASS=secret \
        PARLOX_POP3_SPARE_USER=spare PARLOX_POP3_EMPTY_USER=nobox
      dovecot_setup "$T/dovecot" "$PARLOX_POP3_PORT"
      dovecot_add_user "$T/dovecot" tester secret
      dovecot_add_user "$T/dovecot" spare secret
      dovecot_add_user "$T/dovecot" nobox secret
      dovecot_seed "$T/dovecot" tester
      dovecot_seed "$T/dovecot" spare
      export PARLOX_POP3_MAILDIR=$T/dovecot/mail/tester/Maildir
      started+=(dovecot); dovecot_start "$T/dovecot" || fail "dovecot did not start" ;;
    smtpcap)
      export PARLOX_SMTPCAP_PORT=$(peer_free_port) PARLOX_SMTP_USER=alice PARLOX_SMTP_PASS=s3cret
      export PARLOX_SMTPCAP_OUT=$T/smtpcap/out
      mkdir -p "$T/smtpcap"
      started+=(smtpcap)
      smtpcap_start "$T/smtpcap" "$PARLOX_SMTPCAP_PORT" alice s3cret || fail "smtpcap did not start" ;;
    exim)
      export PARLOX_EXIM_PORT=$(peer_free_port) PARLOX_SMTP_USER=alice PARLOX_SMTP_PASS=s3cret
      export PARLOX_EXIM_MAILDIR=$T/exim/Maildir
      mkdir -p "$T/exim"
      exim_setup "$T/exim" "$PARLOX_EXIM_PORT" alice s3cret
      started+=(exim); exim_start "$T/exim" || fail "exim did not start" ;;
    nntp)
      export PARLOX_NNTP_PORT=$(peer_free_port) PARLOX_NNTP_USER=tester PARLOX_NNTP_PASS=secret
      export PARLOX_NNTP_ROOT=$T/inn
      inn_setup "$T/inn" "$PARLOX_NNTP_PORT"
      started+=(inn); inn_start "$T/inn" || fail "innd did not start" ;;
    time)
      export PARLOX_TIME_PORT=$(peer_free_port) PARLOX_DAYTIME_PORT=$(peer_free_port)
      started+=(xinetd)
      xinetd_start "$T/xinetd" "$PARLOX_TIME_PORT" "$PARLOX_DAYTIME_PORT" || fail "xinetd did not start" ;;
    socks)
      export PARLOX_SOCKS_PORT=$(peer_free_port) PARLOX_SOCKS_USER=pxsocks$$ PARLOX_SOCKS_PASS=sockspw$$
      started+=(dante)
      dante_start "$T/dante" "$PARLOX_SOCKS_PORT" "$PARLOX_SOCKS_USER" "$PARLOX_SOCKS_PASS" || fail "danted did not start" ;;
    telnet)
      export PARLOX_TELNET_PORT=$(peer_free_port) PARLOX_TELNET_LOGIN_PORT=$(peer_free_port)
      started+=(telnetd)
      telnetd_start "$T/telnetd" "$PARLOX_TELNET_PORT" "$PARLOX_TELNET_LOGIN_PORT" || fail "telnetd did not start" ;;
    *) fail "unknown server '$s'" ;;
  esac
done

"$@"
rc=$?
exit $rc
