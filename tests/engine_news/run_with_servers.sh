#!/usr/bin/env bash
# Runs the news tests with INN (seeded with their news), dovecot and the SMTP capture
# server on 127.0.0.1; the program they start prefers the RAS test double beside it.
here=$(cd "$(dirname "$0")" && pwd)
export PARLOX_DLL_OVERRIDES="rasapi32=n,b"
exec "$here/../peers/servers/with-servers.sh" nntp pop3 smtpcap -- "$here/seed_news.sh" "$@"
