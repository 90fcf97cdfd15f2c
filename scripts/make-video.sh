#!/usr/bin/env bash
# Installs what is missing, builds the demo and captures the whole of it, with its music,
# to a video file: scripts/make-video.sh [FILE] [more velkaroshin-capture options].
# FILE defaults to velkaroshin.mp4 in the current folder.
set -euo pipefail
here="$(pwd)"
file="${1:-velkaroshin.mp4}"
if [ $# -gt 0 ]; then shift; fi
case "$file" in
  /*) ;;
  *) file="$here/$file" ;;
esac
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh -DVELK_BUILD_TESTS=OFF -DVELK_BUILD_BENCH=OFF
cd build/bin   # the modules lie here, beside the runner
exec ./velkaroshin-capture --video "$file" "$@"
