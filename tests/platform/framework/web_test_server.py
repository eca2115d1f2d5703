"""A threading HTTP peer for the web request and download tests.

Usage: web_test_server.py [CERT KEY]. Listens on 127.0.0.1, port 0, plain or
(with a certificate and key) TLS, prints the port on one line and serves until
it is killed.

Routes:
  /echo                 the method, the Content-Type and the body as received
  /form                 the body parsed as a form: JSON {"raw", "fields": [[name, value]...]}
  /status/N             answers status N with a small page (none for 204 and 304)
  /stall                answers after 60 seconds
  /redirect?to=URL      302 to URL
  /big?size=N&cut=K     N bytes with a Content-Length; with cut, the connection
                        closes after K of them
  /file/NAME?size=N&mode=M&at=K
                        N bytes (byte i is i*7 % 251), honouring "Range: bytes=A-".
                        Modes: ignore-range (always 200), bad-range (206 with a
                        Content-Range that starts elsewhere), garbled-range (206
                        with a malformed Content-Range), refuse-range (416 to any
                        Range), partial-always (206 even without a Range),
                        long-total (a Content-Range total past the real end),
                        unsized-cut (206 "bytes A-L/*" without a Content-Length,
                        the connection closed at byte K), cut (sends the headers of the whole reply, closes
                        the connection at byte K unless the request starts at or
                        after K)
  /ranges               JSON list of the Range headers /file requests carried, in order
  /record/...           answers 200 and keeps the request: method, path, Content-Type, body
  /recorded             JSON list of the kept requests, in order
  /tree/MODE/PATH       the file PATH (percent-decoded) below the folder given
                        with --root DIR, honouring "Range: bytes=A-". Modes:
                        files (as it is), flip-once (the first answer for each
                        .pack file has one byte changed), one-pack (the first
                        .pack answered, later .pack requests stall 60 seconds)
  /tree-log             JSON list of [MODE, PATH, Range] of the /tree requests
"""

import json
import os
import ssl
import sys
import threading
import time
import urllib.parse
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

RANGES = []
RANGES_LOCK = threading.Lock()
CONTENT_CACHE = {}
RECORDED = []
RECORDED_LOCK = threading.Lock()
TREE_ROOT = None
TREE_LOG = []
TREE_LOCK = threading.Lock()


def content(size):
    data = CONTENT_CACHE.get(size)
    if data is None:
        data = bytes((i * 7) % 251 for i in range(size))
        CONTENT_CACHE[size] = data
    return data


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def reply(self, status, body, content_type="application/octet-stream", headers=()):
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body)))
        for name, value in headers:
            self.send_header(name, value)
        self.end_headers()
        if self.command != "HEAD":
            self.wfile.write(body)

    def body(self):
        length = int(self.headers.get("Content-Length") or 0)
        return self.rfile.read(length) if length else b""

    def do_POST(self):
        # /tree answers a POST (the version check's form) like a GET; the
        # body is read first so the kept-alive connection stays in step.
        if self.path.startswith("/tree/"):
            self.body()
        self.do_GET()

    def do_GET(self):
        url = urllib.parse.urlsplit(self.path)
        query = dict(urllib.parse.parse_qsl(url.query))
        path = url.path
        if path.startswith("/record/"):
            entry = {"method": self.command, "path": path, "contentType": self.headers.get("Content-Type"),
                     "body": self.body().decode("latin-1")}
            with RECORDED_LOCK:
                RECORDED.append(entry)
            self.reply(200, b"ok", "text/plain")
        elif path == "/recorded":
            with RECORDED_LOCK:
                text = json.dumps(RECORDED)
            self.reply(200, text.encode(), "application/json")
        elif path == "/echo":
            text = json.dumps({
                "method": self.command,
                "contentType": self.headers.get("Content-Type"),
                "body": self.body().decode("latin-1"),
            })
            self.reply(200, text.encode(), "application/json")
        elif path == "/form":
            raw = self.body().decode("latin-1")
            fields = urllib.parse.parse_qsl(raw, keep_blank_values=True, encoding="utf-8", errors="strict")
            self.reply(200, json.dumps({"raw": raw, "fields": fields}).encode(), "application/json")
        elif path.startswith("/status/"):
            status = int(path[len("/status/"):])
            # 204 and 304 never have a body; one would be read as the next reply.
            page = b"" if status in (204, 304) else ("page of status %d" % status).encode()
            self.reply(status, page, "text/html")
        elif path == "/stall":
            time.sleep(60)
            self.reply(200, b"late")
        elif path == "/redirect":
            self.reply(302, b"", headers=[("Location", query["to"])])
        elif path == "/big":
            data = content(int(query["size"]))
            if "cut" in query:
                self.send_response(200)
                self.send_header("Content-Length", str(len(data)))
                self.end_headers()
                self.wfile.write(data[:int(query["cut"])])
                self.wfile.flush()
                self.close_connection = True
                return
            self.reply(200, data)
        elif path.startswith("/file/"):
            self.file(query)
        elif path.startswith("/tree/"):
            self.tree(path[len("/tree/"):])
        elif path == "/tree-log":
            with TREE_LOCK:
                text = json.dumps(TREE_LOG)
            self.reply(200, text.encode(), "application/json")
        elif path == "/ranges":
            with RANGES_LOCK:
                text = json.dumps(RANGES)
            self.reply(200, text.encode(), "application/json")
        else:
            self.reply(404, b"no such page", "text/html")

    def tree(self, rest):
        mode, _, name = rest.partition("/")
        name = urllib.parse.unquote(name)
        asked = self.headers.get("Range")
        with TREE_LOCK:
            earlier = [entry for entry in TREE_LOG if entry[1] == name]
            packs_before = sum(1 for entry in TREE_LOG if entry[1].endswith(".pack"))
            TREE_LOG.append([mode, name, asked])
        target = os.path.realpath(os.path.join(TREE_ROOT or "/nonexistent", name))
        if TREE_ROOT is None or not target.startswith(os.path.realpath(TREE_ROOT) + os.sep) \
                or not os.path.isfile(target):
            self.reply(404, b"no such file", "text/html")
            return
        if mode == "one-pack" and name.endswith(".pack") and packs_before > 0:
            time.sleep(60)
        with open(target, "rb") as source:
            data = source.read()
        if mode == "flip-once" and name.endswith(".pack") and not earlier and data:
            data = bytearray(data)
            data[len(data) // 2] ^= 0x5A
            data = bytes(data)
        if asked and asked.startswith("bytes=") and asked.endswith("-"):
            start = int(asked[len("bytes="):-1])
            if start >= len(data):
                self.reply(416, b"", headers=[("Content-Range", "bytes */%d" % len(data))])
                return
            self.reply(206, data[start:], headers=[("Content-Range", "bytes %d-%d/%d" % (start, len(data) - 1, len(data)))])
            return
        self.reply(200, data)

    def file(self, query):
        data = content(int(query.get("size", "0")))
        mode = query.get("mode", "")
        asked = self.headers.get("Range")
        with RANGES_LOCK:
            RANGES.append(asked)
        start = None
        if asked and asked.startswith("bytes=") and asked.endswith("-"):
            start = int(asked[len("bytes="):-1])
        if start is None and mode == "partial-always":
            start = 0
            status = 206
        elif start is None or mode == "ignore-range":
            start = 0
            status = 200
        elif mode == "refuse-range" or start >= len(data):
            self.reply(416, b"", headers=[("Content-Range", "bytes */%d" % len(data))])
            return
        else:
            status = 206
        part = data[start:]
        headers = []
        if status == 206:
            first = start + 1 if mode == "bad-range" else start
            total = len(data) + 10 if mode == "long-total" else len(data)
            text = "bytes %d-%d/%d" % (first, len(data) - 1, total)
            if mode == "garbled-range":
                text = "bytes %d-oops" % start
            headers.append(("Content-Range", text))
        if mode == "unsized-cut" and status == 206:
            self.send_response(206)
            self.send_header("Content-Range", "bytes %d-%d/*" % (start, len(data) - 1))
            self.send_header("Connection", "close")
            self.end_headers()
            self.wfile.write(data[start:int(query["at"])])
            self.wfile.flush()
            self.close_connection = True
            return
        if mode == "cut":
            cut_at = int(query["at"])
            if start < cut_at:
                self.send_response(status)
                self.send_header("Content-Length", str(len(part)))
                for name, value in headers:
                    self.send_header(name, value)
                self.end_headers()
                self.wfile.write(part[:cut_at - start])
                self.wfile.flush()
                self.close_connection = True
                return
        self.reply(status, part, headers=headers)


class Server(ThreadingHTTPServer):
    # The default backlog of 5 drops the connections of more parallel
    # transfers, which then wait a second for the SYN to be sent again.
    request_queue_size = 128


def main():
    global TREE_ROOT
    if "--root" in sys.argv:
        at = sys.argv.index("--root")
        TREE_ROOT = sys.argv[at + 1]
        del sys.argv[at:at + 2]
    server = Server(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    if len(sys.argv) == 3:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(sys.argv[1], sys.argv[2])
        server.socket = context.wrap_socket(server.socket, server_side=True)
    print(server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
