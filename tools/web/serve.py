#!/usr/bin/env python3
"""Serves the browser build (build/web) to browsers: on 127.0.0.1 unless told another address.

Files that have a gzip copy beside them (NAME.gz, made by the build) go out compressed to browsers
that accept it, which is what a phone downloads. Nothing is cached, so a rebuilt page is seen on the
next reload. The page needs no cross-origin isolation (it starts no threads), so none is asked for.

  serve.py [--host 127.0.0.1] [--port 8080] [--root build/web]
"""
import argparse
import http.server
import os
import socket
import sys

TYPES = {
    ".html": "text/html; charset=utf-8",
    ".js": "text/javascript; charset=utf-8",
    ".wasm": "application/wasm",
    ".data": "application/octet-stream",
    ".json": "application/json",
    ".png": "image/png",
}


class Handler(http.server.SimpleHTTPRequestHandler):
    def end_headers(self):
        self.send_header("Cache-Control", "no-cache")
        self.send_header("X-Content-Type-Options", "nosniff")
        super().end_headers()

    def guess_type(self, path):
        return TYPES.get(os.path.splitext(path)[1], "application/octet-stream")

    def do_GET(self):
        path = self.translate_path(self.path)
        accepts = "gzip" in self.headers.get("Accept-Encoding", "")
        if accepts and os.path.isfile(path) and os.path.isfile(path + ".gz") and \
                os.path.getmtime(path + ".gz") >= os.path.getmtime(path):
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
