#!/usr/bin/env bash
# Counts what a frame of the demo costs in instructions, scene by scene, for a build of any
# processor (a benchmark, reported as figures; under an emulator no time means anything):
# the headless runner runs under qemu-user with the instruction counter of
# tools/framecost/insn_count.c, once for each boundary of a window of frames (--at SCENE
# --max-frames F), and a window's cost is the difference of the counts at its two ends.
# Only the drawing thread is counted per frame; the others (SDL's sound thread, which mixes
# the music live on SDL's dummy output) are given per second of the run.
#
#   scripts/count-frame-cost.sh [--arch arm64|armhf|x86-64] [--build DIR] [--window N]
#                               [--scenes "NAME ..."] [--jobs N]
#
#   --arch ARCH   the build's processor (default arm64): qemu-aarch64, qemu-arm, qemu-x86_64
#   --build DIR   the build whose bin/ to run (default build-arm64, build-armhf, build)
#   --window N    frames in a window (default 60, a second)
#   --scenes LIST only these scenes (their moments' names, as --at takes them; default all)
#   --jobs N      runs at once (default 4)
#
# VELK_SIMD in the environment chooses the tier on x86-64 (plain for the reference). It
# prints one line a scene: its frames, the mean and the costliest window's instructions a
# frame (millions); then "frame cost:" with the costliest window over the run and
# "others:" with the other threads' instructions a second.
set -euo pipefail
cd "$(dirname "$0")/.."

arch=arm64
build=""
window=60
jobs=4
scenes=""
while [ $# -gt 0 ]; do
    case "$1" in
    --arch) arch="$2"; shift 2 ;;
    --build) build="$2"; shift 2 ;;
    --window) window="$2"; shift 2 ;;
    --scenes) scenes="$2"; shift 2 ;;
    --jobs) jobs="$2"; shift 2 ;;
    *) echo "count-frame-cost: unknown option $1" >&2; exit 2 ;;
    esac
done
case "$arch" in
arm64) emulator=(qemu-aarch64 -L /); build=${build:-build-arm64} ;;
armhf) emulator=(qemu-arm -L /); build=${build:-build-armhf} ;;
x86-64) emulator=(qemu-x86_64); build=${build:-build} ;;
*) echo "count-frame-cost: unknown processor $arch (arm64, armhf or x86-64)" >&2; exit 2 ;;
esac
capture="$PWD/$build/bin/velkaroshin-capture"
if [ ! -x "$capture" ]; then
    echo "count-frame-cost: $capture is missing: build the $build preset first" >&2
    exit 2
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cc -O2 -shared -fPIC -o "$work/insn_count.so" tools/framecost/insn_count.c

# The frame each step starts on, from a whole run's trace, beside the step's moment (the
# table's rows and the trace's steps come in the same order).
(cd "$work" && "${emulator[@]}" "$capture" --trace whole.jsonl >/dev/null 2>&1)
grep '"ev":"step"' "$work/whole.jsonl" | sed 's/.*"frame":\([0-9]*\).*/\1/' >"$work/frames"
grep '"ev":"end"' "$work/whole.jsonl" | sed 's/.*"frame":\([0-9]*\).*/\1/' >"$work/end"
grep -E '^\s+STEP\(' runner/sequence_steps.h | awk -F',' '{gsub(/[ "]/, "", $6); print $6}' \
    >"$work/moments"
if [ "$(wc -l <"$work/frames")" -ne "$(wc -l <"$work/moments")" ]; then
    echo "count-frame-cost: the trace's steps do not match runner/sequence_steps.h" >&2
    exit 1
fi
# Each scene from its first frame to the next scene's, the last to the run's end; the
# windows from its second frame on (the first is where the moment is reached).
paste -d' ' "$work/moments" "$work/frames" | awk '$1 != "nullptr"' >"$work/scenes"
awk -v end="$(cat "$work/end")" -v w="$window" '
    { name[NR] = $1; from[NR] = $2 }
    END {
        for (i = 1; i <= NR; ++i) {
            to = i < NR ? from[i + 1] : end
            for (f = from[i] + 1; f + w <= to; f += w) print name[i], f
            if (from[i] + 1 + w <= to) print name[i], f
        }
    }' "$work/scenes" | awk -v only=" $scenes " 'only == "  " || index(only, " " $1 " ")' \
    >"$work/runs"

# One run: the counts at --at SCENE --max-frames F, and the run's seconds.
count_one() {  # work capture emulator... scene frame
    local work=$1 capture=$2 scene=${*: -2:1} frame=${*: -1}
    local emulator=("${@:3:$#-4}")
    local out="$work/count-$scene-$frame"
    (cd "$work" && "${emulator[@]}" -plugin "$work/insn_count.so,out=$out" "$capture" --at "$scene" \
        --max-frames "$frame" --stats 2>"$out.stats" >/dev/null)
    sed -n 's/.*presented, \([0-9.]*\) s.*/seconds \1/p' "$out.stats" >>"$out"
}
export -f count_one
xargs -P "$jobs" -L 1 bash -c 'count_one "$@"' _ "$work" "$capture" "${emulator[@]}" \
    <"$work/runs"
while read -r scene frame; do
    printf '%s %s %s\n' "$scene" "$frame" "$(awk '{printf "%s ", $2}' "$work/count-$scene-$frame")"
done <"$work/runs" >"$work/counts"

echo "count-frame-cost: $arch, ${VELK_SIMD:+VELK_SIMD=$VELK_SIMD, }windows of $window frames"
awk -v w="$window" '
    {
        if ($1 != scene) { flush(); scene = $1; last = -1 }
        if (last >= 0) {
            cost = $3 - last; sum += cost; n++
            if (cost > top) top = cost
            if (cost > worst) { worst = cost; worstScene = scene }
        }
        last = $3
        if ($5 > 0) { others += $4; seconds += $5 }
    }
    function flush() {
        if (n > 0) printf "%-10s %5d frames: mean %6.2f, costliest window %6.2f M instructions a frame\n",
            scene, n * w, sum / (n * w) / 1e6, top / w / 1e6
        sum = 0; n = 0; top = 0
    }
    END {
        flush()
        printf "frame cost: costliest window %.2f M instructions a frame (%s)\n", worst / w / 1e6, worstScene
        if (seconds > 0) printf "others: %.1f M instructions a second of the run\n", others / seconds / 1e6
    }' "$work/counts"
