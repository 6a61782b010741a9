#!/usr/bin/python3
"""SMTP capture server for tests.
usage: /usr/bin/python3 smtpcap.py OUTDIR PORT [USER PASS]
Each message -> OUTDIR/NNNN.eml (the DATA as received, CRLF, dot-unstuffed) and
NNNN.json (HELO name, AUTH login, envelope). Prints "ready PORT" when listening."""
import asyncio, json, os, signal, sys
from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword

out, port = sys.argv[1], int(sys.argv[2])
creds = (sys.argv[3].encode(), sys.argv[4].encode()) if len(sys.argv) > 4 else None
os.makedirs(out, exist_ok=True)


class Handler:
    n = 0

    async def handle_DATA(self, server, session, envelope):
        Handler.n += 1
        base = os.path.join(out, "%04d" % Handler.n)
        with open(base + ".eml.tmp", "wb") as f:
            f.write(envelope.original_content or envelope.content)
        with open(base + ".json.tmp", "w") as f:
            json.dump({"peer": list(session.peer), "helo": session.host_name,
                       "auth": session.auth_data.login.decode() if session.auth_data else None,
                       "mail_from": envelope.mail_from, "mail_options": envelope.mail_options,
                       "rcpt_tos": envelope.rcpt_tos, "rcpt_options": envelope.rcpt_options}, f)
        os.rename(base + ".eml.tmp", base + ".eml")
        os.rename(base + ".json.tmp", base + ".json")
        return "250 OK queued as %04d" % Handler.n


def authenticator(server, session, envelope, mechanism, auth_data):
    ok = isinstance(auth_data, LoginPassword) and (
        creds is None or (auth_data.login, auth_data.password) == creds)
    # handled=False on failure, else no reply at all goes out
    return AuthResult(success=ok, handled=False, auth_data=auth_data)


class TestSMTP(SMTP):
    AuthLoginUsernameChallenge = "Username:"
    AuthLoginPasswordChallenge = "Password:"
    line_length_limit = 1 << 20


async def main():
    loop = asyncio.get_running_loop()
    srv = await loop.create_server(
        lambda: TestSMTP(Handler(), hostname="mx.example.test",
                         authenticator=authenticator, auth_require_tls=False,
                         auth_required=creds is not None, decode_data=False,
                         data_size_limit=0),
        "127.0.0.1", port)
    stop = asyncio.Event()
    for s in (signal.SIGTERM, signal.SIGINT):
        loop.add_signal_handler(s, stop.set)
    print("ready", port, flush=True)
    await stop.wait()
    srv.close()
    await srv.wait_closed()

asyncio.run(main())
