#!/usr/bin/env python3
"""Serves the web build's page the way a phone should get it: each file's gzip copy (made by
the build) to a browser that accepts gzip, with the right types for the wasm and the
manifest, and the service worker never cached by the browser itself, so a new build is seen.

Usage: serve_web.py [--port 8000] [--bind 127.0.0.1] [PAGE_DIR]   (default build-web/page)
"""
import argparse
import functools
import http.server
import os
import sys

TYPES = {".wasm": "application/wasm", ".webmanifest": "application/manifest+json", ".data": "application/octet-stream",
         ".js": "text/javascript", ".html": "text/html; charset=utf-8"}


class PageHandler(http.server.SimpleHTTPRequestHandler):
    """A static folder with precompressed copies; subclasses may refuse files (tests)."""

    extensions_map = dict(http.server.SimpleHTTPRequestHandler.extensions_map, **TYPES)

    def accepts_gzip(self):
        for part in self.headers.get("Accept-Encoding", "").split(","):
            name, _, params = part.strip().partition(";")
            if name.strip() in ("gzip", "*") and params.replace(" ", "") not in ("q=0", "q=0.0"):
                return True
        return False

    def send_head(self):
        path = self.translate_path(self.path)
        if os.path.isdir(path):
            path = os.path.join(path, "index.html")
        packed = path + ".gz"
        if not (os.path.isfile(path) and os.path.isfile(packed) and self.accepts_gzip()):
            return super().send_head()
        try:
            f = open(packed, "rb")
        except OSError:
            return super().send_head()
        self.send_response(200)
        self.send_header("Content-Type", self.guess_type(path))
        self.send_header("Content-Encoding", "gzip")
        self.send_header("Vary", "Accept-Encoding")
        self.send_header("Content-Length", str(os.fstat(f.fileno()).st_size))
        self.end_headers()
        return f

    def end_headers(self):
        # The worker decides what is kept; the browser's own cache must not hold an old one.
        if self.path.split("?")[0].endswith("sw.js"):
            self.send_header("Cache-Control", "no-cache")
        super().end_headers()


def serve(folder, bind="127.0.0.1", port=8000, handler=PageHandler):
    """A threading server of `folder`; port 0 picks a free one (server.server_address[1])."""
    return http.server.ThreadingHTTPServer((bind, port), functools.partial(handler, directory=folder))


def main():
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("folder", nargs="?", default=os.path.join(root, "build-web", "page"))
    parser.add_argument("--bind", default="127.0.0.1")
    parser.add_argument("--port", type=int, default=8000)
    args = parser.parse_args()
    if not os.path.isfile(os.path.join(args.folder, "index.html")):
        sys.exit("serve_web: no page in %s (build it with scripts/web.sh)" % args.folder)
    server = serve(args.folder, args.bind, args.port)
    print("serving %s on http://%s:%d/" % (os.path.abspath(args.folder), args.bind, server.server_address[1]))
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
