# check_headers.py - checks that serve_compressed.py answers as a static host should: every file of the site compressed, typed, cached by its name's rule, with the page's CSP, revalidated with 304 (scripts/ci-web.sh).
#
#   python3 check_headers.py URL SITE
#
# URL serves SITE (serve_compressed.py). Every file of the site is asked for as Chromium asks
# (brotli and gzip; gzip alone where this Python has no brotli), with gzip alone and with
# neither: the answer's bytes,
# once decoded, are the file's; its type is the one its name calls for; its Cache-Control
# is "no-cache" (none of the site's names carries a hash); index.html alone carries the
# Content-Security-Policy of its meta tag; asked again with its ETag it is a 304 without a body. The hash rule itself is
# checked on a small folder of names with and without a hash, served by a second server.
# The server listens on 127.0.0.1 alone. Prints one line a part, exits 1 on any fault.
import gzip
import http.client
import os
import re
import socket
import subprocess
import sys
import tempfile
import time
import urllib.parse

try:
    import brotli
except ImportError:
    brotli = None
# As Chromium asks (where this Python can read brotli).
CHROMIUM_ASKS = "gzip, deflate, br, zstd" if brotli else "gzip, deflate"

YEAR = "public, max-age=31536000, immutable"
TYPES = {
    ".html": "text/html; charset=utf-8",
    ".js": "text/javascript; charset=utf-8",
    ".wasm": "application/wasm",
    ".webmanifest": "application/manifest+json; charset=utf-8",
    ".png": "image/png",
    ".txt": "text/plain; charset=utf-8",
    ".data": "application/octet-stream",
}
# The files that a host must send compressed: the page's code and data (the PNG icons are
# compressed already and may go as they are).
MUST_SQUEEZE = (".html", ".js", ".wasm", ".data", ".webmanifest")
HERE = os.path.dirname(os.path.abspath(__file__))
faults = []


def fault(text):
    faults.append(text)
    print("check_headers: " + text)


def ask(url, path, headers):
    address = urllib.parse.urlsplit(url)
    connection = http.client.HTTPConnection(address.hostname, address.port, timeout=30)
    connection.request("GET", urllib.parse.quote(path), headers=headers)
    answer = connection.getresponse()
    body = answer.read()
    connection.close()
    return answer.status, {k.lower(): v for k, v in answer.getheaders()}, body


def decoded(headers, body):
    encoding = headers.get("content-encoding", "identity")
    if encoding == "br":
        return brotli.decompress(body)
    if encoding == "gzip":
        return gzip.decompress(body)
    return body


def meta_policy(site):
    with open(os.path.join(site, "index.html"), encoding="utf-8") as file:
        found = re.search(r'<meta http-equiv="Content-Security-Policy" content="([^"]*)"', file.read())
    return found.group(1) if found else None


def check_site(url, site):
    policy = meta_policy(site)
    if not policy:
        fault("index.html has no Content-Security-Policy meta tag")
    names = sorted(os.path.relpath(os.path.join(top, name), site)
                   for top, _, files in os.walk(site) for name in files)
    encodings = {}
    for name in names:
        with open(os.path.join(site, name), "rb") as file:
            body = file.read()
        path = "/" + name
        status, headers, got = ask(url, path, {"Accept-Encoding": CHROMIUM_ASKS})
        extension = os.path.splitext(name)[1]
        wanted = {
            "status": (status, 200),
            "type": (headers.get("content-type"), TYPES.get(extension, "application/octet-stream")),
            "cache": (headers.get("cache-control"), "no-cache"),
            "policy": (headers.get("content-security-policy"), policy if extension == ".html" else None),
            "vary": (headers.get("vary"), "Accept-Encoding"),
        }
        for what, (have, want) in wanted.items():
            if have != want:
                fault("%s: %s %r, not %r" % (name, what, have, want))
        encoding = headers.get("content-encoding", "identity")
        encodings[encoding] = encodings.get(encoding, 0) + 1
        if extension in MUST_SQUEEZE and encoding != ("br" if brotli else "gzip"):
            fault("%s: sent %s" % (name, encoding))
        if decoded(headers, got) != body:
            fault("%s: the %s answer is not the file" % (name, encoding))
        status, again, got = ask(url, path, {"Accept-Encoding": CHROMIUM_ASKS,
                                             "If-None-Match": headers.get("etag", "")})
        if status != 304 or got:
            fault("%s: asked again with its ETag: %d and %d bytes, not 304 and none" % (name, status, len(got)))
        for accepted in ("gzip", ""):
            status, other, got = ask(url, path, {"Accept-Encoding": accepted} if accepted else {})
            want = "gzip" if accepted and encoding != "identity" else "identity"
            sent = other.get("content-encoding", "identity")
            if sent != want or decoded(other, got) != body:
                fault("%s: with %r accepted, not the file in %s" % (name, accepted or "nothing", want))
            if other.get("etag") == headers.get("etag") and sent != encoding:
                fault("%s: the same ETag for two encodings" % name)
    status, headers, got = ask(url, "/", {"Accept-Encoding": "gzip"})
    with open(os.path.join(site, "index.html"), "rb") as file:
        if status != 200 or decoded(headers, got) != file.read():
            fault("/ is not index.html")
    status, _, _ = ask(url, "/no-such-file.js", {})
    if status != 404:
        fault("a missing file gave %d, not 404" % status)
    print("check_headers: %d files of the site as a host serves them (%s), the page's policy with the page, 304 "
          "when unchanged" % (len(names), ", ".join("%d %s" % (n, e) for e, n in sorted(encodings.items()))))


def listens_on_loopback_only(url):
    port = urllib.parse.urlsplit(url).port
    local = set()
    for table in ("/proc/net/tcp", "/proc/net/tcp6"):
        try:
            with open(table) as file:
                rows = file.read().splitlines()[1:]
        except OSError:
            continue
        for row in rows:
            fields = row.split()
            address, hex_port = fields[1].rsplit(":", 1)
            if fields[3] == "0A" and int(hex_port, 16) == port:  # LISTEN
                local.add(address)
    if local != {"0100007F"}:
        fault("port %d listens on %s, not 127.0.0.1 alone" % (port, sorted(local) or "nothing"))
    else:
        print("check_headers: port %d listens on 127.0.0.1 alone" % port)


# The cache rule on names: a hash of the content in the name is a year, any other name asks.
RULE = [
    ("index.html", "no-cache"),
    ("sw.js", "no-cache"),
    ("manifest.webmanifest", "no-cache"),
    ("velkaroshin.wasm", "no-cache"),
    ("icons/velkaroshin-192.png", "no-cache"),
    ("page.1234567.js", "no-cache"),           # seven hex digits: too short for a hash
    ("page.0123abcd.js", YEAR),
    ("velkaroshin-89abcdef01234567.wasm", YEAR),
    ("icons/icon.deadbeef00.png", YEAR),
]


def check_rule():
    with tempfile.TemporaryDirectory() as folder:
        for name, _ in RULE:
            os.makedirs(os.path.dirname(os.path.join(folder, name)), exist_ok=True)
            with open(os.path.join(folder, name), "w") as file:
                file.write('<meta http-equiv="Content-Security-Policy" content="default-src \'none\'">'
                           if name == "index.html" else name * 40)
        with socket.socket() as probe:
            probe.bind(("127.0.0.1", 0))
            port = probe.getsockname()[1]
        server = subprocess.Popen([sys.executable, os.path.join(HERE, "serve_compressed.py"), folder, str(port)],
                                  stdout=subprocess.PIPE, text=True)
        try:
            ready = server.stdout.readline()
            if "ready" not in ready:
                fault("the second server did not start: %r" % ready)
                return
            for name, want in RULE:
                _, headers, _ = ask("http://127.0.0.1:%d/" % port, "/" + name, {})
                if headers.get("cache-control") != want:
                    fault("%s: Cache-Control %r, not %r" % (name, headers.get("cache-control"), want))
                want = "default-src 'none'" if name.endswith(".html") else None
                if headers.get("content-security-policy") != want:
                    fault("%s: Content-Security-Policy %r, not %r" % (name, headers.get("content-security-policy"), want))
        finally:
            server.terminate()
            server.wait()
    print("check_headers: the cache rule on %d names (a hash of 8 hex digits or more: a year; else no-cache)"
          % len(RULE))


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit("usage: check_headers.py URL SITE")
    started = time.time()
    check_site(sys.argv[1], sys.argv[2])
    listens_on_loopback_only(sys.argv[1])
    check_rule()
    print("check_headers: %s in %.1f s" % ("faults above" if faults else "all as a host serves them",
                                           time.time() - started))
    sys.exit(1 if faults else 0)
