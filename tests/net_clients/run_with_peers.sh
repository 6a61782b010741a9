#!/usr/bin/env bash
# Runs the protocol-client tests with their real servers on 127.0.0.1 and with the RAS
# test double (rasapi32.dll beside the executable) preferred to Wine's own.
here=$(cd "$(dirname "$0")" && pwd)
export PARLOX_DLL_OVERRIDES="rasapi32=n,b"
exec "$here/../peers/servers/with-servers.sh" pop3 smtpcap exim nntp time -- "$@"
