"""SMTP listeners for the mail tests: implicit TLS, STARTTLS and plain, one test user.

Every accepted message is written to the output folder as JSON: the envelope sender, the
recipients and the exact bytes (base64); every QUIT leaves an empty .quit file there."""
import argparse
import base64
import json
import os
import signal
import ssl
import threading
import uuid

from aiosmtpd.controller import Controller
from aiosmtpd.smtp import AuthResult


class Keep:
    def __init__(self, folder):
        self.folder = folder

    async def handle_DATA(self, server, session, envelope):
        record = {
            "mailFrom": envelope.mail_from,
            "rcptTos": envelope.rcpt_tos,
            "data": base64.b64encode(envelope.original_content or envelope.content).decode(),
        }
        name = os.path.join(self.folder, uuid.uuid4().hex)
        with open(name + ".tmp", "w") as out:
            json.dump(record, out)
        os.rename(name + ".tmp", name + ".json")
        return "250 OK"

    async def handle_QUIT(self, server, session, envelope):
        # The client's first word after a message was accepted: tests time a crash by it.
        name = os.path.join(self.folder, uuid.uuid4().hex)
        with open(name + ".quit", "w"):
            pass
        return "221 Bye"


def main():
    parser = argparse.ArgumentParser()
    for flag in ("--certs", "--out", "--user", "--password"):
        parser.add_argument(flag, required=True)
    for flag in ("--tls-port", "--starttls-port", "--plain-port"):
        parser.add_argument(flag, required=True, type=int)
    options = parser.parse_args()

    def authenticate(server, session, envelope, mechanism, auth_data):
        login = getattr(auth_data, "login", b"")
        password = getattr(auth_data, "password", b"")
        ok = login == options.user.encode() and password == options.password.encode()
        return AuthResult(success=ok, handled=False)

    context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
    context.load_cert_chain(os.path.join(options.certs, "server.pem"), os.path.join(options.certs, "server.key"))
    handler = Keep(options.out)
    common = dict(hostname="127.0.0.1", authenticator=authenticate, auth_required=True)
    controllers = [
        Controller(handler, port=options.tls_port, ssl_context=context, auth_require_tls=False,
                   server_hostname="localhost", **common),
        Controller(handler, port=options.starttls_port, tls_context=context, require_starttls=True, **common),
        Controller(handler, port=options.plain_port, auth_require_tls=False, **common),
    ]
    for controller in controllers:
        controller.start()
    stop = threading.Event()
    signal.signal(signal.SIGTERM, lambda *_: stop.set())
    signal.signal(signal.SIGINT, lambda *_: stop.set())
    stop.wait()
    for controller in controllers:
        controller.stop()


if __name__ == "__main__":
    main()
