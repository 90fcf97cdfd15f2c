#!/usr/bin/env bash
# Measures, from outside, how far the demo's pictures are ahead of its music as heard (a
# measurement, reported as figures): the desktop program or the web page plays on a virtual
# X display with its sound going to a PulseAudio null sink, one ffmpeg records the screen and
# the sink together, and tools/sync/sync_offsets.py matches the recording against the headless
# runner's film of the same run.
#
#   scripts/measure-sync.sh [desktop|page] [--seconds S] [--stall S] [--stall-at T]
#                           [--busy N|all] [--cpus LIST] [--cpu-slowdown N] [--step S]
#                           [--at SECONDS] [--across SECONDS] [--check] [--keep DIR]
#
#   desktop           build/bin/velkaroshin, full screen (the default)
#   page              build-web/site in Debian's chromium, Play clicked through playwright-core
#   --seconds S       length of the run (default 100)
#   --stall S         desktop: stops the program (SIGSTOP) for S seconds, then lets it go on
#   --stall-at T      when the stall begins, s into the run (default 30, or a third of a run
#                     shorter than 45 s)
#   --busy N|all      N busy loops (all: one per core the run may use) during the run
#   --cpus LIST       runs the program (or the browser) and the busy loops on these cores only
#                     (taskset's list, e.g. 4-7), to keep a shared machine's other work out
#   --cpu-slowdown N  page: the page's CPU slowed N times (DevTools' CPU throttling)
#   --step S          seconds between checkpoints (default 2)
#   --at SECONDS      the run starts at that moment (velkaroshin --at, the page's #t=), so
#                     that it is measured where every frame moves (the spinning objects)
#   --across SECONDS  also the step of the offsets across that moment of the film (the second
#                     module's start: 208.117): the median of the checkpoints after it less
#                     the median of those before; --check holds it within 10 ms
#   --check           exit code 1 when the figures break the bounds (sync_offsets.py says which)
#   --keep DIR        keeps the recording, the run's record and the checkpoints in DIR
#
# The film (velkaroshin-capture --video, decoded to 80 x 60 grey frames and 8 kHz sound) is
# the run of seed 1, which the program (--seed 1) and the page (?seed=1) then play; it is
# made once per build into build/sync-ref/, under a key of the runner's and its libraries'
# bytes. The summary is the line starting "sync:".
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
BUILD=${VELK_BUILD_DIR:-$ROOT/build}
started=$SECONDS
PY=/usr/bin/python3   # Debian's, with python3-numpy

mode=desktop
run_seconds=100
stall=0
stall_at=""
busy=0
cpus=""
slowdown=1
step=2
check=""
keep=""
at=0
across=""
usage() { sed -n '/^#   scripts/,/^# The film/p' "$0" | sed '$d; s/^# \{0,1\}//' >&2; exit 2; }
while [ $# -gt 0 ]; do
  case "$1" in
    desktop|page) mode=$1 ;;
    --seconds) run_seconds=${2:?}; shift ;;
    --stall) stall=${2:?}; shift ;;
    --stall-at) stall_at=${2:?}; shift ;;
    --busy) busy=${2:?}; shift ;;
    --cpus) cpus=${2:?}; shift ;;
    --cpu-slowdown) slowdown=${2:?}; shift ;;
    --step) step=${2:?}; shift ;;
    --check) check=--check ;;
    --at) at=${2:?}; shift ;;
    --across) across=${2:?}; shift ;;
    --keep) keep=${2:?}; shift ;;
    -h|--help) usage ;;
    *) echo "measure-sync: unknown option $1" >&2; usage ;;
  esac
  shift
done
if [ "$mode" = page ] && [ "$stall" != 0 ]; then echo "measure-sync: --stall is for the desktop" >&2; exit 2; fi
if [ "$mode" = desktop ] && [ "$slowdown" != 1 ]; then echo "measure-sync: --cpu-slowdown is for the page" >&2; exit 2; fi
case "$at" in ''|*[!0-9.]*) echo "measure-sync: --at takes seconds" >&2; exit 2 ;; esac
case "$across" in *[!0-9.]*) echo "measure-sync: --across takes seconds" >&2; exit 2 ;; esac
if [ -z "$stall_at" ]; then
  stall_at=$("$PY" -c "print(30.0 if $run_seconds >= 45 else $run_seconds / 3)")
fi
say() { echo "measure-sync: $*"; }

# --- what the machine needs ---------------------------------------------------------------
sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
packages=(xvfb x11-xserver-utils xdotool pulseaudio pulseaudio-utils sox ffmpeg python3-numpy)
if [ "$mode" = page ]; then packages+=(chromium); fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ "$mode" = page ] && ! command -v npm >/dev/null; then missing+=(npm); fi
if [ ${#missing[@]} -gt 0 ]; then
  say "installing ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

if [ ! -x "$BUILD/bin/velkaroshin" ] || [ ! -x "$BUILD/bin/velkaroshin-capture" ]; then
  say "building into $BUILD"
  cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=Release -DVELK_BUILD_TESTS=OFF -DVELK_BUILD_BENCH=OFF >/dev/null
  cmake --build "$BUILD" -j"${VELK_JOBS:-2}" --target velkaroshin velkaroshin-capture >/dev/null
fi
if [ "$mode" = page ]; then
  if [ ! -f build-web/site/index.html ]; then
    say "building the page"
    VELK_HOST_TOOLS=$BUILD/bin scripts/build-web.sh >/dev/null
  fi
  [ -d tests/web/node_modules/playwright-core ] ||
    (cd tests/web && PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --no-audit --no-fund --silent)
fi

# --- the film of the run, once per build ---------------------------------------------------
key=$(cat "$BUILD/bin/velkaroshin-capture" "$BUILD/bin/libqelto.so" "$BUILD/bin/libmodplay.so" \
          "$BUILD/bin/fandiro.mod" "$BUILD/bin/kolmarine8.xm" | sha256sum | cut -c1-16)
REF=$BUILD/sync-ref/$key
if [ ! -f "$REF/ref.s16" ]; then
  say "filming the run (velkaroshin-capture --video) into $REF"
  rm -rf "$BUILD/sync-ref" && mkdir -p "$REF"
  SDL_AUDIODRIVER=dummy "$BUILD/bin/velkaroshin-capture" --seed 1 --video "$REF/ref.mp4" >/dev/null 2>&1
  ffmpeg -v error -nostdin -i "$REF/ref.mp4" -map 0:v -vf "scale=80:60:flags=area,format=gray" \
    -f rawvideo -y "$REF/ref.gray" -map 0:a -ac 1 -ar 8000 -f s16le -y "$REF/ref.part"
  mv "$REF/ref.part" "$REF/ref.s16"
  rm -f "$REF/ref.mp4"
fi

# --- the display, the sound server, the recording ------------------------------------------
WORK=$(mktemp -d /tmp/velk-sync.XXXXXX)
pids=()           # ended on exit, last started first
groups=()         # process groups ended on exit (the browser)
# shellcheck disable=SC2317  # run by the trap
cleanup() {
  local i
  for ((i = ${#groups[@]} - 1; i >= 0; i--)); do kill -- "-${groups[i]}" 2>/dev/null || true; done
  # The browser's processes write into its profile as they end: gone before it is removed.
  for ((i = ${#groups[@]} - 1; i >= 0; i--)); do
    for _ in $(seq 50); do kill -0 -- "-${groups[i]}" 2>/dev/null || break; sleep 0.1; done
  done
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null || true; done
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do wait "${pids[i]}" 2>/dev/null || true; done
  if [ -n "$keep" ] && [ -d "$WORK" ]; then
    mkdir -p "$keep"
    cp -r "$WORK"/rec.mkv "$WORK"/meta "$WORK"/*.log "$WORK"/checkpoints.jsonl "$keep"/ 2>/dev/null || true
  fi
  rm -rf "$WORK" || true
}
trap cleanup EXIT
trap 'exit 130' INT TERM

display=""
for n in $(seq 91 140); do
  if [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; then continue; fi
  Xvfb ":$n" -screen 0 1280x960x24 -nolisten tcp >"$WORK/xvfb.log" 2>&1 &
  xvfb=$!
  for _ in $(seq 50); do
    if DISPLAY=":$n" xsetroot -solid black 2>/dev/null; then display=":$n"; break; fi
    if ! kill -0 $xvfb 2>/dev/null; then break; fi
    sleep 0.1
  done
  if [ -n "$display" ]; then pids+=("$xvfb"); break; fi
  kill $xvfb 2>/dev/null || true
  wait $xvfb 2>/dev/null || true
done
if [ -z "$display" ]; then echo "measure-sync: no X display could be started" >&2; exit 1; fi
export DISPLAY=$display

SINK=velksync
mkdir -p "$WORK/pulse"
HOME=$WORK/pulse XDG_RUNTIME_DIR=$WORK/pulse pulseaudio -n --daemonize=no --exit-idle-time=-1 \
  --load="module-native-protocol-unix socket=$WORK/pulse/pulse.sock auth-anonymous=1" \
  --load="module-null-sink sink_name=$SINK rate=50000" >"$WORK/pulse.log" 2>&1 &
pids+=("$!")
export PULSE_SERVER=unix:$WORK/pulse/pulse.sock
for _ in $(seq 100); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done
pactl info >/dev/null || { echo "measure-sync: PulseAudio did not start" >&2; tail "$WORK/pulse.log" >&2; exit 1; }

sox -n -r 48000 -c 2 -b 16 "$WORK/tone.wav" synth 0.2 sine 1000 vol 0.5

# The screen is grabbed 55 times a second, not 60: the grabs then fall at every phase of the
# program's frames, and where the spans of the frames they show overlap places the picture to
# about a millisecond. Grabbed at 60, the grabs keep one phase and the picture is known to a
# frame only.
GRAB_FPS=55
# Each input gets its own -t (with -copyts an output -t would end the file at once); the
# recording is ended by SIGINT once the run is over, -t only bounds it.
limit=$("$PY" -c "print(int($run_seconds + $stall + 60))")
ffmpeg -nostdin -loglevel error -copyts \
  -thread_queue_size 1024 -t "$limit" -f x11grab -framerate "$GRAB_FPS" -video_size 1280x960 -i "$DISPLAY" \
  -thread_queue_size 1024 -t "$limit" -sample_rate 50000 -fragment_size 2000 -f pulse -i "$SINK.monitor" \
  -c:v libx264 -preset ultrafast -crf 12 -c:a pcm_s16le -progress "$WORK/progress" \
  "$WORK/rec.mkv" >"$WORK/ffmpeg.log" 2>&1 &
recorder=$!
pids+=("$recorder")
# The sound input's first second or so is unsettled (its stamps and its samples disagree while
# it starts): the calibration waits until 3 s are recorded.
recorded=0
for _ in $(seq 300); do
  kill -0 $recorder 2>/dev/null || break
  recorded=$( (sed -n 's/^out_time_us=\([0-9]*\)$/\1/p' "$WORK/progress" 2>/dev/null || true) | tail -1)
  [ "${recorded:-0}" -ge 3000000 ] && break
  sleep 0.1
done
if [ "${recorded:-0}" -lt 3000000 ]; then
  echo "measure-sync: the recording did not start" >&2; cat "$WORK/ffmpeg.log" >&2; exit 1
fi

# The recording's own bias: a white screen and a tone started together, six times, at
# spacings that differ (the bias may be longer than a spacing). Each flash is placed to half
# a grab; six of them, at phases that differ, to a few milliseconds.
for pause in 0.25 0.65 0.25 0.41 0.33 0.57; do
  xsetroot -solid white &
  flash=$!
  paplay --latency-msec=10 "$WORK/tone.wav" &
  tone=$!
  wait $flash
  sleep 0.25
  xsetroot -solid black
  wait $tone
  sleep "$pause"
done
sleep 1
now() { date +%s.%N; }
meta=$WORK/meta
calibrated=$(now)
loops=()
start_busy() {
  local n=$busy i
  if [ "$n" = all ]; then
    if [ -n "$cpus" ]; then n=$(taskset -c "$cpus" nproc); else n=$(nproc); fi
  fi
  for ((i = 0; i < n; i++)); do
    if [ -n "$cpus" ]; then taskset -c "$cpus" sh -c 'while :; do :; done' &
    else sh -c 'while :; do :; done' & fi
    loops+=("$!")
    pids+=("$!")
  done
  if [ "$n" -gt 0 ]; then say "$n busy loops${cpus:+ on cores $cpus}"; fi
}
stop_busy() {
  local p
  for p in "${loops[@]}"; do kill "$p" 2>/dev/null || true; wait "$p" 2>/dev/null || true; done
  loops=()
}
pin=()
if [ -n "$cpus" ]; then pin=(taskset -c "$cpus"); fi

# --- the run --------------------------------------------------------------------------------
echo "at $at" >"$meta"
if [ "$mode" = desktop ]; then
  start_busy
  echo "calibrated $calibrated" >>"$meta"
  echo "start $(now)" >>"$meta"
  SDL_AUDIODRIVER=pulseaudio "${pin[@]}" "$BUILD/bin/velkaroshin" --at "$at" --seed 1 --stats >"$WORK/demo.log" 2>&1 &
  demo=$!
  pids+=("$demo")
  if [ "$stall" != 0 ]; then
    sleep "$stall_at"
    echo "stop $(now)" >>"$meta"
    kill -STOP $demo
    sleep "$stall"
    kill -CONT $demo
    echo "cont $(now)" >>"$meta"
    sleep "$("$PY" -c "print(max(0.0, $run_seconds - $stall_at))")"
  else
    sleep "$run_seconds"
  fi
  echo "end $(now)" >>"$meta"
  kill -0 $demo 2>/dev/null || { echo "measure-sync: the demo ended by itself:" >&2; cat "$WORK/demo.log" >&2; exit 1; }
  xdotool key Escape || true
  for _ in $(seq 30); do kill -0 $demo 2>/dev/null || break; sleep 0.1; done
  kill $demo 2>/dev/null || true
  wait $demo 2>/dev/null || true
  stop_busy
  # The program's own account of its frames (--stats): presented, dropped, the present's time.
  sed 's/^/measure-sync: the program: /' "$WORK/demo.log"
else
  port=$("$PY" -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
  "$PY" -m http.server "$port" --bind 127.0.0.1 --directory build-web/site >"$WORK/server.log" 2>&1 &
  pids+=("$!")
  for _ in $(seq 50); do
    "$PY" -c "import urllib.request; urllib.request.urlopen('http://127.0.0.1:$port/')" 2>/dev/null && break
    sleep 0.1
  done
  # Debian's full chromium (its headless shell plays no sound), full screen on the display;
  # the launcher script on PATH is left out, the browser itself started in a group of its own.
  browser=/usr/lib/chromium/chromium
  [ -x "$browser" ] || browser=$(command -v chromium)
  setsid "${pin[@]}" "$browser" --no-sandbox --user-data-dir="$WORK/chromium" --no-first-run \
    --no-default-browser-check --password-store=basic --disable-background-networking \
    --disable-component-update --disable-sync --disable-features=Translate,MediaRouter \
    --remote-debugging-address=127.0.0.1 --remote-debugging-port=0 \
    --autoplay-policy=no-user-gesture-required --kiosk --window-position=0,0 --window-size=1280,960 \
    about:blank >"$WORK/chromium.log" 2>&1 &
  groups+=("$!")
  for _ in $(seq 200); do [ -s "$WORK/chromium/DevToolsActivePort" ] && break; sleep 0.1; done
  cdp_port=$(head -1 "$WORK/chromium/DevToolsActivePort" 2>/dev/null || true)
  [ -n "$cdp_port" ] || { echo "measure-sync: chromium did not start" >&2; tail "$WORK/chromium.log" >&2; exit 1; }
  start_busy
  status=0
  node tests/web/sync-page.mjs "http://127.0.0.1:$cdp_port" "http://127.0.0.1:$port/?seed=1#t=$at" "$run_seconds" "$slowdown" \
    >"$WORK/page.log" 2>&1 || status=$?
  echo "end $(now)" >"$meta.end"
  stop_busy
  cat "$WORK/page.log"
  [ "$status" = 0 ] || { echo "measure-sync: the page run failed" >&2; exit 1; }
  clicked=$(sed -n 's/^sync-page: clicked //p' "$WORK/page.log")
  echo "calibrated $calibrated" >>"$meta"
  "$PY" -c "print('start %.3f' % ($clicked / 1000))" >>"$meta"
  origin=$(sed -n 's/^sync-page: origin \([0-9.]*\).*/\1/p' "$WORK/page.log")
  if [ -n "$origin" ]; then "$PY" -c "print('origin %.4f' % ($origin / 1000))" >>"$meta"; fi
  cat "$meta.end" >>"$meta"
fi
sleep 1
kill -INT $recorder
wait $recorder || true
say "recorded $((SECONDS - started)) s in; analysing"

label="$mode"
[ "$stall" != 0 ] && label+=" stall=${stall}s"
[ "$busy" != 0 ] && label+=" busy=$busy"
[ "$slowdown" != 1 ] && label+=" cpu-slowdown=${slowdown}x"
result=0
"$PY" tools/sync/sync_offsets.py --ref "$REF" --rec "$WORK/rec.mkv" --meta "$meta" --step "$step" \
  --label "$label" --log "$WORK/checkpoints.jsonl" $check || result=$?
# The step across a moment: checkpoints whose picture lies within half a second of it are
# left out (a checkpoint spans half a second of frames).
if [ -n "$across" ]; then
  "$PY" - "$WORK/checkpoints.jsonl" "$across" "$label" "$check" <<'PYEOF' || result=1
import json, statistics, sys
log, moment, label, check = sys.argv[1], float(sys.argv[2]), sys.argv[3], sys.argv[4]
rows = [json.loads(line) for line in open(log)]
rows = [r for r in rows if "offset_ms" in r]
before = [r["offset_ms"] for r in rows if r["picture"] < moment - 0.5]
after = [r["offset_ms"] for r in rows if r["picture"] > moment + 0.5]
if not before or not after:
    print("sync: %s across %.3f s: no checkpoints %s it" % (label, moment, "before" if not before else "after"))
    sys.exit(1 if check else 0)
b, a = statistics.median(before), statistics.median(after)
step = a - b
print("sync: %s across %.3f s: before %+.1f ms (%d), after %+.1f ms (%d), step %+.1f ms"
      % (label, moment, b, len(before), a, len(after), step))
if check and abs(step) > 10.0:
    print("sync: %s out of bounds: a step of %+.1f ms across %.3f s (bound 10 ms)" % (label, step, moment))
    sys.exit(1)
PYEOF
fi
say "took $((SECONDS - started)) s"
exit $result
