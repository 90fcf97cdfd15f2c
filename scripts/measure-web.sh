#!/usr/bin/env bash
# Figures of the web page (a measurement, not a test; scripts/ci-web.sh has the checks):
#   - the download: every file of build-web/site compressed with gzip -9, file by file, and
#     where the program's bytes go, library by library (tests/web/wasm_sizes.py over a link
#     of the same program with a names section);
#   - a first visit in Debian's headless Chromium, served compressed as a web server would
#     (tests/web/serve_compressed.py), under three conditions of network and CPU (CDP's
#     Network.emulateNetworkConditions and Emulation.setCPUThrottlingRate): how long until
#     Play is offered, until the first frame with Enter pressed then (the run makes its sound
#     after the key, and the first frame wants the first scene's content), and when the
#     page's maker has made the first scene's content and everything;
#   - SECONDS (default 150) of the live page with a CPU 4x slower, clicked as soon as Play is
#     offered: frames run, presented, dropped, while the rest is made and after;
#   - the capture's speed in the page against the native headless runner (build/bin).
# With --seeks, only the time of COUNT (default 20) visits to moments spread over the run,
# from the request to the new run's first frame shown, at full speed and with the CPU 4x
# slower: the median, the worst, and where the time goes (stopping the old run,
# instantiating the program, its start-up and unseen frames, up to its first frame shown).
# Run scripts/build-web.sh and the Linux build (scripts/build.sh) first.
#
#   scripts/measure-web.sh [SECONDS]
#   scripts/measure-web.sh --seeks [COUNT]
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
SITE=$ROOT/build-web/site
PROJECT=$ROOT/build-web/project
export CHROMIUM=${CHROMIUM:-/usr/lib/chromium/chromium-headless-shell}
[ -d tests/web/node_modules/playwright-core ] ||
  (cd tests/web && PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --no-audit --no-fund --silent)

source scripts/lib.sh
# The site served as a host serves it (serve_site), with gzip alone, as the site's budget
# counts it and as every host can (scripts/serve-web.sh and the checks take brotli where
# Python has it).
serve() {
  local log; log=$(mktemp)
  serve_site "$SITE" "$log" gzip || exit 1
  server=$SERVE_PID
  rm -f "$log"
  URL=http://127.0.0.1:$SERVE_PORT/
}

if [ "${1:-}" = "--seeks" ]; then
  trap 'kill "${server:-}" 2>/dev/null || true' EXIT
  serve
  node tests/web/web-checks.mjs seektimes "$URL" "${2:-20}"
  exit
fi
SECONDS_LIVE=${1:-150}

echo "download (gzip -9 of each file of the site):"
total=0
while IFS= read -r -d '' file; do
  size=$(gzip -9c "$file" | wc -c)
  total=$((total + size))
  printf "  %9d  %s (%d bytes as it lies)\n" "$size" "${file#"$SITE"/}" "$(stat -c %s "$file")"
done < <(find "$SITE" -type f -print0 | sort -z)
printf "  %9d  in all (%.2f MB, %.2f MiB)\n" "$total" "$(echo "$total / 1000000" | bc -l)" \
  "$(echo "$total / 1048576" | bc -l)"

OUT=$(mktemp -d)
cleanup() { kill "${server:-}" 2>/dev/null || true; rm -rf "$OUT"; }
trap cleanup EXIT

# Where the program's bytes go: the same link with a names section (emcc --profiling-funcs,
# which leaves the code as it is), each function counted for the archive that defines it.
LINK=$PROJECT/web/CMakeFiles/velkaroshin-web.dir/link.txt
if [ -f "$LINK" ]; then
  export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
  (cd "$PROJECT/web" &&
   eval "$(sed "s#-o [^ ]*velkaroshin.js#--profiling-funcs -o $OUT/named.js#" "$LINK")") >/dev/null 2>&1
  libs=$(tr ' ' '\n' < "$PROJECT/web/CMakeFiles/velkaroshin-web.dir/linkLibs.rsp" | tr -d '"')
  lib() { echo "$libs" | grep -m1 "/$1\$"; }
  ours() { find "$PROJECT" -name "$1" | paste -sd,; }
  SYSLIB=$(em-config CACHE)/sysroot/lib/wasm32-emscripten
  echo "where the program's bytes go (velkaroshin.wasm):"
  python3 tests/web/wasm_sizes.py "$OUT/named.wasm" \
    "libopenmpt=$(lib libopenmpt.a)" "SDL2=$(lib libSDL2.a)" "FreeType=$(lib libfreetype.a)" \
    "libpng=$(lib libpng16.a)" "zlib=$(lib libz.a)" \
    "engine (qelto)=$(ours 'libqelto*.a')" "sound library (modplay)=$(ours libmodplay.a)" \
    "art maker's painters=$(ours libvelk_art.a)" "module maker=$(ours libvelk_modmaker.a)" \
    "display service=$(ours libvelk_display.a)" \
    "scenes=$(ours 'libvelk_scenes*.a'),$(ours libvelk_dots.a)" \
    "the page's program, the headless runner=$(find "$PROJECT/web" -name '*.o' | paste -sd,)" \
    "the demo's other code=$(find "$PROJECT" -name 'libvelk_*.a' ! -name 'libvelk_art.a' ! -name 'libvelk_modmaker.a' \
                                   ! -name 'libvelk_display.a' ! -name 'libvelk_scenes*' ! -name 'libvelk_dots.a' | paste -sd,)" \
    "libc++=$SYSLIB/libc++-noexcept.a,$SYSLIB/libc++abi-noexcept.a" \
    "libc, compiler runtime, malloc=$SYSLIB/libc.a,$SYSLIB/libcompiler_rt.a,$SYSLIB/libdlmalloc.a"
fi

serve
node tests/web/web-checks.mjs measure "$URL" "$SECONDS_LIVE"

started=$(date +%s.%N)
SDL_AUDIODRIVER=dummy build/bin/velkaroshin-capture --trace "$OUT/trace.jsonl" >/dev/null 2>&1
native=$(echo "$(date +%s.%N) - $started" | bc -l)
frames=$(tail -1 "$OUT/trace.jsonl" | sed 's/.*"frame":\([0-9]*\).*/\1/')
printf "native capture: %d frames in %.2f s, %.0f frames/s\n" "$frames" "$native" "$(echo "$frames / $native" | bc -l)"
node tests/web/web-checks.mjs capture "$URL" 0 "$OUT/web"
