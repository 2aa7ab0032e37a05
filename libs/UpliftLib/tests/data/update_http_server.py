#!/usr/bin/python3
"""A web server for the update tests on 127.0.0.1. It serves the files of one folder; the
first part of the path chooses how every file but the update list (and its signature) is
answered:
/files/... as it is, /error500/... status 500, /truncate/... half the body under the full
length, /notfound/... a "404 Not Found" page with status 200, /redirect/... a redirect to
/files/..., /redirect-ftp/... a redirect to ftp://, /trickle-files/... one byte every 0.2 s without
end (/trickle/... the list too; each such request is noted in "trickled.log" of the folder),
/to-http-PORT/... and /to-https-PORT/... a redirect to
/files/... on another server of 127.0.0.1. With "--tls CERT KEY" it speaks HTTPS
only. Prints its port, then serves."""
import http.server
import os
import ssl
import sys
import time

ROOT = sys.argv[1]
TLS = sys.argv[3:5] if len(sys.argv) >= 5 and sys.argv[2] == "--tls" else None
LIST = "UpliftList.xml"


class Handler(http.server.BaseHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def do_GET(self):
        parts = self.path.split("/", 2)
        mode, name = (parts[1], parts[2]) if len(parts) == 3 else ("", "")
        path = os.path.join(ROOT, *[p for p in name.split("/") if p not in ("", ".", "..")])
        is_list = name.endswith(LIST) or name.endswith(LIST + ".minisig")
        if mode == "trickle" or (mode == "trickle-files" and not is_list):
            return self.trickle()
        if is_list:
            mode = "files"
        if mode == "error500":
            return self.answer(500, b"server error")
        if mode == "notfound":
            return self.answer(200, b"<html><h1>404 Not Found</h1></html>\n")
        if mode == "redirect":
            return self.redirect("/files/" + name)
        if mode == "redirect-ftp":
            return self.redirect("ftp://127.0.0.1:1/" + name)
        for scheme in ("http", "https"):
            if mode.startswith("to-%s-" % scheme):
                port = mode[len(scheme) + 4:]
                return self.redirect("%s://127.0.0.1:%s/files/%s" % (scheme, port, name))
        if mode not in ("files", "truncate") or not os.path.isfile(path):
            return self.answer(404, b"not here")
        with open(path, "rb") as f:
            body = f.read()
        self.send_response(200)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        if mode == "truncate":
            body = body[: len(body) // 2]
        self.wfile.write(body)
        self.wfile.flush()
        if mode == "truncate":
            self.close_connection = True

    def trickle(self):
        """Promises a large body and sends one byte every 0.2 s until the client gives up."""
        with open(os.path.join(ROOT, "trickled.log"), "a") as log:
            log.write(self.path + "\n")
        self.send_response(200)
        self.send_header("Content-Length", "1000000")
        self.end_headers()
        try:
            while True:
                self.wfile.write(b"x")
                self.wfile.flush()
                time.sleep(0.2)
        except OSError:
            self.close_connection = True

    def answer(self, status, body):
        self.send_response(status)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def redirect(self, location):
        self.send_response(302)
        self.send_header("Location", location)
        self.send_header("Content-Length", "0")
        self.end_headers()


class TlsServer(http.server.ThreadingHTTPServer):
    """Makes the TLS handshake in the request's thread: a client that refuses the
    certificate ends only its own connection."""

    def get_request(self):
        connection, address = super().get_request()
        return CONTEXT.wrap_socket(connection, server_side=True, do_handshake_on_connect=False), address

    def finish_request(self, request, address):
        try:
            request.do_handshake()
        except (ssl.SSLError, OSError):
            return
        super().finish_request(request, address)


if TLS:
    CONTEXT = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    CONTEXT.load_cert_chain(TLS[0], TLS[1])
    server = TlsServer(("127.0.0.1", 0), Handler)
else:
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
print(server.server_address[1], flush=True)
server.serve_forever()
