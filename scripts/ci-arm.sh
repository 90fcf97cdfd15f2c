#!/usr/bin/env bash
# CI stage: the Raspberry Pi's packages, cross-built and proven under emulation. For arm64
# and armhf: the package made (scripts/make-deb.sh --arch), its architecture and
# dependencies shown, lintian and the software centres' validators clean; installed with
# apt beside this machine's packages (multiarch: its dependencies resolve against the
# target's libraries, as on a Pi), nothing of an x86 CPU check in its binaries; the
# installed headless runner run under qemu-user for the whole demo, its trace and a set of
# frames (each step's first and every 97th) held to this machine's build byte for byte;
# bad input (an unknown option, a missing module, a library folder missing or unreadable)
# answered with the x86-64 build's very words and exit codes; the package removed, nothing
# of it left. Then arm64's test suite under qemu-aarch64 (ctest, the arm64 preset), less
# the tests named below with their reasons.
#
# The test suite runs for arm64 alone: armhf's would take as long again, its code is the
# same C++ through the same compiler, and what differs on 32-bit ARM (long and pointers of
# 32 bits, 32-bit time_t, the EABI's alignment, the float unit) shows where the demo is
# run: armhf's whole run and frames are checked above. `ctest --preset armhf` runs it by
# hand (it passes under qemu-arm as arm64's does under qemu-aarch64).
#
# The x86-64 side is the Linux build in build/ (scripts/run-tests.sh, CI's first stage);
# its makers and option-document writer serve both cross builds. The stage's slow parts run
# side by side: each emulated run takes one core while the next build takes the rest.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh
ROOT=$PWD
export DEBIAN_FRONTEND=noninteractive
started=$SECONDS
JOBS=${VELK_JOBS:-$(nproc)}
export VELK_JOBS=$JOBS
WORK=$(mktemp -d /tmp/velk-arm.XXXXXX)
chmod 755 "$WORK"
trap 'chmod -R u+rwx "$WORK" 2>/dev/null; rm -rf "$WORK"' EXIT
# The tests left out of the suite here, each as "CTest name|why", named in the output. None
# fails under the emulator (`ctest --preset arm64` runs them all): these run the whole demo,
# or most of it, in a child, 30 to 55 s each under qemu-aarch64, two thirds of the suite's
# time, and the installed runner's whole run above holds the same sequence's trace and
# frames to x86-64's.
whole_run="runs the whole demo in a child (30 to 55 s under qemu); its sequence is the installed run's above"
left_out=(
  "Runner.EscapeAroundTheFadeIsSeenOnlyWhenATestSawItDown|$whole_run"
  "Runner.StepLengthsAddUpToTheWholeRun|$whole_run"
  "Runner.BothModulesFadeOutThenHandOver|$whole_run"
  "Runner.FirstModuleMissingSecondPlaysAtFullVolume|$whole_run"
  "Runner.BothModulesMissingRunsTheWholeSequenceInSilence|$whole_run"
  "Seek.MomentsLookAndSoundAsInAWholeRun|$whole_run"
)

declare -A QEMU=([arm64]=qemu-aarch64 [armhf]=qemu-arm)
PROGRAM_DIR=/usr/lib/games/velkaroshin   # the package's program folder
failures=0
fail() { echo "ci-arm: $*"; failures=$((failures + 1)); }
elapsed() { echo "$((SECONDS - started)) s"; }

install_packages qemu-user lintian util-linux >/dev/null
if [ ! -f build/CMakeCache.txt ]; then scripts/install-deps.sh; scripts/build.sh; fi
cmake --build build -j"$JOBS" --target velkaroshin velkaroshin-capture qelto modplay velk_modules \
  velk_artmaker velk-modmaker velk-optiondoc >/dev/null
export VELK_HOST_TOOLS=$ROOT/build/bin

# --- the x86-64 run, and the frames to hold the ARM runs to ---------------------------------
mkdir -p "$WORK/x86-64"
build/bin/velkaroshin-capture --trace "$WORK/x86-64/trace.jsonl" >/dev/null 2>&1
# Each step's first frame and every 97th, from the trace's "frame" fields.
FRAMES=$(awk '{ if (match($0, /"frame":[0-9]+/)) { f = substr($0, RSTART + 8, RLENGTH - 8) + 0
                  if ($0 ~ /"ev":"step"/) print f; last = f } }
              END { for (i = 0; i < last; i += 97) print i }' "$WORK/x86-64/trace.jsonl" | sort -nu | paste -sd,)
build/bin/velkaroshin-capture --trace "$WORK/x86-64/trace.jsonl" --out "$WORK/x86-64/frames" \
  --frames "$FRAMES" >/dev/null 2>&1
echo "ci-arm: the x86-64 run: $(wc -l <"$WORK/x86-64/trace.jsonl") trace lines, $(find "$WORK/x86-64/frames" -name "*.png" | wc -l) frames saved ($(elapsed))"

# --- bad input ------------------------------------------------------------------------------
# What a command says and how it ends, in one text: its exit code, its output (both
# streams), and the trace it wrote (if any) in the working folder.
outcome() {  # trace command...
  local trace=$1 code=0 out
  shift
  rm -f "$trace"
  out=$("$@" 2>&1) || code=$?
  printf 'exit code %s\n%s\n' "$code" "$out"
  if [ -f "$trace" ]; then cat "$trace"; fi
}
# As an unprivileged user where this runs as root (root reads a folder of mode 000).
unprivileged() {
  if [ "$(id -u)" -eq 0 ]; then setpriv --reuid=nobody --regid=nogroup --clear-groups "$@"; else "$@"; fi
}
# The outcomes of the bad inputs for one build, each into WORK/SIDE/bad-CASE: BIN is the
# folder of its two commands, LIBS its program folder (libraries and modules), and the
# emulator's command line, if any, follows. Every case runs in the same folders for every
# build, from a working folder anyone may write in.
bad_input() {  # side bin libs [emulator...]
  local side=$WORK/$1 bin=$2 libs=$3 case=$WORK/case
  shift 3
  rm -rf "$case" && mkdir -p "$case/out" && chmod 777 "$case/out"
  cd "$case/out"
  outcome t "$@" "$bin/velkaroshin-capture" --frames-per-second 60 >"$side/bad-option"
  outcome t "$@" "$bin/velkaroshin" --bogus >"$side/bad-option-of-the-demo"
  # The modules' folder without fandiro.mod: its message box, then the second module.
  mkdir "$case/no-module"
  cp "$libs"/libqelto.so "$libs"/libmodplay.so "$libs"/kolmarine8.xm "$case/no-module/"
  outcome t "$@" "$bin/velkaroshin-capture" --lib-dir "$case/no-module" --max-frames 120 --trace t \
    >"$side/bad-missing-module"
  outcome t "$@" "$bin/velkaroshin-capture" --lib-dir "$case/missing" --max-frames 10 --trace t \
    >"$side/bad-missing-library-folder"
  mkdir "$case/unreadable"
  cp "$libs"/libqelto.so "$libs"/libmodplay.so "$libs"/fandiro.mod "$libs"/kolmarine8.xm "$case/unreadable/"
  chmod 000 "$case/unreadable"
  outcome t unprivileged "$@" "$bin/velkaroshin-capture" --lib-dir "$case/unreadable" --max-frames 10 \
    --trace t >"$side/bad-unreadable-library-folder"
  chmod 755 "$case/unreadable"
  cd "$ROOT"
}
# The x86-64 build's commands, copied where the unprivileged user may run them.
mkdir -p "$WORK/x86-64/bin"
cp build/bin/velkaroshin build/bin/velkaroshin-capture "$WORK/x86-64/bin/"
bad_input x86-64 "$WORK/x86-64/bin" "$ROOT/build/bin"

# --- each architecture: the package, its checks, its run -------------------------------------
# Makes the package of ARCH (its log in the work folder), shows and checks it.
make_package() {  # arch
  local deb
  scripts/make-deb.sh --arch "$1" >"$WORK/make-deb-$1.log" 2>&1 ||
    { tail -30 "$WORK/make-deb-$1.log"; echo "ci-arm: make-deb.sh --arch $1 failed"; exit 1; }
  deb=$(ls build-"$1"/velkaroshin_*_"$1".deb)
  echo "ci-arm: $deb made ($(elapsed))"
  dpkg-deb -f "$deb" Architecture Depends | sed 's/^/  /'
  [ "$(dpkg-deb -f "$deb" Architecture)" = "$1" ] || fail "$deb: not of the architecture $1"
  # No lintian errors; its warnings are shown.
  lintian --fail-on error "$deb" >"$WORK/lintian-$1.log" 2>&1 || fail "$deb: lintian errors (below)"
  grep -v 'running with root privileges' "$WORK/lintian-$1.log" || echo "ci-arm: $(basename "$deb"): lintian says nothing"
  check_software_centre "$deb" || failures=$((failures + 1))
}

# The installed runner under the emulator, the whole demo: its trace and frames into
# WORK/ARCH (started in the background by the caller).
installed_run() {  # arch
  mkdir -p "$WORK/$1"
  (cd /tmp && "${QEMU[$1]}" -L / /usr/games/velkaroshin-capture --trace "$WORK/$1/trace.jsonl" \
     --out "$WORK/$1/frames" --frames "$FRAMES" >"$WORK/$1/run.log" 2>&1)
}

# The run of ARCH against the x86-64 one, and its bad input; prints the figures.
compare_run() {  # arch
  local arch=$1 frame same=0 differ=0 first="" name
  # The plain tier alone: nothing left of an x86 CPU check (__builtin_cpu_supports' symbols).
  if grep -qa -e __cpu_model -e __cpu_indicator_init "$PROGRAM_DIR"/velkaroshin "$PROGRAM_DIR"/velkaroshin-capture "$PROGRAM_DIR"/*.so; then
    fail "$arch: an x86 CPU check in $(grep -la -e __cpu_model -e __cpu_indicator_init "$PROGRAM_DIR"/* | xargs)"
  else
    echo "ci-arm: $arch: no x86 CPU check in its programs and libraries: the plain tier alone"
  fi
  if cmp -s "$WORK/x86-64/trace.jsonl" "$WORK/$arch/trace.jsonl"; then
    echo "ci-arm: $arch: the trace identical to x86-64's ($(wc -l <"$WORK/$arch/trace.jsonl") lines)"
  else
    fail "$arch: the trace differs from x86-64's:"
    diff "$WORK/x86-64/trace.jsonl" "$WORK/$arch/trace.jsonl" | head -10
  fi
  for frame in "$WORK"/x86-64/frames/*.png; do
    if cmp -s "$frame" "$WORK/$arch/frames/$(basename "$frame")"; then
      same=$((same + 1))
    else
      differ=$((differ + 1)); first=${first:-$(basename "$frame")}
    fi
  done
  echo "ci-arm: $arch: $same of $((same + differ)) frames byte for byte as x86-64's${first:+, the first that differs: $first}"
  [ "$differ" -eq 0 ] || fail "$arch: $differ frames differ from x86-64's"
  bad_input "$arch" /usr/games "$PROGRAM_DIR" "${QEMU[$arch]}" -L /
  for name in "$WORK"/x86-64/bad-*; do
    name=$(basename "$name")
    if cmp -s "$WORK/x86-64/$name" "$WORK/$arch/$name"; then
      echo "ci-arm: $arch: ${name#bad-}: as on x86-64 ($(head -1 "$WORK/$arch/$name"): $(sed -n 2p "$WORK/$arch/$name"))"
    else
      fail "$arch: ${name#bad-}: not as on x86-64:"
      diff "$WORK/x86-64/$name" "$WORK/$arch/$name" | head -10
    fi
  done
}

# Installs the package of ARCH with apt; its paths into WORK/ARCH.paths.
install_package() {  # arch
  $sudo apt-get install -y -qq "./$(ls build-"$1"/velkaroshin_*_"$1".deb)" >"$WORK/apt-$1.log" 2>&1 ||
    { cat "$WORK/apt-$1.log"; echo "ci-arm: apt could not install the $1 package"; exit 1; }
  echo "ci-arm: installed with apt: $(dpkg-query -W -f='${Package}:${Architecture} ${Version}' velkaroshin)"
  dpkg-query -L velkaroshin >"$WORK/$1.paths"
}

make_package arm64
install_package arm64
installed_run arm64 & run=$!
make_package armhf   # beside the emulated run
wait $run || fail "arm64: the installed runner failed: $(tail -3 "$WORK/arm64/run.log")"
echo "ci-arm: arm64: the whole run under qemu-aarch64 done ($(elapsed))"
compare_run arm64
remove_package_checked "$WORK/arm64.paths"

install_package armhf
installed_run armhf & run=$!
# arm64's tests, built beside the emulated run (the preset turns them on again).
install_packages libgtest-dev:arm64 libgmock-dev:arm64 >/dev/null
cmake --preset arm64 >/dev/null
cmake --build --preset arm64 -j"$JOBS" >"$WORK/tests-arm64.log" 2>&1 ||
  { tail -30 "$WORK/tests-arm64.log"; echo "ci-arm: arm64's tests did not build"; exit 1; }
wait $run || fail "armhf: the installed runner failed: $(tail -3 "$WORK/armhf/run.log")"
echo "ci-arm: armhf: the whole run under qemu-arm done ($(elapsed))"
compare_run armhf
remove_package_checked "$WORK/armhf.paths"

# --- arm64's test suite under qemu-aarch64 -----------------------------------------------------
exclude=""
for entry in "${left_out[@]}"; do
  echo "ci-arm: left out here: ${entry%%|*}: ${entry#*|}"
  exclude+="${exclude:+|}^${entry%%|*}\$"
done
if ctest --preset arm64 -j"$JOBS" ${exclude:+-E "$exclude"} >"$WORK/ctest-arm64.log" 2>&1; then
  echo "ci-arm: arm64 tests under qemu-aarch64: $(grep -E 'tests passed' "$WORK/ctest-arm64.log") ($(elapsed))"
else
  sed -n '/tests passed/,$p' "$WORK/ctest-arm64.log"
  grep -E '\*\*\*(Failed|Exception|Timeout)' "$WORK/ctest-arm64.log" | head -20
  fail "arm64 tests under qemu-aarch64 failed"
fi
# Those that skip themselves on this target (their reasons are GoogleTest's, in the log).
sed -n '/did not run:/,/^$/p' "$WORK/ctest-arm64.log" | sed -n 's/^[[:space:]]*[0-9]* - /ci-arm: skipped by itself: /p'

echo "ci-arm: done in $(elapsed)"
if [ $failures -ne 0 ]; then echo "ci-arm: $failures checks failed"; exit 1; fi
