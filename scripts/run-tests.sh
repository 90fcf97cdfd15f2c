#!/usr/bin/env bash
# Installs what is missing, builds everything and runs the tests.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh -DVELK_BUILD_TESTS=ON -DVELK_BUILD_BENCH=ON   # run-demo.sh may have turned them off
cd build
ctest --output-on-failure -j"$(nproc)"
