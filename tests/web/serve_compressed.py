# serve_compressed.py - serves a folder on 127.0.0.1 as a compressing web server would: every file gzip -9 to a client that takes gzip, for the page's figures (scripts/measure-web.sh).
#
#   python3 serve_compressed.py FOLDER PORT
import gzip
import http.server
import mimetypes
import os
import sys

FOLDER, PORT = sys.argv[1], int(sys.argv[2])
mimetypes.add_type("application/wasm", ".wasm")
mimetypes.add_type("application/manifest+json", ".webmanifest")
mimetypes.add_type("text/javascript", ".js")
compressed = {}  # (path, mtime) -> bytes


class Handler(http.server.SimpleHTTPRequestHandler):
    def __init__(self, *args, **kwargs):
        super().__init__(*args, directory=FOLDER, **kwargs)

    def log_message(self, *args):
        pass

    def do_GET(self):
        path = self.translate_path(self.path)
        if os.path.isdir(path):
            path = os.path.join(path, "index.html")
        if not os.path.isfile(path):
            self.send_error(404)
            return
        with open(path, "rb") as file:
            body = file.read()
        gzipped = "gzip" in self.headers.get("Accept-Encoding", "")
        if gzipped:
            key = (path, os.stat(path).st_mtime_ns)
            if key not in compressed:
                compressed[key] = gzip.compress(body, 9)
            body = compressed[key]
        self.send_response(200)
        self.send_header("Content-Type", mimetypes.guess_type(path)[0] or "application/octet-stream")
        self.send_header("Content-Length", str(len(body)))
        if gzipped:
            self.send_header("Content-Encoding", "gzip")
        self.send_header("Cache-Control", "no-cache")
        self.end_headers()
        self.wfile.write(body)


http.server.ThreadingHTTPServer(("127.0.0.1", PORT), Handler).serve_forever()
