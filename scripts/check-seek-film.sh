#!/usr/bin/env bash
# Holds films made with --at to the whole run's film (a check, reported as figures): for each
# moment, velkaroshin-capture --at T --video films from there, and its sound and pictures are
# compared with the whole run's film at the same place over a window. The films go through
# the ffmpeg stand-in of the tests (velk-ffmpeg-standin), which keeps the sound as the capture
# mixed it (float32) and a hash of every picture, so nothing is lost to an encoder.
#
#   scripts/check-seek-film.sh [--seconds S] [--keep DIR] [MOMENT...]
#
#   --seconds S   the window compared after each moment (default 5)
#   --keep DIR    keeps the films' sound, hashes and traces in DIR
#   MOMENT        what --at takes (default: moments in both modules, on both sides of the
#                 4 s past which the sound library crosses a song by libopenmpt's seek, in a
#                 sleep's slots, in the fade and in the closing picture)
#
# For each moment it prints the slot the film starts on, the largest difference of a sample,
# the signal-to-noise ratio in dB (inf: the same samples) and the pictures that differ; the
# last line starts "seek-film:" and the exit code is 1 when any moment's sound is below
# 60 dB or a picture differs. Needs the linux preset's build in build/ and python3-numpy.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=5
keep=""
moments=()
while [ $# -gt 0 ]; do
    case "$1" in
    --seconds) seconds="$2"; shift 2 ;;
    --keep) keep="$2"; shift 2 ;;
    -*) echo "check-seek-film: unknown option $1" >&2; exit 2 ;;
    *) moments+=("$1"); shift ;;
    esac
done
if [ ${#moments[@]} -eq 0 ]; then
    # Slots: 180, 210, 270 (3, 3.5 and 4.5 s into the first module), 1441 (in the curtain's
    # sleep), 6985 (the wave), 12331 (in the fade), 12607, 12757 (2 and 4.5 s into the
    # second module), 13687 (20 s into it), 14287 (the closing picture).
    moments=(3 3.5 4.5 24.017 wave 3:25.517 3:30.117 3:32.617 3:48.117 closing)
fi

bin=build/bin
for program in velkaroshin-capture velk-ffmpeg-standin; do
    if [ ! -x "$bin/$program" ]; then
        echo "check-seek-film: $bin/$program is missing: build the linux preset first" >&2
        exit 2
    fi
done
PY=/usr/bin/python3 # Debian's, with python3-numpy
if ! "$PY" -c 'import numpy' 2>/dev/null; then
    echo "check-seek-film: python3-numpy is missing (apt-get install python3-numpy)" >&2
    exit 2
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
capture="$(pwd)/$bin/velkaroshin-capture"
standin="$(pwd)/$bin/velk-ffmpeg-standin"

# A film into $work/NAME.{raw,hashes,jsonl}: its sound, its pictures' hashes, its trace.
film() {
    local name="$1"
    shift
    VELK_STANDIN_SOUND="$work/$name.raw" "$capture" --trace "$work/$name.jsonl" \
        --video "$work/$name.mkv" --ffmpeg "$standin" "$@" 2>"$work/$name.log" ||
        { cat "$work/$name.log" >&2; exit 1; }
    mv "$work/$name.mkv" "$work/$name.hashes"
}

# Each film runs 400 frames past its moment's slot or more: frames never outrun slots.
window_slots=$(( (seconds * 60) + 100 ))
# The slot each moment's film starts on, from the seek line of a run that ends there.
slot_of() {
    "$capture" --at "$1" --max-frames 1 --trace "$work/slot.jsonl" >/dev/null 2>&1
    sed -n 's/.*"ev":"seek","slot":\([0-9]*\).*/\1/p' "$work/slot.jsonl"
}
slots=()
for moment in "${moments[@]}"; do
    slot=$(slot_of "$moment")
    if [ -z "$slot" ]; then
        echo "check-seek-film: --at $moment reaches no moment" >&2
        exit 2
    fi
    slots+=("$slot")
done
last=0
for slot in "${slots[@]}"; do [ "$slot" -gt "$last" ] && last=$slot; done

echo "check-seek-film: the whole run's film, to slot $((last + window_slots))" >&2
film whole --max-frames $((last + window_slots))
for i in "${!moments[@]}"; do
    film "at$i" --at "${moments[$i]}" --max-frames $((slots[i] + window_slots))
done

status=0
"$PY" - "$work" "$seconds" "${moments[@]}" <<'EOF' || status=$?
import json, sys
import numpy as np

work, seconds, moments = sys.argv[1], float(sys.argv[2]), sys.argv[3:]
rate, per_slot = 44100, 735

def hashes(path):
    return [line.split()[2] for line in open(path) if line.startswith("frame ")]

whole = np.fromfile(f"{work}/whole.raw", dtype=np.float32).reshape(-1, 2)
whole_hashes = hashes(f"{work}/whole.hashes")
bad = 0
worst_snr = float("inf")
print(f"{'moment':>10} {'slot':>6} {'max diff':>10} {'SNR dB':>8} {'pictures':>12}")
for i, moment in enumerate(moments):
    seek = [json.loads(l) for l in open(f"{work}/at{i}.jsonl") if '"ev":"seek"' in l][0]
    slot = seek["slot"]
    at = np.fromfile(f"{work}/at{i}.raw", dtype=np.float32).reshape(-1, 2)
    n = min(int(seconds * rate), len(at), len(whole) - slot * per_slot)
    got = at[:n].astype(np.float64)
    want = whole[slot * per_slot:slot * per_slot + n].astype(np.float64)
    noise = np.sum((got - want) ** 2)
    snr = float("inf") if noise == 0 else 10 * np.log10(np.sum(want ** 2) / noise)
    diff = float(np.max(np.abs(got - want))) if n else float("nan")
    frames = min(int(seconds * 60), len(whole_hashes) - slot)
    film = hashes(f"{work}/at{i}.hashes")[:frames]
    differ = sum(1 for k, h in enumerate(film) if h != whole_hashes[slot + k])
    worst_snr = min(worst_snr, snr)
    if snr < 60 or differ or n < seconds * rate * 0.99:
        bad += 1
    print(f"{moment:>10} {slot:>6} {diff:>10.3g} {snr:>8.1f} {differ:>5}/{len(film):<6}")
print(f"seek-film: {len(moments)} moments, {seconds:g} s each: lowest SNR {worst_snr:.1f} dB, "
      f"{bad} below 60 dB or with a picture that differs")
sys.exit(1 if bad else 0)
EOF
if [ -n "$keep" ]; then
    mkdir -p "$keep"
    cp "$work"/*.raw "$work"/*.hashes "$work"/*.jsonl "$keep"/
fi
exit $status
