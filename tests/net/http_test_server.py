#!/usr/bin/env python3
# A small HTTP server on 127.0.0.1 for the network tests. It serves the
# files of one folder and a few answers of its own:
#   POST /echo          the body, then "&method=", the user agent, the
#                       version line, the content type and X-Custom
#   GET  /redirect/NAME 302 to /NAME (no query)
#   GET  /away/HOST/NAME  302 to /NAME on HOST, same port
#   GET  /loop          302 to itself
#   GET  /status/CODE   that status, a short body
#   GET  /slow          nothing for 30 seconds
#   GET  /drop          announces 1000 bytes, sends 10 and closes
#   GET  /crossdomain.xml  the file "policy.xml" of the folder when present
#   GET  /record/NAME   writes the method and HTTP version it was asked
#                       with to the file "seen-NAME" of the folder
# It picks a free port, prints it on the first line of stdout and serves
# until stdin closes.
import http.server
import os
import socketserver
import sys
import threading
import time
import urllib.parse

FOLDER = sys.argv[1]


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def reply(self, code, body, headers=()):
        self.send_response(code)
        for name, value in headers:
            self.send_header(name, value)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def do_POST(self):
        length = int(self.headers.get("Content-Length", "0"))
        body = self.rfile.read(length).decode("latin-1")
        q = urllib.parse.quote
        extra = "&method=POST&ua=%s&ver=%s&ct=%s&custom=%s" % (
            q(self.headers.get("User-Agent", "")), q(self.headers.get("x-lumora-version", "")),
            q(self.headers.get("Content-Type", "")), q(self.headers.get("X-Custom", "none")))
        self.reply(200, (body + extra).encode("latin-1"))

    def do_GET(self):
        path = urllib.parse.urlsplit(self.path).path
        if path.startswith("/redirect/"):
            self.reply(302, b"", [("Location", "/" + path[len("/redirect/"):])])
        elif path.startswith("/away/"):
            host, _, name = path[len("/away/"):].partition("/")
            port = self.server.server_address[1]
            self.reply(302, b"", [("Location", "http://%s:%d/%s" % (host, port, name))])
        elif path == "/loop":
            self.reply(302, b"", [("Location", "/loop")])
        elif path.startswith("/status/"):
            self.reply(int(path[len("/status/"):]), b"a=not+this")
        elif path.startswith("/record/"):
            name = "seen-" + os.path.basename(path[len("/record/"):])
            with open(os.path.join(FOLDER, name), "w") as f:
                f.write("%s %s" % (self.command, self.request_version))
            self.reply(200, b"ok")
        elif path == "/slow":
            time.sleep(30)
            self.reply(200, b"late=1")
        elif path == "/drop":
            self.send_response(200)
            self.send_header("Content-Length", "1000")
            self.end_headers()
            self.wfile.write(b"0123456789")
            self.wfile.flush()
            self.close_connection = True
        else:
            name = "policy.xml" if path == "/crossdomain.xml" else path.lstrip("/")
            file = os.path.join(FOLDER, name)
            if not name or not os.path.isfile(file):
                self.reply(404, b"missing")
                return
            with open(file, "rb") as f:
                self.reply(200, f.read())


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True


server = Server(("127.0.0.1", 0), Handler)
print(server.server_address[1], flush=True)
threading.Thread(target=server.serve_forever, daemon=True).start()
sys.stdin.read()
server.shutdown()
