#!/usr/bin/env bash
# CI stage: the sync as heard, measured from outside (scripts/measure-sync.sh) with its bounds
# held (--check): the desktop idle, stopped for 3 s, with a busy loop on every core; the page
# at full speed and with its CPU 4 times slower; both across the second module's start,
# where the pictures must not step against the music (--across). The idle run lasts 120 s,
# long enough for its drift to be held (sync_offsets.py holds it in runs whose checkpoints
# span 75 s); the others 30 to 45 s, too short for that, and they only print it. The stage
# takes about 10 minutes on a 2-core machine. Every run goes on after a failure; the exit code says whether any case
# broke its bounds (twice in a row, below). The lines starting "sync:" are the figures. On a
# machine shared with other work, VELK_SYNC_CPUS=LIST keeps the program, the browser and the
# busy loops on those cores (measure-sync.sh --cpus).
set -euo pipefail
cd "$(dirname "$0")/.."
started=$SECONDS
status=0
pin=()
if [ -n "${VELK_SYNC_CPUS:-}" ]; then pin=(--cpus "$VELK_SYNC_CPUS"); fi
# A run that breaks a bound is measured once more, and the case fails only when that one
# breaks one too: each recording's calibration is good to about 5 ms and differs from run
# to run, which may put one run's median past its bound by itself.
measure() {
  local name=$1
  shift
  echo "ci-sync: $name"
  scripts/measure-sync.sh "$@" "${pin[@]}" --check && return 0
  echo "ci-sync: $name: out of bounds; measured once more"
  if ! scripts/measure-sync.sh "$@" "${pin[@]}" --check; then
    echo "ci-sync: $name: out of bounds again"
    status=1
  fi
}
# The desktop runs start at the spinning objects (--at 50): every frame there moves and
# tells where the pictures are, and a stall lands among them. The page's runs start where a
# visit starts, at the beginning.
measure "desktop, idle" desktop --seconds 120 --at 50
measure "desktop, stopped 3 s" desktop --seconds 45 --stall 3 --stall-at 25 --at 50
measure "desktop, a busy loop on every core" desktop --seconds 40 --busy all --at 50
measure "page, full speed" page --seconds 40
measure "page, CPU 4x slower" page --seconds 40 --cpu-slowdown 4
# The second module starts on its slot, 208.117 s in (slot 12,487), after the fade's black
# frames: the runs start 13 s before it, with a checkpoint a second.
measure "desktop, across the second module's start" desktop --seconds 30 --at 195 --step 1 --across 208.117
measure "page, across the second module's start" page --seconds 30 --at 195 --step 1 --across 208.117
echo "ci-sync: took $((SECONDS - started)) s"
exit $status
