#!/usr/bin/env bash
# CI stage: the sync as heard, measured from outside (scripts/measure-sync.sh) with its bounds
# held (--check): the desktop idle, stopped for 3 s, with a busy loop on every core; the page
# at full speed and with its CPU 4 times slower. Each run is short, so that the stage takes
# about 6 minutes on a 2-core machine; every run goes on after a failure, the exit code says
# whether any broke its bounds. The lines starting "sync:" are the figures. On a machine shared
# with other work, VELK_SYNC_CPUS=LIST keeps the program, the browser and the busy loops on
# those cores (measure-sync.sh --cpus).
set -euo pipefail
cd "$(dirname "$0")/.."
started=$SECONDS
status=0
pin=()
if [ -n "${VELK_SYNC_CPUS:-}" ]; then pin=(--cpus "$VELK_SYNC_CPUS"); fi
measure() {
  local name=$1
  shift
  echo "ci-sync: $name"
  if ! scripts/measure-sync.sh "$@" "${pin[@]}" --check; then
    echo "ci-sync: $name: out of bounds"
    status=1
  fi
}
# Every run starts at the spinning objects (--at 50, the page's #t=50): every frame there
# moves and tells where the pictures are, where the opening's logo, curtain and held pictures
# give few checkpoints, and its particles' frames differ too little to place them well. The
# run still starts there as a whole run starts: its sound device, its clock, its first frame.
measure "desktop, idle" desktop --seconds 40 --at 50
measure "desktop, stopped 3 s" desktop --seconds 45 --stall 3 --stall-at 25 --at 50
measure "desktop, a busy loop on every core" desktop --seconds 40 --busy all --at 50
measure "page, full speed" page --seconds 40 --at 50
measure "page, CPU 4x slower" page --seconds 40 --cpu-slowdown 4 --at 50
echo "ci-sync: took $((SECONDS - started)) s"
exit $status
