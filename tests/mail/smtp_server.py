"""A real SMTP server for the mail tests: aiosmtpd on 127.0.0.1, a free port.

usage: smtp_server.py OUTDIR [--secure USER]   (the password comes from $SMTP_TEST_PASSWORD)

Plain: no TLS, no AUTH, every message accepted. Secure: STARTTLS with a self-signed
certificate made here (OUTDIR/cert.pem), AUTH LOGIN required, AUTH only after STARTTLS.
Every message lands in OUTDIR/<n>.eml (the bytes as received) and OUTDIR/<n>.json (envelope,
whether it came over TLS and authenticated) before the 250 reply goes out.
Prints "READY <port>" when listening; stops when its standard input closes.
"""

import asyncio
import json
import logging
import os
import ssl
import subprocess
import sys

from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword

logging.getLogger("mail.log").setLevel(logging.CRITICAL)


class Store:
    def __init__(self, outdir):
        self.outdir = outdir
        self.count = 0

    async def handle_DATA(self, server, session, envelope):
        self.count += 1
        base = os.path.join(self.outdir, str(self.count))
        with open(base + ".eml.tmp", "wb") as f:
            f.write(envelope.original_content)
        with open(base + ".json", "w") as f:
            json.dump({"from": envelope.mail_from, "to": envelope.rcpt_tos,
                       "mail_options": envelope.mail_options,
                       "tls": session.ssl is not None,
                       "authenticated": bool(session.authenticated)}, f)
        os.rename(base + ".eml.tmp", base + ".eml")
        return "250 OK"


def make_certificate(outdir):
    cert = os.path.join(outdir, "cert.pem")
    key = os.path.join(outdir, "key.pem")
    subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1",
                    "-keyout", key, "-out", cert, "-subj", "/CN=127.0.0.1",
                    "-addext", "subjectAltName=IP:127.0.0.1"],
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
    context.load_cert_chain(cert, key)
    return context


def main():
    outdir = sys.argv[1]
    secure_user = sys.argv[3] if len(sys.argv) > 3 and sys.argv[2] == "--secure" else None
    password = os.environ.get("SMTP_TEST_PASSWORD", "")
    store = Store(outdir)
    options = {"hostname": "ketmail-test"}
    if secure_user is not None:
        def check(server, session, envelope, mechanism, data):
            ok = (isinstance(data, LoginPassword) and data.login == secure_user.encode()
                  and data.password == password.encode())
            return AuthResult(success=ok, handled=False)

        options.update(tls_context=make_certificate(outdir), require_starttls=True,
                       auth_required=True, auth_require_tls=True, authenticator=check)

    loop = asyncio.new_event_loop()
    asyncio.set_event_loop(loop)
    server = loop.run_until_complete(
        loop.create_server(lambda: SMTP(store, loop=loop, **options), "127.0.0.1", 0))
    port = server.sockets[0].getsockname()[1]
    loop.add_reader(sys.stdin.fileno(), lambda: loop.stop() if not os.read(0, 1024) else None)
    print("READY", port, flush=True)
    loop.run_forever()


if __name__ == "__main__":
    main()
