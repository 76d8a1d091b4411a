#!/usr/bin/env python3
"""Local stream servers for the prober's tests, each failure the way real
servers fail. Usage: stream_server.py WORK_DIR

Makes a test CA and a certificate for 127.0.0.1 in WORK_DIR (openssl), then
serves on 127.0.0.1, ephemeral ports:
  http, https  the same routes (see Handler.ROUTES), HTTPS with the test CA;
  hang         accepts connections and never answers;
  refused      a bound port nobody listens on.
The ports go to WORK_DIR/ports.json once everything is listening. Runs until
SIGTERM. /stats answers the most requests to /slow... ever in flight at
once.
"""

import http.server
import json
import os
import signal
import socket
import ssl
import subprocess
import sys
import threading
import time

SEGMENT = b"\x47" + bytes(187)
MEDIA = "#EXTM3U\n#EXT-X-TARGETDURATION:6\n#EXTINF:6.0,\n{segment}\n"


def media(segment):
    return MEDIA.format(segment=segment)


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    disable_nagle_algorithm = True  # headers and body go out in two writes
    lock = threading.Lock()
    in_flight = 0
    most_in_flight = 0

    ROUTES = {
        "/live.m3u8": (200, media("live/seg0.ts")),
        "/live/seg0.ts": (200, SEGMENT),
        "/master.m3u8": (200, "#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=800000\nvariant/index.m3u8\n"
                              "#EXT-X-STREAM-INF:BANDWIDTH=1600000\nmissing/index.m3u8\n"),
        "/variant/index.m3u8": (200, media("/live/seg0.ts")),
        "/html": (200, "<!DOCTYPE html><html><body>Not here</body></html>"),
        "/empty.m3u8": (200, "#EXTM3U\n#EXT-X-TARGETDURATION:6\n#EXT-X-ENDLIST\n"),
        "/dead-segment.m3u8": (200, media("gone.ts")),
        "/forbidden.m3u8": (403, "Forbidden in your country"),
        "/legal.m3u8": (451, "Unavailable for legal reasons"),
        "/moved.m3u8": (302, "/live.m3u8"),
        "/loop-a": (302, "/loop-b"),
        "/loop-b": (302, "/loop-a"),
    }

    def do_GET(self):
        # A request counts as in flight until its answer is ready, not until
        # it is sent: once sent, the client may rightly start the next one
        # before this thread gets to count down.
        counted = self.path.startswith("/slow")
        if counted:
            with Handler.lock:
                Handler.in_flight += 1
                Handler.most_in_flight = max(Handler.most_in_flight, Handler.in_flight)
        try:
            answer = self.answer()
        finally:
            if counted:
                with Handler.lock:
                    Handler.in_flight -= 1
        self.send(*answer)

    def answer(self):
        """(status, body, headers) for this request."""
        path = self.path.split("?", 1)[0]
        if path == "/stats":
            return 200, json.dumps({"mostInFlight": Handler.most_in_flight})
        if path.startswith("/slow/"):
            time.sleep(0.5)
            return 200, media("/slow-segment.ts")
        if path == "/slow-segment.ts":
            return 200, SEGMENT
        status, body = self.ROUTES.get(path, (404, "Not found"))
        if status == 302:
            return 302, "", {"Location": body}
        return status, body

    def send(self, status, body, headers=None):
        data = body.encode() if isinstance(body, str) else body
        self.send_response(status)
        for name, value in (headers or {}).items():
            self.send_header(name, value)
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    def log_message(self, *args):
        pass


def make_certificates(work):
    def openssl(*args):
        subprocess.run(["openssl", *args], check=True, capture_output=True)

    ca_key, ca, key, csr, cert = (os.path.join(work, n) for n in
                                  ("ca.key", "ca.pem", "server.key", "server.csr", "server.pem"))
    openssl("req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", ca_key, "-out", ca,
            "-days", "2", "-subj", "/CN=va-vu test CA")
    openssl("req", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", csr,
            "-subj", "/CN=127.0.0.1")
    extensions = os.path.join(work, "san.cnf")
    with open(extensions, "w") as f:
        f.write("subjectAltName=IP:127.0.0.1\n")
    openssl("x509", "-req", "-in", csr, "-CA", ca, "-CAkey", ca_key, "-CAcreateserial",
            "-out", cert, "-days", "2", "-extfile", extensions)
    return cert, key


def serve(server):
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server.server_address[1]


def hang(listener):
    held = []
    while True:
        connection, _ = listener.accept()
        held.append(connection)


def main(work):
    cert, key = make_certificates(work)
    http.server.ThreadingHTTPServer.daemon_threads = True
    plain = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    secure = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(cert, key)
    secure.socket = context.wrap_socket(secure.socket, server_side=True)
    silent = socket.socket()
    silent.bind(("127.0.0.1", 0))
    silent.listen(64)
    threading.Thread(target=hang, args=(silent,), daemon=True).start()
    refused = socket.socket()
    refused.bind(("127.0.0.1", 0))  # bound, never listening: connections are refused
    ports = {"http": serve(plain), "https": serve(secure),
             "hang": silent.getsockname()[1], "refused": refused.getsockname()[1]}
    with open(os.path.join(work, "ports.tmp"), "w") as f:
        json.dump(ports, f)
    os.rename(os.path.join(work, "ports.tmp"), os.path.join(work, "ports.json"))
    signal.sigwait({signal.SIGTERM})


if __name__ == "__main__":
    signal.pthread_sigmask(signal.SIG_BLOCK, {signal.SIGTERM})
    main(sys.argv[1])
