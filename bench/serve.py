"""The benchmark's film site: an HTTP/1.1 server on a free port of 127.0.0.1,
used as every program's HTTP proxy, that prints "port N" once it listens.

  serve.py PAGE MEDIA_FOLDER LOG

A search /so.asp?k=NAME and /play/NAME get PAGE (its script reads NAME from
its own address); /media/FILE is FILE under MEDIA_FOLDER, with single byte
ranges and kept-alive connections as web servers serve files; /report and
/beacon get 204. Each request is logged as "<monotonic microseconds> <method>
<target>" and " Range=<header>" where it asks for one, flushed at once, the
format of the sample service's log."""

import http.server
import os
import re
import sys
import threading
import time
import urllib.parse

page_path, media_folder, log_path = sys.argv[1:4]
log = open(log_path, "a", buffering=1, encoding="utf-8")
log_lock = threading.Lock()

TYPES = {".mp4": "video/mp4", ".m3u8": "application/vnd.apple.mpegurl", ".ts": "video/mp2t",
         ".js": "text/javascript", ".mpd": "application/dash+xml", ".m4s": "video/iso.segment"}
SAFE_NAME = re.compile(r"^[A-Za-z0-9_.-]+(/[A-Za-z0-9_.-]+)*$")


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *_):
        pass

    def do_GET(self):
        with log_lock:
            wanted = self.headers.get("Range")
            log.write(f"{time.clock_gettime_ns(time.CLOCK_MONOTONIC) // 1000} GET {self.path}"
                      + (f" Range={wanted}" if wanted else "") + "\n")
        path = urllib.parse.urlsplit(self.path).path
        if path in ("/report", "/beacon"):
            self.answer(204, b"")
        elif path == "/so.asp" or path.startswith("/play/"):
            with open(page_path, "rb") as page:
                self.answer(200, page.read(), "text/html; charset=utf-8")
        elif path.startswith("/media/") and SAFE_NAME.match(path[7:]) and ".." not in path:
            self.media(os.path.join(media_folder, path[7:]))
        else:
            self.answer(404, b"")

    def answer(self, status, body, content_type=None, headers=()):
        self.send_response(status)
        if content_type:
            self.send_header("Content-Type", content_type)
        for name, value in headers:
            self.send_header(name, value)
        if status != 204:
            self.send_header("Content-Length", str(len(body)))
        self.send_header("Cache-Control", "no-store")
        self.end_headers()
        self.wfile.write(body)

    def media(self, file_path):
        try:
            size = os.path.getsize(file_path)
        except OSError:
            self.answer(404, b"")
            return
        first, last, status = 0, size - 1, 200
        wanted = re.fullmatch(r"bytes=(\d*)-(\d*)", self.headers.get("Range", ""))
        if wanted and (wanted[1] or wanted[2]):
            if not wanted[1]:
                first = max(0, size - int(wanted[2]))
            else:
                first = int(wanted[1])
                last = min(size - 1, int(wanted[2])) if wanted[2] else size - 1
            if first >= size or first > last:
                self.answer(416, b"", headers=[("Content-Range", f"bytes */{size}")])
                return
            status = 206
        extension = os.path.splitext(file_path)[1]
        self.send_response(status)
        self.send_header("Content-Type", TYPES.get(extension, "application/octet-stream"))
        self.send_header("Accept-Ranges", "bytes")
        if status == 206:
            self.send_header("Content-Range", f"bytes {first}-{last}/{size}")
        self.send_header("Content-Length", str(last - first + 1))
        self.end_headers()
        with open(file_path, "rb") as media:
            media.seek(first)
            left = last - first + 1
            while left > 0:
                chunk = media.read(min(left, 1 << 16))
                if not chunk:
                    break
                try:
                    self.wfile.write(chunk)
                except (BrokenPipeError, ConnectionResetError):
                    return  # the player dropped this request for another range
                left -= len(chunk)


server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
server.daemon_threads = True
print("port", server.server_address[1], flush=True)
server.serve_forever()
