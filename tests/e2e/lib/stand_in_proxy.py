"""A stand-in search service for the failed-load tests: an HTTP proxy that
answers every plain request in one way, chosen on the command line, and
opens CONNECT tunnels to a TLS server with a certificate nobody trusts.

  stand_in_proxy.py LOG CERT KEY status CODE     the service's own error page
  stand_in_proxy.py LOG CERT KEY redirect BASE   302 to BASE + the request's path
  stand_in_proxy.py LOG CERT KEY hang            takes the request, never answers
  stand_in_proxy.py LOG CERT KEY trickle SECONDS answers with the first part of a
                                                 page at once, the rest SECONDS later

Prints "port N" once it listens on 127.0.0.1; logs each request line to LOG.
"""
import socket
import ssl
import sys
import threading
import time
from urllib.parse import urlsplit

log_path, cert, key, mode = sys.argv[1:5]
argument = sys.argv[5] if len(sys.argv) > 5 else ""

tls = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
tls.load_cert_chain(cert, key)
log_lock = threading.Lock()
held = []  # connections that are never answered stay open


def log(line):
    with log_lock, open(log_path, "a", encoding="utf-8") as out:
        out.write(line + "\n")


def read_head(client):
    head = b""
    while b"\r\n\r\n" not in head:
        chunk = client.recv(4096)
        if not chunk:
            return None
        head += chunk
    return head.split(b"\r\n", 1)[0].decode("latin-1")


def answer(client, status, headers, body=b""):
    lines = [f"HTTP/1.1 {status}"] + headers + [f"Content-Length: {len(body)}", "Connection: close"]
    client.sendall(("\r\n".join(lines) + "\r\n\r\n").encode() + body)


def serve(client):
    request = read_head(client)
    if request is None:
        return
    log(request)
    method, target = request.split()[:2]
    if method == "CONNECT":
        answer(client, "200 Connection established", [])
        try:
            tls.wrap_socket(client, server_side=True).recv(4096)
        except (ssl.SSLError, OSError):
            pass  # the engine refuses the certificate and hangs up
        return
    if mode == "status":
        body = (f"<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>{argument}</title></head>"
                f"<body><p>stand-in service page {argument}</p></body></html>").encode()
        answer(client, f"{argument} Stand-in", ["Content-Type: text/html; charset=utf-8"], body)
    elif mode == "redirect":
        parts = urlsplit(target)
        answer(client, "302 Found", [f"Location: {argument}{parts.path}?{parts.query}"])
    elif mode == "hang":
        held.append(client)
        return
    elif mode == "trickle":
        # No length: the page ends when the connection closes.
        client.sendall(b"HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\n"
                       b"Connection: close\r\n\r\n<!DOCTYPE html><html><body>"
                       b"<p>first part of a slow page</p>" + b" " * 4096)
        time.sleep(float(argument))
        client.sendall(b"<p>last part of a slow page</p></body></html>")
    client.close()


server = socket.socket()
server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
server.bind(("127.0.0.1", 0))
server.listen(16)
print("port", server.getsockname()[1], flush=True)
while True:
    connection, _ = server.accept()
    threading.Thread(target=serve, args=(connection,), daemon=True).start()
