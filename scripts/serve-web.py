#!/usr/bin/env python3
"""Serves the web build on this machine only.

    python3 scripts/serve-web.py [--port 8080] [--dir build/web] [--quiet]

Listens on 127.0.0.1 (port 0 picks a free one), prints the address, stops on Ctrl-C. The
build is plain files: any static web server does the same job, given the MIME types below.
"""
import argparse
import email.utils
import gzip
import http.server
import os
import sys
import threading

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))

TYPES = {
    ".html": "text/html; charset=utf-8",
    ".js": "text/javascript; charset=utf-8",
    ".mjs": "text/javascript; charset=utf-8",
    ".css": "text/css; charset=utf-8",
    ".json": "application/json",
    ".webmanifest": "application/manifest+json",
    ".wasm": "application/wasm",
    ".data": "application/octet-stream",
    ".png": "image/png",
    ".otf": "font/otf",
    ".ttf": "font/ttf",
    ".txt": "text/plain; charset=utf-8",
}
# Already compressed formats gain nothing from gzip.
COMPRESSED = {".png", ".otf", ".ttf"}


class GzipCache:
    """Compressed bodies, kept until the file changes."""

    def __init__(self):
        self._lock = threading.Lock()
        self._entries = {}

    def get(self, path, stat):
        key = (path, stat.st_mtime_ns, stat.st_size)
        with self._lock:
            body = self._entries.get(path)
            if body and body[0] == key:
                return body[1]
        with open(path, "rb") as f:
            compressed = gzip.compress(f.read(), compresslevel=6, mtime=0)
        with self._lock:
            self._entries[path] = (key, compressed)
        return compressed


def make_handler(directory, quiet, cache):
    class Handler(http.server.SimpleHTTPRequestHandler):
        extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map, **TYPES}

        def __init__(self, *args, **kwargs):
            super().__init__(*args, directory=directory, **kwargs)

        def end_headers(self):
            # Nothing of the build has a content-named file name, so every file is checked with
            # the server on each use (a cheap 304 when unchanged); the offline worker's own
            # cache does the rest. sw.js and the page most of all must never come from a stale
            # HTTP cache.
            self.send_header("Cache-Control", "no-cache")
            self.send_header("X-Content-Type-Options", "nosniff")
            super().end_headers()

        def send_head(self):
            path = self.translate_path(self.path)
            if os.path.isdir(path) or not os.path.isfile(path):
                return super().send_head()
            ext = os.path.splitext(path)[1].lower()
            accepts = "gzip" in (self.headers.get("Accept-Encoding") or "").lower()
            if not accepts or ext in COMPRESSED or ext not in TYPES:
                return super().send_head()
            stat = os.stat(path)
            since = self.headers.get("If-Modified-Since")
            if since:
                try:
                    if int(stat.st_mtime) <= email.utils.parsedate_to_datetime(since).timestamp():
                        self.send_response(304)
                        self.send_header("Vary", "Accept-Encoding")
                        self.end_headers()
                        return None
                except (TypeError, ValueError, OverflowError):
                    pass
            try:
                body = cache.get(path, stat)
            except OSError:
                self.send_error(404, "File not found")
                return None
            self.send_response(200)
            self.send_header("Content-Type", TYPES[ext])
            self.send_header("Content-Encoding", "gzip")
            self.send_header("Content-Length", str(len(body)))
            self.send_header("Vary", "Accept-Encoding")
            self.send_header("Last-Modified", self.date_time_string(int(stat.st_mtime)))
            self.end_headers()
            return _Body(body)

        def list_directory(self, path):
            self.send_error(404, "File not found")
            return None

        def log_message(self, format, *args):
            if not quiet:
                super().log_message(format, *args)

    return Handler


class _Body:
    """The file-like object SimpleHTTPRequestHandler copies to the socket."""

    def __init__(self, data):
        self._data = data
        self._at = 0

    def read(self, size=-1):
        end = len(self._data) if size is None or size < 0 else self._at + size
        chunk = self._data[self._at:end]
        self._at += len(chunk)
        return chunk

    def close(self):
        pass


def main():
    parser = argparse.ArgumentParser(description="Serve the web build on 127.0.0.1.")
    parser.add_argument("--port", type=int, default=8080, help="port to listen on; 0 picks a free one (default 8080)")
    parser.add_argument("--dir", default=os.path.join(ROOT, "build", "web"), help="the assembled build (default build/web)")
    parser.add_argument("--quiet", action="store_true", help="do not log each request")
    args = parser.parse_args()
    directory = os.path.abspath(args.dir)
    if not os.path.isfile(os.path.join(directory, "index.html")):
        print(f"serve-web: error: {args.dir}: no index.html; build the web version first (./play.sh --web)", file=sys.stderr)
        return 1
    handler = make_handler(directory, args.quiet, GzipCache())
    try:
        server = http.server.ThreadingHTTPServer(("127.0.0.1", args.port), handler)
    except OSError as e:
        print(f"serve-web: error: cannot listen on 127.0.0.1:{args.port}: {e.strerror}", file=sys.stderr)
        return 1
    server.daemon_threads = True
    host, port = server.server_address[:2]
    print(f"Serving {args.dir} at http://{host}:{port}/ (Ctrl-C stops)", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    finally:
        server.server_close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
