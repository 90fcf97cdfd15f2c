#!/usr/bin/env bash
# CI stage: builds the Windows zip (scripts/build-windows.sh) and runs its tests through
# CTest under Wine, headless, in a Wine prefix kept beside the dependency cache.
set -euo pipefail
cd "$(dirname "$0")/.."
# The Linux build's art and module makers (scripts/run-tests.sh made them) serve this build too.
if [ -f build/CMakeCache.txt ] && cmake --build build -j2 --target velk_artmaker velk-modmaker >/dev/null; then
  export VELK_HOST_TOOLS=$PWD/build/bin
fi
scripts/build-windows.sh
source scripts/wine-env.sh
unset DISPLAY WAYLAND_DISPLAY
"$WINESERVER" -p 60 2>/dev/null || true   # one server for the run, gone a minute after its last use
started=$SECONDS
status=0
ctest --preset windows -j2 || status=$?
"$WINESERVER" -k || true     # this prefix's server only
echo "ci-windows: tests under Wine took $((SECONDS - started)) s"
exit $status
