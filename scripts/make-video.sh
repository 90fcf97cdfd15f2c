#!/usr/bin/env bash
# Installs what is missing, builds the demo and captures the whole of it, with its music,
# to a video file: scripts/make-video.sh [FILE] [more velkaroshin-capture options].
# FILE defaults to velkaroshin.mp4 in the current folder.
set -euo pipefail
file="${1:-velkaroshin.mp4}"
if [ $# -gt 0 ]; then shift; fi
top="$(cd "$(dirname "$0")/.." && pwd)"
(cd "$top" && scripts/install-deps.sh && scripts/build.sh -DVELK_BUILD_TESTS=OFF -DVELK_BUILD_BENCH=OFF)
# Run from the caller's folder, so relative paths stay the caller's; the runner finds its
# libraries and modules in its own folder.
exec "$top/build/bin/velkaroshin-capture" --video "$file" "$@"
