"""A scripted version service for the boot chain's tests.

Usage: version_service.py DIR. Listens on 127.0.0.1, port 0, prints the port
on one line and serves until it is killed.

A client's service host is "http://127.0.0.1:PORT/KEY"; its version requests
(any method) to "/KEY/game/resources/app" are answered from DIR/KEY.json, a
JSON list of replies: the Nth request gets the Nth reply, the last one repeats.
Each request's form is decoded, then each value URI-unescaped, and the list
of [name, value] pairs of every request so far is written to
DIR/KEY.requests.json (replaced whole, so a reader never sees half of it).

A reply is an object with "kind" and, for the kinds that answer a version
record, "file" (a version.json from `brempack resources`, read when answering)
and "set" (members laid over it):
  resources       the record as it is
  version-list    the record with InternalGameVersion 2 (a version-list update)
  redirect        the record with LatestGameVersion "host"
  force           the record with ForceGameUpdate true and AndroidAppUrl "url"
  unconfigured    the record with InternalGameVersion 5, InternalResourceVersion 0
  garbled         a body that is not JSON
  fail            status 500
"""

import json
import os
import sys
import threading
import urllib.parse
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

FOLDER = None
LOCK = threading.Lock()
SERVED = {}
REQUESTS = {}
PATH = "/game/resources/app"


def record_of(reply):
    record = {}
    if "file" in reply:
        with open(reply["file"], encoding="utf-8") as source:
            record = json.load(source)
    record.update(reply.get("set", {}))
    kind = reply["kind"]
    if kind == "version-list":
        record["InternalGameVersion"] = 2
    elif kind == "redirect":
        record["LatestGameVersion"] = reply["host"]
    elif kind == "force":
        record["ForceGameUpdate"] = True
        record["AndroidAppUrl"] = reply["url"]
    elif kind == "unconfigured":
        record["InternalGameVersion"] = 5
        record["InternalResourceVersion"] = 0
    elif kind != "resources":
        raise ValueError("unknown reply kind " + kind)
    return record


def write_atomically(path, text):
    temporary = path + ".tmp"
    with open(temporary, "w", encoding="utf-8") as target:
        target.write(text)
    os.replace(temporary, path)


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def reply(self, status, body, content_type="application/json"):
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def do_GET(self):
        self.do_POST()

    def do_POST(self):
        length = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(length).decode("ascii") if length else ""
        path = urllib.parse.urlsplit(self.path).path
        key = path[1:-len(PATH)] if path.endswith(PATH) else ""
        script = os.path.join(FOLDER, key + ".json")
        if not key or "/" in key or not os.path.isfile(script):
            self.reply(404, b"no such service", "text/plain")
            return
        with open(script, encoding="utf-8") as source:
            replies = json.load(source)
        fields = [[name, urllib.parse.unquote(value, errors="strict")]
                  for name, value in urllib.parse.parse_qsl(body, keep_blank_values=True)]
        with LOCK:
            served = SERVED.get(key, 0)
            SERVED[key] = served + 1
            REQUESTS.setdefault(key, []).append(fields)
            write_atomically(os.path.join(FOLDER, key + ".requests.json"), json.dumps(REQUESTS[key]))
        reply = replies[min(served, len(replies) - 1)]
        if reply["kind"] == "garbled":
            self.reply(200, b"<html>not a version record")
        elif reply["kind"] == "fail":
            self.reply(500, b"service failure", "text/plain")
        else:
            self.reply(200, json.dumps(record_of(reply)).encode("utf-8"))


def main():
    global FOLDER
    FOLDER = sys.argv[1]
    server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    print(server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
