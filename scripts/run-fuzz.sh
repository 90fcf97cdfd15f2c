#!/usr/bin/env bash
# Builds the libFuzzer targets with clang into build-fuzz/ (the fuzz preset) and runs the
# picture loader's target over its seeds for a minute (or the seconds given):
# scripts/run-fuzz.sh [SECONDS]. Exits non-zero when the target finds a crash, a sanitizer
# report or a failed check.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh
seconds="${1:-60}"
scripts/install-deps.sh
# clang and its runtime (libFuzzer, the sanitizers) come from Debian 12's clang-14.
install_packages clang-14 libclang-rt-14-dev

build="build-fuzz"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j"${VELK_JOBS:-$(nproc)}"

seeds="$build/fuzz-seeds"
corpus="$build/fuzz-corpus"
rm -rf "$seeds" && mkdir -p "$seeds" "$corpus"
"$build/bin/fuzz_bmp_seeds" "$seeds"
# New inputs go to the corpus folder; the seeds stay as they are.
"$build/bin/fuzz_bmp_loader" -max_total_time="$seconds" -print_final_stats=1 "$corpus" "$seeds"
