#!/usr/bin/env bash
# Serves the web page (build-web/site, made by scripts/build-web.sh) on this machine only and
# prints its address. Stop it with Ctrl+C.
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
echo "serve-web: http://127.0.0.1:$PORT/"
# Python's own server: 127.0.0.1 only, and .wasm as application/wasm.
exec python3 -m http.server "$PORT" --bind 127.0.0.1 --directory "$SITE"
