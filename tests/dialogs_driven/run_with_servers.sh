#!/usr/bin/env bash
# Runs the driven dialog tests with dovecot, the SMTP capture server and INN (given tens of
# thousands of groups) on 127.0.0.1; the program prefers the RAS test double beside it.
here=$(cd "$(dirname "$0")" && pwd)
export PARLOX_DLL_OVERRIDES="rasapi32=n,b"
exec "$here/../peers/servers/with-servers.sh" pop3 smtpcap nntp -- "$here/seed_groups.sh" "$@"
