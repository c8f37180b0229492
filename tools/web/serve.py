#!/usr/bin/env python3
"""Serves the browser build (build/web) to browsers: on 127.0.0.1 unless told another address.

Files that have a gzip copy beside them (NAME.gz, made by the build) go out compressed to browsers
that accept it, which is what a phone downloads. The build names the program and the content by a
hash of their bytes (tools/web/publish.py): those a browser may keep for good. Everything else, the
page above all (it names the current build's files), is asked for again on every visit and always
sent whole, so a rebuilt page is seen on the next reload. The page needs no cross-origin isolation (it
starts no threads), so none is asked for.

  serve.py [--host 127.0.0.1] [--port 8080] [--root build/web]
"""
import argparse
import http.server
import os
import re
import socket
import sys
import urllib.parse

TYPES = {
    ".html": "text/html; charset=utf-8",
    ".js": "text/javascript; charset=utf-8",
    ".wasm": "application/wasm",
    ".data": "application/octet-stream",
    ".json": "application/json",
    ".png": "image/png",
}
# A name the build made from the file's bytes (name.<16 hex digits>.ext): its bytes never change.
HASHED = re.compile(r"^[^/]+\.[0-9a-f]{16}\.[a-z0-9]+$")


def is_hashed(url_path):
    return bool(HASHED.match(os.path.basename(urllib.parse.urlsplit(url_path).path)))


class Handler(http.server.SimpleHTTPRequestHandler):
    status = None

    def send_response(self, code, message=None):
        self.status = code
        super().send_response(code, message)

    def end_headers(self):
        if self.status not in (200, 304):
            self.send_header("Cache-Control", "no-store")  # a missing file may come with the next build
        elif is_hashed(self.path):
            self.send_header("Cache-Control", "public, max-age=31536000, immutable")
        else:
            self.send_header("Cache-Control", "no-cache")
        self.send_header("X-Content-Type-Options", "nosniff")
        super().end_headers()

    def send_head(self):
        # The file's time says too little: a page rebuilt within the second it was last sent would be
        # answered "not modified". What is not named by its bytes goes out whole.
        if not is_hashed(self.path):
            del self.headers["If-Modified-Since"]
        return super().send_head()

    def guess_type(self, path):
        return TYPES.get(os.path.splitext(path)[1], "application/octet-stream")

    def do_GET(self):
        path = self.translate_path(self.path)
        accepts = "gzip" in self.headers.get("Accept-Encoding", "")
        # A hashed name's copy is of the same bytes; another's must not be older than its file.
        if accepts and os.path.isfile(path) and os.path.isfile(path + ".gz") and \
                (is_hashed(self.path) or os.path.getmtime(path + ".gz") >= os.path.getmtime(path)):
            with open(path + ".gz", "rb") as f:
                body = f.read()
            self.send_response(200)
            self.send_header("Content-Type", self.guess_type(path))
            self.send_header("Content-Encoding", "gzip")
            self.send_header("Content-Length", str(len(body)))
            self.send_header("Vary", "Accept-Encoding")
            self.end_headers()
            self.wfile.write(body)
            return
        super().do_GET()

    def log_message(self, fmt, *args):
        if os.environ.get("MIXSTAGE_SERVE_QUIET") != "1":
            super().log_message(fmt, *args)


def lan_address():
    """The address other machines on the local network reach this one at (no packet is sent)."""
    with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as s:
        try:
            s.connect(("192.0.2.1", 9))  # a documentation address: connect() on UDP only picks a route
            return s.getsockname()[0]
        except OSError:
            return None


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--host", default="127.0.0.1")
    parser.add_argument("--port", type=int, default=8080)
    parser.add_argument("--root", default=os.path.join(here, "..", "..", "build", "web"))
    args = parser.parse_args()
    root = os.path.abspath(args.root)
    if not os.path.isfile(os.path.join(root, "index.html")):
        sys.exit(f"serve: no page in {root} (make web builds it)")
    os.chdir(root)
    server = http.server.ThreadingHTTPServer((args.host, args.port), Handler)
    port = server.server_address[1]
    print(f"MixStage: serving {root} at http://{args.host}:{port}/", flush=True)
    if args.host in ("0.0.0.0", ""):
        address = lan_address()
        if address:
            print(f"MixStage: on a phone on the same network, open http://{address}:{port}/", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
