#!/usr/bin/env bash
# Builds the libFuzzer targets with clang into build-fuzz/ and runs the picture loader's
# target over its seeds for a minute (or the seconds given): scripts/run-fuzz.sh [SECONDS].
# Exits non-zero when the target finds a crash, a sanitizer report or a failed check.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
scripts/install-deps.sh
# clang and its runtime (libFuzzer, the sanitizers) come from Debian 12's clang-14.
missing=()
for p in clang-14 libclang-rt-14-dev; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -ne 0 ]; then
  sudo=""
  if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

build=build-fuzz
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang-14 \
  -DCMAKE_CXX_COMPILER=clang++-14 -DVELK_BUILD_FUZZ=ON -DVELK_BUILD_TESTS=OFF -DVELK_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target fuzz_bmp_loader fuzz_bmp_seeds

seeds="$build/fuzz-seeds"
corpus="$build/fuzz-corpus"
rm -rf "$seeds" && mkdir -p "$seeds" "$corpus"
"$build/bin/fuzz_bmp_seeds" "$seeds"
# New inputs go to the corpus folder; the seeds stay as they are.
"$build/bin/fuzz_bmp_loader" -max_total_time="$seconds" -print_final_stats=1 "$corpus" "$seeds"
