#!/usr/bin/env bash
# Measures how long going to a moment takes (a benchmark, reported as figures): the headless
# runner goes to each of 20 moments spread over the run (velkaroshin-capture --at T
# --max-frames 1 --stats) and tells how long it took to reach the moment, from the program's
# start and from the seek's start (the libraries loaded); each moment is run a few times
# and its median kept. It prints every moment, then the worst and the median over them.
#
#   scripts/bench-seek.sh [--repeat N] [--build DIR]
#
#   --repeat N   runs of each moment (default 3)
#   --build DIR  the build whose bin/ to run (default build, the linux preset's)
#
# The last line starts "seek:". The capture's sound goes to SDL's dummy driver, so the
# music is put at its place as the live demo puts it.
set -euo pipefail
cd "$(dirname "$0")/.."

repeat=3
build=build
while [ $# -gt 0 ]; do
    case "$1" in
    --repeat) repeat="$2"; shift 2 ;;
    --build) build="$2"; shift 2 ;;
    *) echo "bench-seek: unknown option $1" >&2; exit 2 ;;
    esac
done
capture="$build/bin/velkaroshin-capture"
if [ ! -x "$capture" ]; then
    echo "bench-seek: $capture is missing: build the linux preset first" >&2
    exit 2
fi

# The closing picture's start is the last moment (slot 14287, 238.117 s); 20 moments up to it.
results=()
for k in $(seq 1 20); do
    moment=$(awk -v k="$k" 'BEGIN { printf "%.3f", k * 14287 / 20 / 60 }')
    start_times=()
    seek_times=()
    for _ in $(seq 1 "$repeat"); do
        line=$(SDL_AUDIODRIVER=dummy "$capture" --at "$moment" --max-frames 1 --stats 2>&1 |
            grep 'stats:')
        start_times+=("$(sed -n 's/.*reached \([0-9.]*\) s from the start.*/\1/p' <<<"$line")")
        seek_times+=("$(sed -n 's/.*, \([0-9.]*\) s from the seek.*/\1/p' <<<"$line")")
    done
    median() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
    results+=("$moment $(median "${start_times[@]}") $(median "${seek_times[@]}")")
done

printf '%10s %14s %14s\n' "moment s" "from start s" "from seek s"
printf '%s\n' "${results[@]}" | awk '{ printf "%10s %14s %14s\n", $1, $2, $3 }'
# The worst and the median (of 20: the mean of the middle two) of one column.
summary() {
    printf '%s\n' "${results[@]}" | awk -v c="$1" '{ print $c }' | sort -n |
        awk '{ v[NR] = $1 } END { printf "worst %.3f s, median %.3f s", v[NR], (v[int((NR + 1) / 2)] + v[int(NR / 2) + 1]) / 2 }'
}
echo "seek: ${#results[@]} moments, $repeat runs each: from the program start $(summary 2);" \
    "from the seek start $(summary 3)"
