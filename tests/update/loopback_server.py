#!/usr/bin/env python3
"""A small HTTP server on 127.0.0.1 for the update tests; no real network is touched.

Prints its port on the first line of stdout, then serves until its stdin closes (the
test ended or died) or nothing was asked for 120 s. Every loop is bounded.

  /updates.json, /files/NAME   files of the folder given as the first argument
  /status/N                    an empty answer with status N
  /redir/N                     N redirects (absolute paths), then /updates.json
  /redir-to?ADDRESS            one redirect to ADDRESS
  /huge                        200 MB of "x" (no JSON), stops when the client goes
  /slow                        headers, then silence for up to 60 s
  /echo                        the request's headers as the body
"""
import os
import sys
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from urllib.parse import unquote

ROOT = sys.argv[1] if len(sys.argv) > 1 else "."
last_request = [time.monotonic()]
stopping = threading.Event()


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def answer(self, status, body=b"", headers=()):
        self.send_response(status)
        for k, v in headers:
            self.send_header(k, v)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def serve_file(self, name):
        path = os.path.join(ROOT, os.path.basename(name))
        try:
            with open(path, "rb") as f:
                body = f.read()
        except OSError:
            return self.answer(404)
        self.answer(200, body)

    def do_GET(self):
        last_request[0] = time.monotonic()
        p = self.path
        if p == "/updates.json":
            return self.serve_file("updates.json")
        if p.startswith("/files/"):
            return self.serve_file(unquote(p[len("/files/"):]))
        if p.startswith("/status/"):
            return self.answer(int(p[len("/status/"):]))
        if p.startswith("/redir/"):
            n = int(p[len("/redir/"):])
            where = "/updates.json" if n <= 1 else "/redir/%d" % (n - 1)
            return self.answer(302, b"", [("Location", where)])
        if p.startswith("/redir-to?"):
            return self.answer(302, b"", [("Location", unquote(p[len("/redir-to?"):]))])
        if p == "/echo":
            return self.answer(200, str(self.headers).encode("utf-8"))
        if p == "/huge":
            total = 200 * 1024 * 1024
            chunk = b"x" * 65536
            self.send_response(200)
            self.send_header("Content-Length", str(total))
            self.end_headers()
            try:
                for _ in range(total // len(chunk)):
                    if stopping.is_set():
                        break
                    self.wfile.write(chunk)
            except OSError:
                pass
            return
        if p == "/slow":
            self.send_response(200)
            self.send_header("Content-Length", "1000")
            self.end_headers()
            self.wfile.flush()
            for _ in range(600):
                if stopping.wait(0.1):
                    break
            return
        self.answer(404)


def main():
    server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    print(server.server_address[1], flush=True)

    def watch_stdin():
        try:
            sys.stdin.read()
        finally:
            stopping.set()

    def watch_idle():
        while not stopping.wait(1.0):
            if time.monotonic() - last_request[0] > 120:
                stopping.set()

    threading.Thread(target=watch_stdin, daemon=True).start()
    threading.Thread(target=watch_idle, daemon=True).start()
    threading.Thread(target=server.serve_forever, daemon=True).start()
    stopping.wait()
    server.shutdown()


if __name__ == "__main__":
    main()
