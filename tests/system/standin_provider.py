#!/usr/bin/python3
"""A stand-in for the forecast provider over HTTPS, for the proxy chain test.

    standin_provider.py ADDRESS PORT CERT KEY FIXTURE COUNTS ALLOWED_PEER

It answers every GET with the recorded answer FIXTURE, its seven days moved to
start at today in the station's time zone (UTC+3), but only to connections from
ALLOWED_PEER (the proxy's outgoing address): any other connection is closed unread.
After each connection it writes "served N refused M" to COUNTS. It prints "ready"
once it listens.
"""
import datetime
import http.server
import json
import ssl
import sys

address, port, cert, key, fixture, counts, allowed = sys.argv[1:8]
served = refused = 0


def note():
    with open(counts, "w") as out:
        out.write(f"served {served} refused {refused}\n")


def answer_from_today():
    with open(fixture) as source:
        text = source.read()
    recorded = datetime.date.fromisoformat(json.loads(text)["daily"]["time"][0])
    today = (datetime.datetime.now(datetime.timezone.utc) + datetime.timedelta(hours=3)).date()
    # Latest date first, so that no date is moved twice.
    for day in reversed(range(7)):
        text = text.replace((recorded + datetime.timedelta(days=day)).isoformat(),
                            (today + datetime.timedelta(days=day)).isoformat())
    return text.encode()


class Provider(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        global served
        body = answer_from_today()
        self.send_response(200)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)
        served += 1
        note()

    def log_message(self, *arguments):
        pass


class OnlyFromTheProxy(http.server.HTTPServer):
    def get_request(self):
        global refused
        connection, peer = self.socket.accept()
        if peer[0] != allowed:
            refused += 1
            note()
            connection.close()
            raise OSError(f"a connection from {peer[0]}, not from the proxy")
        return context.wrap_socket(connection, server_side=True), peer


context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(cert, key)
server = OnlyFromTheProxy((address, int(port)), Provider)
note()
print("ready", flush=True)
server.serve_forever()
