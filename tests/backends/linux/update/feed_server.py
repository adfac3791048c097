#!/usr/bin/env python3
"""An https server on 127.0.0.1 for the updater's tests, and nothing else.

    feed_server.py FOLDER

Makes a test certificate authority and a server certificate for 127.0.0.1
with openssl (FOLDER/ca.pem, the only authority the tests trust), serves
FOLDER/www on a free port and prints the port on one line. It ends when its
standard input closes, so it never outlives the test that started it.

Besides plain files:
  /to-http/PATH     redirects to http://127.0.0.1:PORT/PATH
  /to-https/PATH    redirects to https://127.0.0.1:PORT/PATH
  /no-length/PATH   the file without a Content-Length header
  /slow/PATH        the file in small pieces, slowly (for cancelling)
"""

import http.server
import os
import ssl
import subprocess
import sys
import threading
import time
from functools import partial


def make_certificates(folder):
    def openssl(*args):
        subprocess.run(["openssl", *args], cwd=folder, check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    ec = ["-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes"]
    openssl("req", "-x509", *ec, "-keyout", "ca.key", "-out", "ca.pem", "-days", "2",
            "-subj", "/CN=NIMBRA test authority",
            "-addext", "basicConstraints=critical,CA:TRUE",
            "-addext", "keyUsage=critical,keyCertSign,cRLSign")
    openssl("req", *ec, "-keyout", "server.key", "-out", "server.csr", "-subj", "/CN=127.0.0.1")
    with open(os.path.join(folder, "server.ext"), "w") as ext:
        ext.write("subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\n"
                  "extendedKeyUsage=serverAuth\n")
    openssl("x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key",
            "-CAcreateserial", "-out", "server.pem", "-days", "2", "-extfile", "server.ext")


class Handler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def redirect(self, scheme, rest):
        self.send_response(302)
        self.send_header("Location", f"{scheme}://127.0.0.1:{self.server.server_port}/{rest}")
        self.send_header("Content-Length", "0")
        self.end_headers()

    def raw(self, rest, piece, pause):
        path = os.path.join(self.directory, rest)
        if not os.path.isfile(path):
            self.send_error(404)
            return
        with open(path, "rb") as f:
            body = f.read()
        self.send_response(200)
        self.send_header("Content-Type", "application/octet-stream")
        self.end_headers()
        try:
            for i in range(0, len(body), piece):
                self.wfile.write(body[i:i + piece])
                self.wfile.flush()
                time.sleep(pause)
        except (BrokenPipeError, ConnectionResetError, ssl.SSLError):
            pass
        self.close_connection = True

    def do_GET(self):
        for prefix, action in (("/to-http/", lambda r: self.redirect("http", r)),
                               ("/to-https/", lambda r: self.redirect("https", r)),
                               ("/no-length/", lambda r: self.raw(r, 1 << 20, 0)),
                               ("/slow/", lambda r: self.raw(r, 4096, 0.02))):
            if self.path.startswith(prefix):
                action(self.path[len(prefix):])
                return
        super().do_GET()


def main():
    folder = sys.argv[1]
    www = os.path.join(folder, "www")
    os.makedirs(www, exist_ok=True)
    make_certificates(folder)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), partial(Handler, directory=www))
    server.daemon_threads = True
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(os.path.join(folder, "server.pem"), os.path.join(folder, "server.key"))
    server.socket = context.wrap_socket(server.socket, server_side=True)
    print(server.server_port, flush=True)

    def end_with_stdin():
        sys.stdin.read()
        os._exit(0)
    threading.Thread(target=end_with_stdin, daemon=True).start()
    server.serve_forever()


if __name__ == "__main__":
    main()
