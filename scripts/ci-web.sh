#!/usr/bin/env bash
# CI stage: builds the web page (scripts/build-web.sh), serves it on 127.0.0.1 and drives
# Debian's headless Chromium through playwright-core (tests/web) to check it:
#   - the whole site within its budget, 1 MiB of gzip -9, shown by part (tests/web/site_budget.py);
#   - a first visit downloads velkaroshin.wasm and velkaroshin.js once and compiles the
#     program once: its makers get the page's compiled module and loader;
#   - the page's capture (index.html?capture&frames=LIST) writes the Linux capture's trace,
#     byte for byte, and the same frames, pixel for pixel: three of every step that shows
#     any and every 97th; the pictures and the two modules, which the page makes itself
#     (its maker's Web Worker), are the Linux build's byte for byte;
#   - the page's capture from a moment (index.html?capture&at=T) writes the Linux capture's
#     trace and frames from it (velkaroshin-capture --at T), for three moments;
#   - 20 s of the live demo with the sound running through the AudioWorklet and the pictures
#     on the music's clock, the frames keeping up with the timeline, no page error and no
#     request outside the page's origin; screens of 120 and 144 Hz run no faster than the
#     timeline; with the CPU 4x slower the worklet has no dropout; without AudioWorklet SDL's
#     audio plays; the audio offset is shown, kept and moves the pictures; a hidden page
#     pauses; Escape ends it, the
#     page says so and takes no more keys; a tap starts it on a phone (landscape and
#     portrait), the picture at 4:3 filling the screen's height or width (upright its whole
#     width, the hint to turn the phone below it; across no hint), after the button
#     said Loading..., Preparing... and Play;
#   - a second visit with the network off plays from the service worker's copy, with its
#     sound; the manifest as Chromium reads it (no errors, a name, full screen, icons of 192
#     and 512 px and a maskable one), Apple's touch icon, all of them of their named sizes
#     and 60 KB together; the shared link's tags and their 1200 x 630 picture; a failed
#     download of the program says so and its "Try again" plays; a new build replaces the old
#     one whole on the next visit;
#   - going to moments: a link with #t= starts there, the arrows, a click on the time bar and
#     its buttons go where they say with the run's seed, the link button copies the moment's
#     address, ten seeks leave no old run in memory, Escape still ends the demo; at 360 px
#     the time bar's row on one line; the time bar's screenshots on a desktop and phones;
#   - by the keyboard alone: the start screen's controls in order, Enter on Play, the time
#     bar's controls, Escape, Play again, each ended run's audio context closed; a mouse: no
#     audio context made while Play waits nor at the pointer's moves, one at the press on
#     Play, held suspended until the click; a tap on the
#     closing picture of a touch screen shows the time bar, whose End ends; a maker that fails
#     says so and its "Try again" makes the rest; the capture that waits for the makers'
#     files held back gives the Linux capture's trace and frames (tests/web/visitor-checks.mjs);
#   - the site served as a host serves it (tests/web/check_headers.py: compressed, cached by
#     its names, the page's CSP as a header), and Lighthouse's audits of a first visit on a
#     phone and on a desktop within their bounds (tests/web/lighthouse.mjs).
# Screenshots land in build-web/checks/, Lighthouse's reports in build-web/checks/lighthouse/.
# The Linux capture is build/bin's (scripts/run-tests.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
started=$SECONDS

source scripts/lib.sh
packages=(chromium-headless-shell chromium python3-pil python3-brotli)
if ! command -v npm >/dev/null; then packages+=(npm); fi   # a node of another source may bring its own
install_packages "${packages[@]}"
CHROMIUM=$(dpkg -L chromium-headless-shell | grep -m1 '/chromium-headless-shell$' | grep -v '^/usr/bin' ||
           echo /usr/lib/chromium/chromium-headless-shell)
export CHROMIUM

# The Linux build's capture and its art and module makers (the web build reuses the makers);
# CI's first stage made the build, a run of this stage alone makes it.
if [ ! -f build/CMakeCache.txt ]; then scripts/install-deps.sh; scripts/build.sh; fi
cmake --build build -j2 --target velkaroshin-capture velk_artmaker velk-modmaker >/dev/null
VELK_HOST_TOOLS=$ROOT/build/bin scripts/build-web.sh
echo "ci-web: site built at $((SECONDS - started)) s"

# playwright-core and Lighthouse as package-lock.json pins them; they download no browser.
(cd tests/web && PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --no-audit --no-fund --silent)
CHECKS="node $ROOT/tests/web/web-checks.mjs"

OUT=$ROOT/build-web/checks
rm -rf "$OUT" && mkdir -p "$OUT/linux"
SDL_AUDIODRIVER=dummy build/bin/velkaroshin-capture --trace "$OUT/linux/trace.jsonl" >/dev/null 2>&1
LIST=$($CHECKS frames "$OUT/linux/trace.jsonl")
SDL_AUDIODRIVER=dummy build/bin/velkaroshin-capture --trace "$OUT/linux/trace.jsonl" \
  --out "$OUT/linux/frames" --frames "$LIST" >/dev/null 2>&1

# The site served as a host serves it (serve_site in scripts/lib.sh, as scripts/serve-web.sh
# serves it: compressed, cache headers, the page's CSP as a header) on a free port of
# 127.0.0.1, for this stage only.
serve_site build-web/site "$OUT/server.log"
server=$SERVE_PID
trap 'kill $server 2>/dev/null || true' EXIT
URL=http://127.0.0.1:$SERVE_PORT/

status=0
# The download's budget: the whole site, gzip -9 of every file, by part; past 1 MiB the stage fails.
python3 tests/web/site_budget.py build-web/site 1048576 || status=1
# One download and one compile of the program a visit, the page and its makers together,
# served compressed and revalidated at every request, as a host serves it.
$CHECKS once "$URL" || status=1
$CHECKS capture "$URL" "$LIST" "$OUT/web" || status=1
if cmp -s "$OUT/linux/trace.jsonl" "$OUT/web/trace.jsonl"; then
  echo "ci-web: trace identical to the Linux capture's ($(wc -l < "$OUT/linux/trace.jsonl") lines)"
else
  echo "ci-web: the page's trace differs from the Linux capture's:"
  diff "$OUT/linux/trace.jsonl" "$OUT/web/trace.jsonl" | head -10
  status=1
fi
# Frames of a Linux capture's folder against the page's, pixel for pixel: same_frames LINUX WEB WHAT.
same_frames() {
/usr/bin/python3 - "$1" "$2" "$3" <<'PY'
import os, sys
from PIL import Image
linux, web, what = sys.argv[1], sys.argv[2], sys.argv[3]
names = sorted(os.listdir(linux))
bad = []
for name in names:
    other = os.path.join(web, name)
    if not os.path.exists(other):
        bad.append(name + " (missing)")
        continue
    a = Image.open(os.path.join(linux, name)).convert("RGB")
    b = Image.open(other).convert("RGB")
    if a.size != b.size or a.tobytes() != b.tobytes():
        bad.append(name)
print("ci-web: %s %d of %d identical to the Linux capture's%s"
      % (what, len(names) - len(bad), len(names), "" if not bad else "; differ: " + " ".join(bad[:10])))
sys.exit(1 if bad or not names else 0)
PY
}
same_frames "$OUT/linux/frames" "$OUT/web/frames" frames || status=1
# From a moment (seconds, m:ss and a step's name): the same trace and frames as the Linux
# capture's from there.
for at in 100 3:20 curtain; do
  name=at-${at//:/-}
  SDL_AUDIODRIVER=dummy build/bin/velkaroshin-capture --at "$at" --trace "$OUT/linux/$name.jsonl" >/dev/null 2>&1
  AT_LIST=$($CHECKS seekframes "$OUT/linux/$name.jsonl")
  SDL_AUDIODRIVER=dummy build/bin/velkaroshin-capture --at "$at" --trace "$OUT/linux/$name.jsonl" \
    --out "$OUT/linux/$name" --frames "$AT_LIST" >/dev/null 2>&1
  $CHECKS capture "$URL" "$AT_LIST" "$OUT/web/$name" "$at" || status=1
  if cmp -s "$OUT/linux/$name.jsonl" "$OUT/web/$name/trace.jsonl"; then
    echo "ci-web: from $at the trace is the Linux capture's ($(wc -l < "$OUT/linux/$name.jsonl") lines)"
  else
    echo "ci-web: from $at the page's trace differs from the Linux capture's:"
    diff "$OUT/linux/$name.jsonl" "$OUT/web/$name/trace.jsonl" | head -10
    status=1
  fi
  same_frames "$OUT/linux/$name" "$OUT/web/$name/frames" "from $at: frames $AT_LIST:" || status=1
done
# The pictures, made in the page, are the Linux build's byte for byte.
SDL_AUDIODRIVER=dummy build/bin/velkaroshin-capture --pictures "$OUT/linux/pictures" >/dev/null 2>&1
SLOTS=$(find "$OUT/linux/pictures" -name 'picture-*.bmp' -printf '%f\n' | sort |
        sed 's/picture-0*\([0-9]*\)\.bmp/\1/' | paste -sd,)
$CHECKS pictures "$URL" "$SLOTS" "$OUT/web/pictures" || status=1
if diff -r "$OUT/linux/pictures" "$OUT/web/pictures" >/dev/null; then
  echo "ci-web: the $(find "$OUT/linux/pictures" -type f | wc -l) pictures made in the page identical to the Linux build's"
else
  echo "ci-web: the pictures made in the page differ from the Linux build's"
  status=1
fi
# The modules made in the page are the Linux build's byte for byte.
MODULES=(fandiro.mod kolmarine8.xm)
$CHECKS modules "$URL" "$(IFS=,; echo "${MODULES[*]}")" "$OUT/web/modules" || status=1
for name in "${MODULES[@]}"; do
  if cmp -s "build/bin/$name" "$OUT/web/modules/$name"; then
    echo "ci-web: $name made in the page identical to the Linux build's ($(stat -c %s "build/bin/$name") bytes)"
  else
    echo "ci-web: $name made in the page differs from the Linux build's"
    status=1
  fi
done
$CHECKS live "$URL" "$OUT" || status=1
moments_started=$SECONDS
$CHECKS moments "$URL" "$OUT" || status=1
echo "ci-web: the moments' checks took $((SECONDS - moments_started)) s"
# As visitors meet it: the keyboard alone, a touch screen's closing picture, a maker that fails
# and makers too slow for the capture, which waits and gives the Linux capture's frames.
node tests/web/visitor-checks.mjs all "$URL" "$OUT" "$LIST" "$OUT/linux/trace.jsonl" || status=1
same_frames "$OUT/linux/frames" "$OUT/web/waiting/frames" "waiting for the makers: frames" || status=1

# A new build replaces the old one whole on the next visit: the site and a copy of it as a
# next build would be (another index.html, so another service worker), served one after the
# other from the same address.
NEXT=$OUT/site-next
cp -r build-web/site "$NEXT"
sed -i 's#<meta name="referrer"#<meta name="velk-build" content="next">\n&#' "$NEXT/index.html"
cmake -DSITE="$NEXT" -DTEMPLATE="$ROOT/web/service_worker.js.in" -P web/service_worker.cmake
# (Dated later than the first build's, so that no answer to "changed since?" says no.)
find "$NEXT" -type f -exec touch -d "@$(($(date +%s) + 60))" {} +
ln -s "$ROOT/build-web/site" "$OUT/served"
serve_site "$OUT/served" "$OUT/update-server.log"
update_server=$SERVE_PID
trap 'kill $server $update_server 2>/dev/null || true' EXIT
$CHECKS update "http://127.0.0.1:$SERVE_PORT/" "$OUT/served" "$ROOT/build-web/site" "$NEXT" || status=1

# The site's answers as a host's, and Lighthouse's audits of a first visit.
/usr/bin/python3 tests/web/check_headers.py "$URL" build-web/site || status=1
lighthouse_started=$SECONDS
node tests/web/lighthouse.mjs "$URL" "$OUT/lighthouse" || status=1
echo "ci-web: Lighthouse took $((SECONDS - lighthouse_started)) s"

echo "ci-web: took $((SECONDS - started)) s"
exit $status
