#!/usr/bin/env bash
# Serves the web page (build-web/site, made by scripts/build-web.sh) on this machine only, as a
# static host would (tests/web/serve_compressed.py: brotli or gzip, the cache headers by file
# name, the page's CSP as a header, .wasm as application/wasm), and prints its address. Stop
# it with Ctrl+C.
#
#   scripts/serve-web.sh [PORT]      default 8019
set -euo pipefail
cd "$(dirname "$0")/.."
SITE=$PWD/build-web/site
PORT=${1:-8019}
if [ ! -f "$SITE/index.html" ]; then
  echo "serve-web: no site in $SITE; run scripts/build-web.sh first" >&2
  exit 1
fi
# Brotli through Debian's Python and its python3-brotli; gzip alone without them.
source scripts/lib.sh
install_packages python3 python3-brotli
echo "serve-web: compressing the site, then serving it on 127.0.0.1:$PORT"
exec /usr/bin/python3 tests/web/serve_compressed.py "$SITE" "$PORT"
