#!/usr/bin/env bash
# Installs what is missing, builds the demo and starts it (Escape ends it).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh -DVELK_BUILD_TESTS=OFF -DVELK_BUILD_BENCH=OFF
cd build/bin   # the modules lie here, beside the executable
exec ./velkaroshin
