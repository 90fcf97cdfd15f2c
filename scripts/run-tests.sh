#!/usr/bin/env bash
# Installs what is missing, builds everything and runs the tests (the linux preset).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh   # the preset turns the tests and benchmarks on again, should run-demo.sh have turned them off
ctest --preset linux -j"${VELK_JOBS:-$(nproc)}"
