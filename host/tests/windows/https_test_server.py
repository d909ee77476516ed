#!/usr/bin/env python3
"""A local HTTPS server for the Windows download test, run on this machine beside Wine.

  https_test_server.py start <folder>   makes a throw-away CA and a certificate for 127.0.0.1,
                                        starts the server in the background and returns once it
                                        listens; <folder>/port and <folder>/ca.pem say where
  https_test_server.py stop <folder>    ends the server started there
"""
import http.server
import os
import signal
import ssl
import subprocess
import sys
import time

ROUTES = {
    "/gif": (200, b"GIF89a-windows"),
    "/other": (200, b"GIF89a-second"),
    "/missing": (404, b"not here"),
}


# Schannel, given a CA file, matches the host against the certificate's DNS names only, so the
# address is a DNS name as well as an IP address.
def make_certificates(folder):
    def run(*args):
        subprocess.run(["openssl", *args], cwd=folder, check=True, capture_output=True, timeout=60)

    run("req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", "ca.key", "-out", "ca.pem", "-days", "2",
        "-subj", "/CN=Glyphery test CA", "-addext", "basicConstraints=critical,CA:TRUE",
        "-addext", "keyUsage=critical,keyCertSign,cRLSign")
    run("req", "-newkey", "rsa:2048", "-nodes", "-keyout", "server.key", "-out", "server.csr",
        "-subj", "/CN=127.0.0.1")
    with open(os.path.join(folder, "server.ext"), "w") as ext:
        ext.write("basicConstraints=critical,CA:FALSE\nkeyUsage=critical,digitalSignature,keyEncipherment\n"
                  "extendedKeyUsage=serverAuth\nsubjectAltName=IP:127.0.0.1,DNS:localhost,DNS:127.0.0.1\n")
    run("x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key", "-CAcreateserial",
        "-out", "server.pem", "-days", "2", "-extfile", "server.ext")


class Handler(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        if self.path == "/huge":  # one byte more than a download may be
            body = b"h" * (8388608 + 1)
            status = 200
        else:
            status, body = ROUTES.get(self.path, (404, b"unknown"))
        self.send_response(status)
        self.send_header("Content-Type", "image/gif")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *args):
        pass


def serve(folder):
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(os.path.join(folder, "server.pem"), os.path.join(folder, "server.key"))
    server.socket = context.wrap_socket(server.socket, server_side=True)
    with open(os.path.join(folder, "port.part"), "w") as port:
        port.write(str(server.server_address[1]))
    os.replace(os.path.join(folder, "port.part"), os.path.join(folder, "port"))
    server.serve_forever()


def start(folder):
    os.makedirs(folder, exist_ok=True)
    stop(folder)
    for name in ("port", "pid"):
        if os.path.exists(os.path.join(folder, name)):
            os.remove(os.path.join(folder, name))
    make_certificates(folder)
    log = open(os.path.join(folder, "server.log"), "w")
    server = subprocess.Popen([sys.executable, os.path.abspath(__file__), "serve", folder], stdin=subprocess.DEVNULL,
                              stdout=log, stderr=log, start_new_session=True)
    with open(os.path.join(folder, "pid"), "w") as pid:
        pid.write(str(server.pid))
    deadline = time.monotonic() + 60
    while not os.path.exists(os.path.join(folder, "port")):
        if server.poll() is not None or time.monotonic() > deadline:
            sys.exit("https_test_server: the server did not start; see " + os.path.join(folder, "server.log"))
        time.sleep(0.05)


def stop(folder):
    try:
        with open(os.path.join(folder, "pid")) as pid:
            os.kill(int(pid.read()), signal.SIGTERM)
    except (OSError, ValueError):
        pass


if __name__ == "__main__":
    if len(sys.argv) != 3 or sys.argv[1] not in ("start", "stop", "serve"):
        sys.exit(__doc__)
    {"start": start, "stop": stop, "serve": serve}[sys.argv[1]](os.path.abspath(sys.argv[2]))
