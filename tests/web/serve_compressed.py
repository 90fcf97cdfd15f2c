# serve_compressed.py - serves the site on 127.0.0.1 as a static host would: compressed, with cache headers by file name, the page's CSP as a header, validators for revalidation.
#
#   python3 serve_compressed.py FOLDER PORT [gzip]
#
# The one server of the site: scripts/serve-web.sh, the web checks (scripts/ci-web.sh) and the
# page's figures (scripts/measure-web.sh) all use it.
#   - Compression: brotli (quality 11) to a client that takes it, where Python has Debian's
#     brotli module (python3-brotli) and "gzip" is not given, else gzip -9; a file that
#     compresses by less than a tenth (the PNG icons) goes as it is. Every file is compressed
#     once, before the first answer (a request that comes sooner waits), and again only when
#     it changes.
#   - Cache-Control: a name that carries a hash of its content (NAME.HEX.EXT or NAME-HEX.EXT,
#     at least 8 hex digits) may be kept a year unasked ("public, max-age=31536000,
#     immutable"); every other name (index.html, the manifest, the service worker, and today
#     every file of the site, none of whose names carries a hash) "no-cache": kept, but asked
#     about each time, which the ETag (a hash of the content) answers with 304 when nothing
#     changed.
#   - Content-Security-Policy: the policy of FOLDER/index.html's meta tag, with the page (an
#     HTML file) and nothing else, as far as the meta tag reaches: a worker takes the policy
#     sent with its own script, and the page's workers run under none of the page's.
#   - Types: .wasm as application/wasm, the manifest as application/manifest+json.
# It prints "serve_compressed: ready on http://127.0.0.1:PORT/ (ENCODINGS)" once it answers.
# The port is 127.0.0.1's alone.
import gzip
import hashlib
import html.parser
import http.server
import mimetypes
import os
import re
import sys
import threading

try:
    import brotli
except ImportError:
    brotli = None

YEAR = "public, max-age=31536000, immutable"
REVALIDATE = "no-cache"
HASHED_NAME = re.compile(r"[.-][0-9a-f]{8,}\.[^/.]+$")

mimetypes.add_type("application/wasm", ".wasm")
mimetypes.add_type("application/manifest+json", ".webmanifest")
mimetypes.add_type("text/javascript", ".js")
mimetypes.add_type("text/javascript", ".mjs")


def content_type(path):
    kind = mimetypes.guess_type(path)[0] or "application/octet-stream"
    if kind.startswith("text/") or kind.endswith("json"):
        kind += "; charset=utf-8"
    return kind


def cache_control(name):
    """The Cache-Control of a file of the site, by its name alone."""
    return YEAR if HASHED_NAME.search(name) else REVALIDATE


class MetaPolicy(html.parser.HTMLParser):
    """Finds the content of <meta http-equiv="Content-Security-Policy">."""

    def __init__(self):
        super().__init__()
        self.policy = None

    def handle_starttag(self, tag, attrs):
        attrs = dict(attrs)
        if tag == "meta" and (attrs.get("http-equiv") or "").lower() == "content-security-policy":
            self.policy = attrs.get("content")


class File:
    """One file as it is served: its bytes in each encoding, its ETag (a hash of its content)
    and, for index.html, the policy of its meta tag."""

    def __init__(self, path, body):
        self.tag = hashlib.sha256(body).hexdigest()[:20]
        self.bodies = {"identity": body}
        for name, squeeze in ENCODINGS:
            smaller = squeeze(body)
            if len(smaller) < 0.9 * len(body):
                self.bodies[name] = smaller
        self.policy = None
        if os.path.basename(path) == "index.html":
            parser = MetaPolicy()
            parser.feed(body.decode("utf-8", "replace"))
            self.policy = parser.policy

    def pick(self, accepted):
        for name, _ in ENCODINGS:
            if name in self.bodies and name in accepted:
                return name
        return "identity"


ENCODINGS = [("gzip", lambda body: gzip.compress(body, 9, mtime=0))]
if brotli and sys.argv[3:] != ["gzip"]:
    ENCODINGS.insert(0, ("br", lambda body: brotli.compress(body, quality=11)))

stamps = {}  # path -> ((mtime, size, inode), File)
contents = {}  # (content hash, is index.html) -> File: a copy of a file is compressed once
lock = threading.Lock()


def served(path):
    stat = os.stat(path)
    stamp = (stat.st_mtime_ns, stat.st_size, stat.st_ino)
    with lock:
        kept = stamps.get(path)
    if kept and kept[0] == stamp:
        return kept[1]
    with open(path, "rb") as file:
        body = file.read()
    key = (hashlib.sha256(body).digest(), os.path.basename(path) == "index.html")
    with lock:
        made = contents.get(key)
    if made is None:
        made = File(path, body)
        with lock:
            contents[key] = made
    with lock:
        stamps[path] = (stamp, made)
    return made


def accepted_encodings(header):
    names = set()
    for part in (header or "").split(","):
        name, _, params = part.strip().partition(";")
        if params.strip().replace(" ", "") in ("q=0", "q=0.0", "q=0.00", "q=0.000"):
            continue
        names.add(name.strip().lower())
    return names


class Handler(http.server.SimpleHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def __init__(self, *args, **kwargs):
        super().__init__(*args, directory=FOLDER, **kwargs)

    def log_message(self, *args):
        pass

    def do_HEAD(self):
        self.answer(False)

    def do_GET(self):
        self.answer(True)

    def answer(self, with_body):
        path = self.translate_path(self.path)
        if os.path.isdir(path):
            path = os.path.join(path, "index.html")
        if not os.path.isfile(path):
            self.send_error(404)
            return
        kept = served(path)
        encoding = kept.pick(accepted_encodings(self.headers.get("Accept-Encoding")))
        tag = '"%s%s"' % (kept.tag, "" if encoding == "identity" else "-" + encoding)
        asked = [t.strip().removeprefix("W/") for t in (self.headers.get("If-None-Match") or "").split(",")]
        unchanged = tag in asked or "*" in asked
        body = kept.bodies[encoding]
        self.send_response(304 if unchanged else 200)
        self.send_header("Content-Type", content_type(path))
        self.send_header("Cache-Control", cache_control(os.path.basename(path)))
        self.send_header("ETag", tag)
        self.send_header("Vary", "Accept-Encoding")
        page = os.path.join(FOLDER, "index.html")
        policy = served(page).policy if path.endswith(".html") and os.path.isfile(page) else None
        if policy:
            self.send_header("Content-Security-Policy", policy)
        if unchanged:
            self.end_headers()
            return
        if encoding != "identity":
            self.send_header("Content-Encoding", encoding)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        if with_body:
            self.wfile.write(body)


if __name__ == "__main__":
    if len(sys.argv) not in (3, 4) or sys.argv[3:] not in ([], ["gzip"]):
        sys.exit("usage: serve_compressed.py FOLDER PORT [gzip]")
    FOLDER, PORT = os.path.abspath(sys.argv[1]), int(sys.argv[2])
    http.server.ThreadingHTTPServer.request_queue_size = 64
    server = http.server.ThreadingHTTPServer(("127.0.0.1", PORT), Handler)
    for top, _, names in os.walk(FOLDER, followlinks=True):
        for name in names:
            served(os.path.join(top, name))
    print("serve_compressed: ready on http://127.0.0.1:%d/ (%s)" % (PORT, ", ".join(name for name, _ in ENCODINGS)),
          flush=True)
    server.serve_forever()
