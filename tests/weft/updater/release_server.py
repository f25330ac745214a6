"""A release server for updater tests: HTTPS (or plain HTTP) on 127.0.0.1.

Usage: release_server.py DIR [--http]

DIR holds server-chain.pem and server.key (unless --http) and routes.json, read on every
request: {"/path": {"status": 200, "body": "...", "file": "/abs/package", "headers": {...},
"hang": true}}; a "*" route answers every other path. Each request is appended to
DIR/requests.jsonl as {"path", "headers"} before it is answered. The chosen port is printed on
standard output once the server listens.
"""

import http.server
import json
import os
import ssl
import sys
import threading
import time

DIR = sys.argv[1]
PLAIN = "--http" in sys.argv[2:]
LOG_LOCK = threading.Lock()


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    # Headers and body go out as separate writes; without this, delayed ACKs add 40 ms.
    disable_nagle_algorithm = True

    def log_message(self, *args):
        pass

    def do_GET(self):
        with LOG_LOCK:
            with open(os.path.join(DIR, "requests.jsonl"), "a", encoding="utf-8") as log:
                log.write(json.dumps({"path": self.path, "headers": dict(self.headers)}) + "\n")
        try:
            with open(os.path.join(DIR, "routes.json"), encoding="utf-8") as f:
                routes = json.load(f)
        except FileNotFoundError:
            routes = {}
        route = routes.get(self.path, routes.get("*"))
        if route is None:
            route = {"status": 404, "body": "not found"}
        if route.get("hang"):
            # Accepts, reads the request, never answers.
            time.sleep(3600)
            return
        status = route.get("status", 200)
        if "file" in route:
            with open(route["file"], "rb") as f:
                body = f.read()
        else:
            body = route.get("body", "").encode("utf-8")
        self.send_response(status)
        for key, value in route.get("headers", {}).items():
            self.send_header(key, value)
        if status != 204:
            self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        if status != 204:
            self.wfile.write(body)


def end_with_parent():
    """A test that crashes never ends its server: the server ends itself once it is orphaned."""
    parent = os.getppid()
    while os.getppid() == parent:
        time.sleep(0.5)
    os._exit(0)


def main():
    threading.Thread(target=end_with_parent, daemon=True).start()
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    if not PLAIN:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(os.path.join(DIR, "server-chain.pem"),
                                os.path.join(DIR, "server.key"))
        server.socket = context.wrap_socket(server.socket, server_side=True)
    print(server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
