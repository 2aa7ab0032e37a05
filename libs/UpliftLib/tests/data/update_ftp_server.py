#!/usr/bin/python3
"""An FTP server for the update tests on 127.0.0.1 whose home is the given folder: one user
with a password (no anonymous login), or anonymous logins alone when the user is
"anonymous". A fourth argument names a file that receives every USER and PASS command the
server is sent, one a line. Prints its port, then serves."""
import logging
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer

root, user, password = sys.argv[1:4]
record = sys.argv[4] if len(sys.argv) > 4 else None
logging.basicConfig(level=logging.CRITICAL)
authorizer = DummyAuthorizer()
if user == "anonymous":
    authorizer.add_anonymous(root, perm="elr")
else:
    authorizer.add_user(user, password, root, perm="elr")


class RecordingHandler(FTPHandler):
    def _record(self, line):
        if record:
            with open(record, "a", encoding="utf-8") as out:
                out.write(line + "\n")

    def ftp_USER(self, line):
        self._record("USER " + line)
        return super().ftp_USER(line)

    def ftp_PASS(self, line):
        self._record("PASS " + line)
        return super().ftp_PASS(line)


handler = RecordingHandler
handler.authorizer = authorizer
handler.passive_ports = None
server = FTPServer(("127.0.0.1", 0), handler)
print(server.address[1], flush=True)
server.serve_forever()
