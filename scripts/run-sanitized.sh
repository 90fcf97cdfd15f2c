#!/usr/bin/env bash
# Builds everything with AddressSanitizer (leak checking on) and UndefinedBehaviorSanitizer
# into build-sanitized/ (the sanitized preset), runs every test and one whole headless run
# of the demo, and reports the findings; the fuzz target (scripts/run-fuzz.sh, clang) runs
# over its seeds for a minute meanwhile. Exits non-zero on any finding.
set -euo pipefail
cd "$(dirname "$0")/.."
root="$(pwd)"
scripts/install-deps.sh

build="build-sanitized"
jobs=${VELK_JOBS:-$(nproc)}
cmake --preset sanitized >/dev/null
cmake --build --preset sanitized -j"$jobs"

# The fuzz target (its own build, with its own sanitizer settings) runs beside the tests: its
# minute takes one core, which the tests leave free much of the time.
fuzz_log="$root/$build/fuzz.log"
scripts/run-fuzz.sh 60 >"$fuzz_log" 2>&1 &
fuzz=$!
trap 'kill $fuzz 2>/dev/null || true' EXIT

# Every process started from here (tests, their child runs, the headless runner) reports
# into its own log file; a finding also makes the process fail.
logs="$root/$build/sanitizer-logs"
rm -rf "$logs" && mkdir -p "$logs"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:log_path=$logs/asan"
export LSAN_OPTIONS="suppressions=$root/scripts/sanitizer-suppressions.txt:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:log_path=$logs/ubsan"

status=0
ctest --preset sanitized -j"$jobs" || status=1

# One whole headless run, from the first frame to the end of the closing scroll.
run="$(mktemp -d)"
(cd "$run" && "$root/$build/bin/velkaroshin-capture" --trace trace.jsonl) || status=1
tail -n 1 "$run/trace.jsonl"
rm -rf "$run"

findings=$(cat "$logs"/* 2>/dev/null | grep -cE "ERROR: (Address|Leak)Sanitizer|runtime error:" || true)
if [ "$findings" -ne 0 ]; then
  cat "$logs"/*
  status=1
fi
echo "sanitizer findings: $findings"
fuzz_status=0
wait $fuzz || fuzz_status=$?
cat "$fuzz_log"
if [ $fuzz_status -ne 0 ]; then
  echo "run-sanitized: the fuzz run failed (exit code $fuzz_status)"
  status=1
fi
exit $status
