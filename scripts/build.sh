#!/usr/bin/env bash
# Configures and builds the demo, its tools, tests and benchmarks into build/ (the linux
# preset of CMakePresets.json); more -D options may follow: scripts/build.sh [-DNAME=VALUE...].
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset linux "$@" >/dev/null
cmake --build --preset linux -j"${VELK_JOBS:-$(nproc)}"
