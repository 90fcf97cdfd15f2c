#!/usr/bin/env bash
# Figures of the web page (a measurement, not a test; scripts/ci-web.sh has the checks):
#   - the download: every file of build-web/site compressed with gzip -9, file by file;
#   - from the click on Play to the first frame, in Debian's headless Chromium;
#   - SECONDS (default 60) of the live page: frames run, presented, dropped, the drift;
#   - the capture's speed in the page against the native headless runner (build/bin).
# Run scripts/build-web.sh and the Linux build (scripts/build.sh) first.
#
#   scripts/measure-web.sh [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
SITE=$ROOT/build-web/site
SECONDS_LIVE=${1:-60}
export CHROMIUM=${CHROMIUM:-/usr/lib/chromium/chromium-headless-shell}
[ -d tests/web/node_modules/playwright-core ] ||
  (cd tests/web && PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --no-audit --no-fund --silent)

echo "download (gzip -9 of each file of the site):"
total=0
while IFS= read -r -d '' file; do
  size=$(gzip -9c "$file" | wc -c)
  total=$((total + size))
  printf "  %9d  %s (%d bytes as it lies)\n" "$size" "${file#"$SITE"/}" "$(stat -c %s "$file")"
done < <(find "$SITE" -type f -print0 | sort -z)
printf "  %9d  in all (%.2f MB)\n" "$total" "$(echo "$total / 1000000" | bc -l)"

PORT=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
python3 -m http.server "$PORT" --bind 127.0.0.1 --directory "$SITE" >/dev/null 2>&1 &
server=$!
trap 'kill $server 2>/dev/null || true' EXIT
sleep 1
URL=http://127.0.0.1:$PORT/

node tests/web/web-checks.mjs measure "$URL" "$SECONDS_LIVE"

OUT=$(mktemp -d)
trap 'kill $server 2>/dev/null || true; rm -rf "$OUT"' EXIT
started=$(date +%s.%N)
SDL_AUDIODRIVER=dummy build/bin/velkaroshin-capture --trace "$OUT/trace.jsonl" >/dev/null 2>&1
native=$(echo "$(date +%s.%N) - $started" | bc -l)
frames=$(tail -1 "$OUT/trace.jsonl" | sed 's/.*"frame":\([0-9]*\).*/\1/')
printf "native capture: %d frames in %.2f s, %.0f frames/s\n" "$frames" "$native" "$(echo "$frames / $native" | bc -l)"
node tests/web/web-checks.mjs capture "$URL" 0 "$OUT/web"
