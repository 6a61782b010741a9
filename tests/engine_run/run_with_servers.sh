#!/usr/bin/env bash
# Runs the batch-run tests with their real servers on 127.0.0.1; the program they start
# prefers the RAS test double beside it to Wine's own dial-up library.
here=$(cd "$(dirname "$0")" && pwd)
export PARLOX_DLL_OVERRIDES="rasapi32=n,b"
exec "$here/../peers/servers/with-servers.sh" pop3 smtpcap time -- "$@"
