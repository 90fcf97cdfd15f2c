#!/usr/bin/env bash
# Installs what is missing, builds the demo and starts it (Escape ends it).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh -DVELK_BUILD_TESTS=OFF -DVELK_BUILD_BENCH=OFF
exec build/bin/velkaroshin "$@"   # finds its libraries and modules in its own folder
